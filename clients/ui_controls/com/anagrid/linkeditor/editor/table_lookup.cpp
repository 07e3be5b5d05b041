/*
 * Keeps two hint maps, table id to window and field id to window, filled lazily from the editor's
 * window list. ByTableId and ByFieldId build the maps on first use and check the hinted window
 * against the model again. When the hint fails, they walk a copy of the list in order. A hit found
 * by the walk drops the maps, so the next question rebuilds them. Appended adds one window's ids
 * only to maps already built, and Forget clears them.
 */
#include "table_lookup.h"
#include "com/client_query.h"

#include <string_view>

namespace linkeditor
{

namespace
{

std::u16string_view View(BSTR text)
{
    // A null BSTR reads as an empty view, so comparisons and map keys never touch a null pointer.
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

CComBSTR TableIdOf(const LinkModelCallOut&, TableWindow* window)
{
    CComBSTR id;
    if (const CComPtr<IVLTable> table = window->Table())
        table->get_TableId(&id);
    return id;
}

} // namespace

void TableLookup::Appended(const LinkModelCallOut& model, const TableWindowHost& host, TableWindow* window)
{
    // With no maps built there is nothing to add to; Build fills them when next asked.
    if (!built_ || !window)
        return;
    // The QPointer becomes null if the window is destroyed during the model calls below, which
    // each check then sees.
    const QPointer<TableWindow> held = window;
    const CComPtr<IVLCollection> fields = window->Fields();
    const CComBSTR tableId = TableIdOf(model, window);
    if (!held || !host.StillReading(model))
        return;
    // try_emplace keeps the first window recorded for an id, in step with the walk's first-in-list
    // answer.
    tables_.try_emplace(std::u16string(View(tableId)), held);
    LONG count = 0;
    if (!fields || FAILED(fields->get_Count(&count)))
        return;
    for (LONG i = 0; i < count && held && host.StillReading(model); ++i) {
        CComPtr<IUnknown> item;
        CComPtr<IVLField> field;
        CComBSTR id;
        if (SUCCEEDED(fields->get_Item(i, &item)) && item && SUCCEEDED(com::QueryClient(item, field)) &&
            SUCCEEDED(field->get_FieldId(&id)) && held && host.StillReading(model))
            fields_.try_emplace(std::u16string(View(id)), held);
    }
}

void TableLookup::Forget()
{
    built_ = false;
    tables_.clear();
    fields_.clear();
}

void TableLookup::Build(const LinkModelCallOut& model, const TableWindowHost& host, const Windows& windows)
{
    Forget();
    // Set before the walk so each Appended call adds to the maps instead of returning early.
    built_ = true;
    const Windows copy = windows;
    for (const QPointer<TableWindow>& window : copy)
        if (host.StillReading(model))
            Appended(model, host, window);
}

TableWindow* TableLookup::ByTableId(const LinkModelCallOut& model, const TableWindowHost& host,
                                    const Windows& windows, BSTR id)
{
    if (!built_)
        Build(model, host, windows);
    const auto hint = tables_.find(std::u16string(View(id)));
    // Kept apart from the index, which the model's code may have the editor change.
    const QPointer<TableWindow> hinted = hint != tables_.end() ? hint->second : nullptr;
    // The hint counts only after the window's table id is read again and still equals id; a table
    // whose id changed since Build falls through to the walk.
    if (hinted && View(TableIdOf(model, hinted)) == View(id) && hinted && host.StillReading(model))
        return hinted;
    const Windows copy = windows;
    for (const QPointer<TableWindow>& window : copy) {
        if (!host.StillReading(model))
            return nullptr;
        if (window && View(TableIdOf(model, window)) == View(id) && window && host.StillReading(model)) {
            // An answer found by walking means the maps were out of date, so they are dropped and
            // rebuilt on the next question.
            Forget();
            return window;
        }
    }
    return nullptr;
}

TableWindow* TableLookup::ByFieldId(const LinkModelCallOut& model, const TableWindowHost& host,
                                    const Windows& windows, BSTR id)
{
    if (!built_)
        Build(model, host, windows);
    const auto hint = fields_.find(std::u16string(View(id)));
    const QPointer<TableWindow> hinted = hint != fields_.end() ? hint->second : nullptr;
    // IndexOfFieldId asks the window's own field collection, so a field that moved since the maps
    // were built is not answered from them.
    if (hinted && hinted->IndexOfFieldId(model, id) >= 0 && hinted && host.StillReading(model))
        return hinted;
    const Windows copy = windows;
    for (const QPointer<TableWindow>& window : copy) {
        if (!host.StillReading(model))
            return nullptr;
        if (window && window->IndexOfFieldId(model, id) >= 0 && window && host.StillReading(model)) {
            Forget();
            return window;
        }
    }
    return nullptr;
}

} // namespace linkeditor
