#include "table_layout_bag.h"

#include "linkeditor/diagram/table_place.h"

#include "ruzo_zedu/lib/token_iterator.h"

#include "com/ptr.h"

#include <algorithm>
#include <string>
#include <vector>

namespace linkeditor
{
namespace
{

using linkdiagram::Rect;

constexpr char16_t kShowOption[] = u"ShowOption";

// The table's id; none (null or unreadable) leaves `failure` with the reason, if any.
bool ReadTableId(IVLTable* table, CComBSTR& id, HRESULT& failure)
{
    failure = S_OK;
    // The table's own code runs: it is held for the call.
    const CComPtr<IVLTable> held = table;
    if (!held)
        return false;
    failure = held->get_TableId(&id);
    if (FAILED(failure))
        return false;
    failure = S_OK;
    return id.Length() > 0;
}

std::u16string Number(int value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Places a window at `rect` as the view option says: shrunk at the place, at full size
// there, or (another option) not at all; then the surface takes note.
void Place(TableLayoutSurface& surface, size_t index, const Rect& rect, LONG option)
{
    if (option == vlViewOption_Minimized) {
        surface.SetFullSize(index, rect.Width(), rect.Height());
        surface.Minimize(index);
        surface.MoveTable(index, rect.left, rect.top);
    } else if (option == vlViewOption_Maximized) {
        surface.PlaceTable(index, rect);
    }
    surface.CommitRect(index);
    surface.ExtendExtent(rect);
}

} // namespace

std::u16string TablePositionName(std::u16string_view tableId)
{
    return std::u16string(tableId) + u".pos";
}

Rect ParseTablePosition(std::u16string_view text)
{
    TokenIterator tokens;
    const std::u16string copy(text);
    tokens.SetText(copy.c_str());
    tokens.Separators().push_back(u",");
    int values[4] = {0, 0, 0, 0}; // top, left, bottom, right
    size_t read = 0;
    std::u16string token;
    bool separator = false;
    while (read < 4 && tokens.NextToken(token, separator)) {
        if (separator)
            continue;
        int value = 0;
        linkdiagram::ReadLeadingInt(token, value);
        values[read++] = value;
    }
    for (int& value : values)
        value =
            std::clamp(value, -linkdiagram::kLargestTableCoordinate, linkdiagram::kLargestTableCoordinate);
    Rect rect{values[1], values[0], values[3], values[2]};
    // A window never gets a negative or empty side from a damaged value.
    rect.right = std::max(rect.right, rect.left + linkdiagram::kSmallestTableSide);
    rect.bottom = std::max(rect.bottom, rect.top + linkdiagram::kSmallestTableSide);
    return rect;
}

HRESULT SaveTablePositions(TableLayoutSurface& surface, IPropertyBag* bag)
{
    if (!bag)
        return E_POINTER;
    HRESULT first = S_OK;
    const auto note = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    };
    const LONG option = surface.ViewOption();
    CComVariant showOption(option);
    note(bag->Write(kShowOption, &showOption));
    for (size_t i = 0; i < surface.TableCount(); ++i) {
        CComBSTR id;
        HRESULT failure = S_OK;
        if (!ReadTableId(surface.Table(i), id, failure)) {
            note(failure);
            continue;
        }
        Rect rect = surface.TableRect(i);
        if (option == vlViewOption_Minimized) {
            const Rect full = surface.FullSize(i);
            rect.right = rect.left + full.Width();
            rect.bottom = rect.top + full.Height();
        }
        CComVariant text(Number(rect.top) + u"," + Number(rect.left) + u"," + Number(rect.bottom) + u"," +
                         Number(rect.right));
        note(bag->Write(TablePositionName(id.view()).c_str(), &text));
    }
    return first;
}

HRESULT LoadTablePositions(TableLayoutSurface& surface, IPropertyBag* bag)
{
    if (!bag)
        return E_POINTER;
    CComVariant showOption;
    LONG option = 0;
    if (SUCCEEDED(bag->Read(kShowOption, &showOption, nullptr)) && SUCCEEDED(showOption.ChangeType(VT_I4)))
        option = showOption.lVal;
    surface.SetViewOption(option);
    surface.ScrollTo(0, 0);
    surface.ResetSurface();

    std::vector<size_t> setAside;
    for (size_t i = 0; i < surface.TableCount(); ++i) {
        CComBSTR id;
        HRESULT failure = S_OK;
        CComVariant value;
        // A table without an id has no value of its own: it stays where it is.
        if (!ReadTableId(surface.Table(i), id, failure))
            continue;
        if (bag->Read(TablePositionName(id.view()).c_str(), &value, nullptr) != S_OK || value.vt != VT_BSTR) {
            setAside.push_back(i);
            continue;
        }
        const Rect rect = ParseTablePosition(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)));
        surface.RememberRect(i);
        Place(surface, i, rect, option);
    }
    for (const size_t i : setAside)
        Place(surface, i, linkdiagram::DefaultTableRect(surface.ExtentBottom()), option);
    surface.ScrollTo(0, 0);
    surface.ClearSelectionAndFocus();
    return S_OK;
}

} // namespace linkeditor
