// Snapshot enumerators (IEnumVARIANT, IEnumString, IEnumConnections, IEnumConnectionPoints, and the
// libraries' own IEnum* interfaces of the same shape): Next, Skip, Reset, Clone over a
// list copied when the enumerator is made; clones share the list and keep the position. An
// enumerator may be shared between threads.
#pragma once

#include "com/bstr.h"
#include "com/callout_lock.h"
#include "com/client_calls.h"
#include "com/object.h"
#include "com/task_memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace com
{

struct CopyVariant {
    static HRESULT copy(VARIANT* to, const VARIANT* from)
    {
        VariantInit(to);
        return VariantCopy(to, from);
    }
    static void destroy(VARIANT* item) { VariantClear(item); }
};

struct CopyBstr {
    static HRESULT copy(BSTR* to, const BSTR* from)
    {
        *to = *from ? SysAllocStringLen(*from, SysStringLen(*from)) : nullptr;
        return *to || !*from ? S_OK : E_OUTOFMEMORY;
    }
    static void destroy(BSTR* item) { SysFreeString(*item); }
};

// Texts in task memory, as IEnumString hands them out.
struct CopyTaskString {
    static HRESULT copy(LPOLESTR* to, const LPOLESTR* from)
    {
        *to = nullptr;
        if (!*from)
            return S_OK;
        size_t length = 0;
        while ((*from)[length])
            ++length;
        *to = static_cast<LPOLESTR>(CoTaskMemAlloc((length + 1) * sizeof(OLECHAR)));
        if (!*to)
            return E_OUTOFMEMORY;
        std::memcpy(*to, *from, (length + 1) * sizeof(OLECHAR));
        return S_OK;
    }
    static void destroy(LPOLESTR* item) { CoTaskMemFree(*item); }
};

template <class I> struct CopyInterface {
    static HRESULT copy(I** to, I* const* from)
    {
        *to = *from;
        if (*to)
            (*to)->AddRef();
        return S_OK;
    }
    static void destroy(I** item)
    {
        if (*item)
            (*item)->Release();
    }
};

struct CopyConnectData {
    static HRESULT copy(CONNECTDATA* to, const CONNECTDATA* from)
    {
        *to = *from;
        if (to->pUnk)
            to->pUnk->AddRef();
        return S_OK;
    }
    static void destroy(CONNECTDATA* item)
    {
        if (item->pUnk)
            item->pUnk->Release();
    }
};

// The owned items of one snapshot; freed when the last enumerator sharing it goes.
template <class Item, class Copy> class Snapshot
{
  public:
    Snapshot() = default;
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    ~Snapshot()
    {
        for (Item& item : items)
            Copy::destroy(&item);
    }
    // Takes over items the caller already owns.
    std::vector<Item> items;
};

// `Item` is what Next hands out; interfaces declared without naming it give it here.
template <class IEnum, class Copy, class Root = ModuleObjectRoot, class ItemType = typename IEnum::Item>
class Enumerator : public Root, public IEnum
{
  public:
    using Item = ItemType;
    using Items = Snapshot<Item, Copy>;

    void* FindInterface(REFIID iid) { return FindIn<Enumerator, IEnum>(this, iid); }

    // A new enumerator over `items` (owned; see Snapshot), positioned at the first.
    static HRESULT Make(std::shared_ptr<Items> items, IEnum** result, size_t position = 0)
    {
        if (!result)
            return E_POINTER;
        *result = nullptr;
        Object<Enumerator>* made = nullptr;
        if (const HRESULT hr = Object<Enumerator>::Make(&made); FAILED(hr))
            return hr;
        made->items_ = std::move(items);
        made->position_ = position;
        return made->QueryInterface(IEnum::iid, reinterpret_cast<void**>(result));
    }

    // One enumerator may be used by several threads at once. The position is claimed under the
    // lock; the items claimed are copied after it, from the snapshot, which never changes: a
    // copy may AddRef a client's object, whose code never runs under the lock, and which may
    // drop the enumerator's last reference or set the thread's error (CallingClients).
    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override
    {
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        return CallingClients(static_cast<IEnum*>(this), [&] { return claim(count, out, fetched); });
    }
    HRESULT Skip(ULONG count) override
    {
        CalloutGuard lock(mutex_);
        const size_t left = items_->items.size() - position_;
        position_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        CalloutGuard lock(mutex_);
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnum** copy) override
    {
        std::shared_ptr<Items> items;
        size_t position = 0;
        {
            CalloutGuard lock(mutex_);
            items = items_;
            position = position_;
        }
        return Make(std::move(items), copy, position);
    }

  private:
    HRESULT claim(ULONG count, Item* out, ULONG* fetched)
    {
        std::shared_ptr<Items> items;
        size_t first = 0, claimed = 0;
        {
            CalloutGuard lock(mutex_);
            items = items_;
            first = position_;
            claimed = std::min<size_t>(count, items->items.size() - first);
            position_ = first + claimed;
        }
        for (ULONG done = 0; done < claimed; ++done) {
            if (const HRESULT hr = Copy::copy(&out[done], &items->items[first + done]); FAILED(hr)) {
                for (ULONG i = 0; i < done; ++i)
                    Copy::destroy(&out[i]);
                if (fetched)
                    *fetched = 0;
                giveBack(first + claimed, first + done);
                return hr;
            }
        }
        if (fetched)
            *fetched = ULONG(claimed);
        return claimed == count ? S_OK : S_FALSE;
    }

    // A Next that failed leaves the position after the items it copied, unless another thread
    // has moved it since.
    void giveBack(size_t claimedTo, size_t copiedTo)
    {
        CalloutGuard lock(mutex_);
        if (position_ == claimedTo)
            position_ = copiedTo;
    }

    CalloutMutex mutex_;
    std::shared_ptr<Items> items_ = std::make_shared<Items>();
    size_t position_ = 0;
};

} // namespace com
