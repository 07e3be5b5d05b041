// The two object collections of the model (fields, record batches): an ordered vector of
// items held with one reference each, 0-based. Items go in as any pointer, null included;
// they come out as the collection's item interface.
//
// An item is a client's object, and its code (QueryInterface, AddRef, Release, members) may
// add or remove items or drop the collection's last reference. So the items are SharedRefs,
// whose copies run no code of theirs: every walk goes over a copy of the list taken before
// any item's code runs, every call into an item is made through a reference of its own, an
// item let go is released once the list is whole again, and a member that runs an item's
// code holds the collection for the call and, when it succeeds, leaves no error an item set
// (Cloneable::Calling).
#pragma once

#include "cloneable.h"
#include "reserved_room.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/callout_lock.h"
#include "com/object_enumerator.h"

#include <utility>
#include <vector>

namespace datadef
{

template <class Derived, class ICollection, class IItem, const com::dispatch::InterfaceTable& Table>
class CSimpleCollection : public com::ModuleObjectRoot, public Cloneable<Derived, ICollection, Table>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<Derived, ICollection, com::Via<IDispatch, ICollection>>(
            static_cast<Derived*>(this), iid);
    }

    HRESULT CopyOrCompare(IDispatch* other, bool deep, VARIANT_BOOL* equal, Step step)
    {
        if (!other)
            return E_POINTER;
        CComPtr<ICollection> that;
        if (FAILED(other->QueryInterface(ICollection::iid, that.out())))
            return E_INVALIDARG;
        if (step == Step::Compare)
            return compare(that, equal);
        return copy(that, deep);
    }

    HRESULT get__NewEnum(IUnknown** enumerator) override
    {
        return this->Calling([&] { return com::MakeObjectEnumerator(items_, VT_DISPATCH, enumerator); });
    }
    HRESULT get_Item(LONG index, IItem** item) override
    {
        if (!item)
            return E_POINTER;
        *item = nullptr;
        if (!valid(index))
            return DISP_E_BADINDEX;
        return this->Calling([&] {
            if (const Item held = items_[size_t(index)])
                held->QueryInterface(IItem::iid, reinterpret_cast<void**>(item));
            return S_OK;
        });
    }
    HRESULT put_Item(LONG index, IDispatch* item) override
    {
        if (!valid(index))
            return DISP_E_BADINDEX;
        return this->Calling([&] {
            Item added(item);
            // The new item's AddRef may have changed the list.
            if (!valid(index))
                return DISP_E_BADINDEX;
            const Item replaced = std::exchange(items_[size_t(index)], std::move(added));
            return S_OK;
        });
    }
    HRESULT get_Count(LONG* count) override
    {
        if (!count)
            return E_POINTER;
        *count = LONG(items_.size());
        return S_OK;
    }
    HRESULT Add(IDispatch* item) override
    {
        return this->Calling([&] {
            Item added(item);
            items_.push_back(std::move(added));
            return S_OK;
        });
    }
    HRESULT Remove(LONG index) override
    {
        if (!valid(index))
            return E_INVALIDARG;
        return this->Calling([&] {
            const Item removed = std::move(items_[size_t(index)]);
            items_.erase(items_.begin() + index);
            return S_OK;
        });
    }
    HRESULT Insert(LONG index, IDispatch* item) override
    {
        if (index < 0 || size_t(index) > items_.size())
            return E_INVALIDARG;
        return this->Calling([&] {
            Item added(item);
            if (size_t(index) > items_.size())
                return E_INVALIDARG;
            items_.insert(items_.begin() + index, std::move(added));
            return S_OK;
        });
    }
    HRESULT RemoveAll() override
    {
        return this->Calling([&] {
            const Items removed = std::exchange(items_, Items());
            return S_OK;
        });
    }
    HRESULT EnsureCapacity(LONG count) override { return ReserveRoom(items_, count); }
    HRESULT FindIndexOf(IDispatch* item, LONG* index) override
    {
        if (!index)
            return E_POINTER;
        *index = -1;
        return this->Calling([&]() -> HRESULT {
            const Items items = items_;
            SA_GUARD_BEGIN
            for (size_t i = 0; i < items.size(); ++i) {
                if (matches(item, items[i])) {
                    *index = LONG(i);
                    return S_OK;
                }
            }
            return S_FALSE;
            SA_GUARD_END
        });
    }

  protected:
    using Item = com::SharedRef<IDispatch>;
    using Items = std::vector<Item>;

    // The searched object is the very item, or says it equals it.
    bool matches(IDispatch* searched, IDispatch* item)
    {
        if (searched == item || (searched && item && SameObject(searched, item)))
            return true;
        if (!searched || !item)
            return false;
        CComPtr<IItem> object;
        SA_CHECK(searched->QueryInterface(IItem::iid, object.out()), IItem::iid, searched);
        VARIANT_BOOL equal = VARIANT_FALSE;
        SA_CHECK(object->Equals(item, &equal), IItem::iid, object);
        return equal != VARIANT_FALSE;
    }

    Items items_;

  private:
    bool valid(LONG index) const { return index >= 0 && size_t(index) < items_.size(); }

    HRESULT compare(ICollection* that, VARIANT_BOOL* equal)
    {
        if (!equal)
            return E_POINTER;
        *equal = VARIANT_FALSE;
        const Items items = items_;
        LONG count = 0;
        if (const HRESULT hr = that->get_Count(&count); FAILED(hr))
            return hr;
        if (count < 0 || size_t(count) != items.size())
            return S_OK;
        for (LONG i = 0; i < count; ++i) {
            CComPtr<IItem> theirs;
            if (const HRESULT hr = that->get_Item(i, &theirs); FAILED(hr))
                return hr;
            IDispatch* mine = items[size_t(i)];
            if (mine == theirs.get() || (mine && theirs && SameObject(mine, theirs)))
                continue;
            CComPtr<IItem> object;
            VARIANT_BOOL same = VARIANT_FALSE;
            if (!mine || FAILED(mine->QueryInterface(IItem::iid, object.out())) ||
                FAILED(object->Equals(theirs, &same)) || !same)
                return S_OK;
        }
        *equal = VARIANT_TRUE;
        return S_OK;
    }

    HRESULT copy(ICollection* that, bool deep)
    {
        // The list as it stands before any code of `that` or of an item runs, which may
        // change it (copying into an item of its own list, say).
        const Items items = items_;
        if (HRESULT hr = that->RemoveAll(); FAILED(hr))
            return hr;
        if (items.empty())
            return S_OK;
        if (HRESULT hr = that->EnsureCapacity(LONG(items.size())); FAILED(hr))
            return hr;
        for (const Item& item : items) {
            CComPtr<IDispatch> added = item.Counted();
            if (deep && item) {
                CComPtr<IItem> object;
                if (HRESULT hr = item->QueryInterface(IItem::iid, object.out()); FAILED(hr))
                    return hr;
                if (HRESULT hr = object->Clone(VARIANT_TRUE, &added); FAILED(hr))
                    return hr;
            }
            if (HRESULT hr = that->Add(added); FAILED(hr))
                return hr;
        }
        return S_OK;
    }
};

} // namespace datadef
