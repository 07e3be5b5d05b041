#include "table_lookup.h"

#include <string_view>

namespace linkeditor
{

namespace
{

std::u16string_view View(BSTR text)
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

CComBSTR TableIdOf(TableWindow* window)
{
    CComBSTR id;
    if (IVLTable* table = window->Table())
        table->get_TableId(&id);
    return id;
}

} // namespace

void TableLookup::Appended(TableWindow* window)
{
    if (!built_ || !window)
        return;
    tables_.try_emplace(std::u16string(View(TableIdOf(window))), window);
    IVLCollection* fields = window->Fields();
    LONG count = 0;
    if (!fields || FAILED(fields->get_Count(&count)))
        return;
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        CComPtr<IVLField> field;
        CComBSTR id;
        if (SUCCEEDED(fields->get_Item(i, &item)) && item &&
            SUCCEEDED(item->QueryInterface(IVLField::iid, reinterpret_cast<void**>(field.out()))) &&
            SUCCEEDED(field->get_FieldId(&id)))
            fields_.try_emplace(std::u16string(View(id)), window);
    }
}

void TableLookup::Forget()
{
    built_ = false;
    tables_.clear();
    fields_.clear();
}

void TableLookup::Build(const Windows& windows)
{
    Forget();
    built_ = true;
    for (const QPointer<TableWindow>& window : windows)
        Appended(window);
}

TableWindow* TableLookup::ByTableId(const Windows& windows, BSTR id)
{
    if (!built_)
        Build(windows);
    const auto hint = tables_.find(std::u16string(View(id)));
    // Kept apart from the index, which the model's code may have the editor change.
    const QPointer<TableWindow> hinted = hint != tables_.end() ? hint->second : nullptr;
    if (hinted && View(TableIdOf(hinted)) == View(id))
        return hinted;
    for (const QPointer<TableWindow>& window : windows)
        if (window && View(TableIdOf(window)) == View(id)) {
            Forget();
            return window;
        }
    return nullptr;
}

TableWindow* TableLookup::ByFieldId(const Windows& windows, BSTR id)
{
    if (!built_)
        Build(windows);
    const auto hint = fields_.find(std::u16string(View(id)));
    const QPointer<TableWindow> hinted = hint != fields_.end() ? hint->second : nullptr;
    if (hinted && hinted->IndexOfFieldId(id) >= 0)
        return hinted;
    for (const QPointer<TableWindow>& window : windows)
        if (window && window->IndexOfFieldId(id) >= 0) {
            Forget();
            return window;
        }
    return nullptr;
}

} // namespace linkeditor
