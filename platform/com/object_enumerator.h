// An IEnumVARIANT over a snapshot of objects, each an object variant of the given type
// (VT_UNKNOWN or VT_DISPATCH) holding its own reference: what a collection's _NewEnum hands
// out, so that later changes of the collection do not reach an enumerator already taken.
//
// The list is taken as a copy of SharedRefs, made before any object's code runs (copying a
// SharedRef runs none): an object's AddRef may change or drop the collection it came from,
// and the walk then still goes over a list that nothing else reaches. A list of counted
// pointers does not convert, so no caller can hand in its live list.
#pragma once

#include "com/callout_lock.h"
#include "com/enumerator.h"

#include <new>
#include <type_traits>
#include <vector>

namespace com
{

template <class T>
HRESULT MakeObjectEnumerator(const std::vector<SharedRef<T>>& list, VARTYPE type, IUnknown** enumerator)
{
    static_assert(std::is_base_of_v<IUnknown, T>, "the list holds objects");
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    using Enum = Enumerator<IEnumVARIANT, CopyVariant>;
    try {
        const std::vector<SharedRef<T>> objects = list;
        auto snapshot = std::make_shared<typename Enum::Items>();
        snapshot->items.reserve(objects.size());
        for (const SharedRef<T>& object : objects) {
            VARIANT v;
            VariantInit(&v);
            v.vt = type;
            v.punkVal = object.get();
            snapshot->items.push_back(v);
            // Counted once it is in the snapshot, which releases it should a later step fail.
            if (v.punkVal) {
                CallingOut("AddRef");
                v.punkVal->AddRef();
            }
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
