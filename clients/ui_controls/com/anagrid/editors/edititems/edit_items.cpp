#include "edit_items.h"

#include "com/client_calls.h"

#include <new>
#include <utility>

CSSEditItems::~CSSEditItems()
{
    // Nobody can reach the list any more, but an item's Release is a client's code: it walks
    // the list taken out of the object.
    for (IEditItem* item : std::exchange(items_, {}))
        item->Release();
}

HRESULT CSSEditItems::GetCount(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = LONG(items_.size());
    return S_OK;
}

HRESULT CSSEditItems::GetItem(LONG nIndex, IEditItem** ppItem)
{
    if (!ppItem)
        return E_POINTER;
    *ppItem = nullptr;
    if (nIndex < 0 || size_t(nIndex) >= items_.size())
        return S_OK;
    // The item's AddRef is a client's code: it may drop the list or change it.
    return com::CallingClients(static_cast<IEditItems*>(this), [&] {
        IEditItem* item = items_[size_t(nIndex)];
        item->AddRef();
        *ppItem = item;
        return S_OK;
    });
}

HRESULT CSSEditItems::Add(IEditItem* pItem)
{
    if (!pItem)
        return E_POINTER;
    // The list's reference is taken (the client's AddRef run) before the list is looked at:
    // that code may drop the list's last other reference or add to it.
    return com::CallingClients(static_cast<IEditItems*>(this), [&] {
        pItem->AddRef();
        try {
            items_.push_back(pItem);
        } catch (const std::bad_alloc&) {
            pItem->Release();
            return E_OUTOFMEMORY;
        }
        return S_OK;
    });
}
