#include "edit_items.h"

#include <new>

CSSEditItems::~CSSEditItems()
{
    for (IEditItem* item : items_)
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
    if (nIndex >= 0 && size_t(nIndex) < items_.size()) {
        *ppItem = items_[size_t(nIndex)];
        (*ppItem)->AddRef();
    }
    return S_OK;
}

HRESULT CSSEditItems::Add(IEditItem* pItem)
{
    if (!pItem)
        return E_POINTER;
    try {
        items_.push_back(pItem);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    pItem->AddRef();
    return S_OK;
}
