// An IEnumVARIANT over a snapshot of objects, each an object variant of the given type
// (VT_UNKNOWN or VT_DISPATCH) holding its own reference: what a collection's _NewEnum hands
// out, so that later changes of the collection do not reach an enumerator already taken.
#pragma once

#include "com/enumerator.h"

#include <new>

namespace com
{

template <class Items> HRESULT MakeObjectEnumerator(const Items& objects, VARTYPE type, IUnknown** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    using Enum = Enumerator<IEnumVARIANT, CopyVariant>;
    try {
        auto snapshot = std::make_shared<typename Enum::Items>();
        snapshot->items.reserve(objects.size());
        for (const auto& object : objects) {
            VARIANT v;
            VariantInit(&v);
            v.vt = type;
            v.punkVal = object;
            if (v.punkVal)
                v.punkVal->AddRef();
            snapshot->items.push_back(v);
        }
        IEnumVARIANT* made = nullptr;
        const HRESULT hr = Enum::Make(std::move(snapshot), &made);
        *enumerator = made;
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace com
