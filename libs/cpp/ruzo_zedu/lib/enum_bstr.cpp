/*
 * Copies each name into its own BSTR held in a shared item list, then hands that list to the
 * generic enumerator, which starts at the first item.
 */
#include "enum_bstr.h"

#include <memory>
#include <new>

HRESULT CEnumBSTROnCComBSTRVector::Create(const Names& names, IEnumBSTR** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    try {
        auto items = std::make_shared<Enumerator::Items>();
        items->items.reserve(names.size());
        for (const std::u16string& name : names) {
            BSTR copy = SysAllocStringLen(name.data(), UINT(name.size()));
            if (!copy)
                return E_OUTOFMEMORY;
            items->items.push_back(copy);
        }
        return Enumerator::Make(std::move(items), result);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
