/*
 * Builds a table's default place, writes a place as text and reads it back. ParseTableDim lays
 * what ReadLeadingInt reads over a fallback rectangle, one comma-separated item at a time. It then
 * turns a negative width or height into the smallest side and cuts every value into range.
 */
#include "table_place.h"

#include <algorithm>
#include <climits>
#include <string>

namespace linkdiagram
{

Rect DefaultTableRect(int extentBottom)
{
    return Rect::FromSize(kDefaultTableLeft, extentBottom + kDefaultTableGap, kDefaultTableWidth,
                          kDefaultTableHeight);
}

std::u16string FormatTableDim(const Rect& rect)
{
    const std::string text = std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                             std::to_string(rect.Width()) + "," + std::to_string(rect.Height());
    // The text holds only digits, '-' and commas, so widening each char gives the same UTF-16
    // text.
    return std::u16string(text.begin(), text.end());
}

bool ReadLeadingInt(std::u16string_view text, int& value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
        return false;
    long long number = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        number = std::min<long long>(number * 10 + (text[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    number = negative ? -number : number;
    value = static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
    return true;
}

Rect ParseTableDim(std::u16string_view text, const Rect& fallback)
{
    int values[4] = {fallback.left, fallback.top, fallback.Width(), fallback.Height()};
    for (int& value : values) {
        // A failed read leaves value untouched, so it and every later value keep the fallback:
        // "7,y,9,9" gives left 7 with the fallback's top, width and height.
        if (!ReadLeadingInt(text, value))
            break;
        const size_t comma = text.find(u',');
        if (comma == std::u16string_view::npos)
            break;
        // Only the text after the comma is kept, so "1, 2 ,3,4" next reads " 2 ,3,4"; the leading
        // blank is skipped and the blank before the comma never matters.
        text.remove_prefix(comma + 1);
    }
    for (int i : {2, 3})
        if (values[i] < 0)
            values[i] = kSmallestTableSide;
    // A damaged text must not overflow the right and bottom edges.
    for (int& value : values)
        value = std::clamp(value, -kLargestTableCoordinate, kLargestTableCoordinate);
    return Rect::FromSize(values[0], values[1], values[2], values[3]);
}

} // namespace linkdiagram
