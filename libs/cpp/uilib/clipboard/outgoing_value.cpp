/*
 * Decides whether a cell's value can leave as text. When it cannot, the call fails with error
 * information that names the cell. WhyNoText finds the reason, PlaceText describes the cell as the
 * user sees it, and RefuseOutgoingValue joins the two into one sentence.
 */
#include "clipboard/outgoing_value.h"

#include "uilib/sa_value_grid.h"

#include "com/error_info.h"
#include "com/variant.h"

#include <cstdio>
#include <string>

namespace clipboard
{
namespace
{

std::u16string Ascii(const char* text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Why a value has no whole text, or nothing when it has one.
std::u16string WhyNoText(const VARIANT& value)
{
    if (value.vt == VT_ERROR) {
        char code[16];
        // The code is written as eight uppercase hexadecimal digits after "0x".
        std::snprintf(code, sizeof code, "0x%08X", unsigned(value.scode));
        return u"holds the error " + Ascii(code) + u" of a value its source could not read";
    }
    if (value.vt & VT_ARRAY)
        return (value.vt & VT_TYPEMASK) == VT_UI1 ? u"holds binary data" : u"holds a list of values";
    if (value.vt == VT_DATE) {
        // A date is refused only when DateChars cannot write it; the characters it writes are
        // thrown away.
        com::NumberChars chars;
        if (!com::DateChars(value.date, chars))
            return u"holds a date before the year 100 or past the year 9999";
    }
    return {};
}

std::u16string PlaceText(const CellPlace& place)
{
    // Row 3 of a column headed "Price" gives 'The cell in row 3, column "Price"'. With an empty
    // header it gives 'column 2'.
    std::u16string text = place.row == 0
                              ? std::u16string(u"The header of column ")
                              : u"The cell in row " + Ascii(std::to_string(place.row).c_str()) + u", column ";
    if (place.header.empty())
        text += Ascii(std::to_string(place.column).c_str());
    else
        text += u"\"" + std::u16string(place.header) + u"\"";
    return text;
}

} // namespace

HRESULT CheckOutgoingValue(const VARIANT& value, Carrier carrier, const CellPlace* place)
{
    // A VARIANT carries any value as it is, so nothing is checked.
    if (carrier == Carrier::Variant)
        return S_OK;
    const std::u16string why = WhyNoText(value);
    return why.empty() ? S_OK : RefuseOutgoingValue(place, why);
}

HRESULT RefuseOutgoingValue(const CellPlace* place, std::u16string_view why)
{
    const std::u16string message = (place ? PlaceText(*place) : std::u16string(u"The cell")) + u" " +
                                   std::u16string(why) + u", which cannot be copied as text.";
    return com::FailWithDescription(DISP_E_TYPEMISMATCH, ISAValueGrid::iid, u"clipboarddatahelper",
                                    message.c_str());
}

} // namespace clipboard
