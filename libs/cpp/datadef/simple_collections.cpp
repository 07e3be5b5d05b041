/*
 * Creates the simple field list and gives it its two name lookups. Find walks a copy of the list,
 * asks each item that is a field for its display name of the requested kind and locale, and picks
 * the first one that equals the searched name, ignoring case. FindField runs Find and hands out
 * that item through get_Item.
 */
#include "simple_collections.h"

#include "simple_model.h"

#include <QString>

namespace datadef
{

HRESULT CreateSimpleFields(IDispatch** object)
{
    return MakeObject<CSimpleFields>(object);
}

HRESULT CSimpleFields::Find(BSTR name, LONG displayNameType, LONG locale, LONG* index)
{
    if (!name || !index)
        return E_POINTER;
    *index = -1;
    return Calling([&]() -> HRESULT {
        const Items items = items_;
        SA_GUARD_BEGIN
        const QString searched = QString::fromUtf16(name, SysStringLen(name));
        for (size_t i = 0; i < items.size(); ++i) {
            CComPtr<IQZXField> field;
            if (items[i])
                SA_CHECK(items[i]->QueryInterface(IQZXField::iid, field.out()), IQZXField::iid,
                         items[i].get());
            if (!field)
                continue;
            CComBSTR shown;
            SA_CHECK(field->get_DisplayName(displayNameType, locale, &shown), IQZXField::iid, field);
            // A null display name never matches, while "Total" matches "TOTAL".
            if (shown.get() &&
                QString::fromUtf16(shown.get(), shown.Length()).compare(searched, Qt::CaseInsensitive) == 0) {
                *index = LONG(i);
                break;
            }
        }
        SA_GUARD_END
    });
}

HRESULT CSimpleFields::FindField(BSTR name, LONG displayNameType, LONG locale, IQZXField** field)
{
    if (!field)
        return E_POINTER;
    *field = nullptr;
    return Calling([&] {
        LONG index = -1;
        if (const HRESULT hr = Find(name, displayNameType, locale, &index); FAILED(hr))
            return hr;
        // An index of -1 makes get_Item return DISP_E_BADINDEX, which is dropped so the call still
        // succeeds.
        get_Item(index, field); // nothing found leaves the field null
        return S_OK;
    });
}

} // namespace datadef
