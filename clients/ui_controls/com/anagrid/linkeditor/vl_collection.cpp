#include "vl_collection.h"

#include "ruzo_zedu/lib/sabstr.h"

#include "com/object_enumerator.h"

#include <new>

namespace linkeditor
{

template <class Derived>
HRESULT ISAComPtrCollectionImpl<Derived>::get_Count(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = LONG(items_.size());
    return S_OK;
}

template <class Derived>
HRESULT ISAComPtrCollectionImpl<Derived>::get_Item(LONG index, IUnknown** item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    if (!valid(index))
        return DISP_E_BADINDEX;
    *item = items_[size_t(index)];
    if (*item)
        (*item)->AddRef();
    return S_OK;
}

template <class Derived>
HRESULT ISAComPtrCollectionImpl<Derived>::put_Item(LONG index, IUnknown* item)
{
    if (!valid(index))
        return DISP_E_BADINDEX;
    items_[size_t(index)] = item;
    return S_OK;
}

template <class Derived>
HRESULT ISAComPtrCollectionImpl<Derived>::get__NewEnum(IUnknown** enumerator)
{
    return com::MakeObjectEnumerator(items_, VT_UNKNOWN, enumerator);
}

template <class Derived>
HRESULT ISAComPtrCollectionImpl<Derived>::Add(IUnknown* item)
{
    try {
        items_.emplace_back(item);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

template <class Derived>
HRESULT ISAComPtrCollectionImpl<Derived>::FindIndexOf(IUnknown* item, LONG* index)
{
    if (!index)
        return E_POINTER;
    *index = -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (com::SameObject(item, items_[i])) {
            *index = LONG(i);
            break;
        }
    return S_OK;
}

template <class Derived>
HRESULT ISAComPtrCollectionImpl<Derived>::FindIndexOfById(BSTR id, LONG* index)
{
    if (!index)
        return E_POINTER;
    // Written first, so that a caller that tests the index never reads what it held before.
    *index = -1;
    HRESULT fetched = S_OK;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] && Derived::MatchesId(items_[i], id, fetched)) {
            *index = LONG(i);
            break;
        }
    return fetched;
}

template <class Derived>
HRESULT ISAComPtrCollectionImpl<Derived>::Remove(LONG index)
{
    if (!valid(index))
        return E_INVALIDARG;
    items_.erase(items_.begin() + index);
    return S_OK;
}

template <class Derived>
HRESULT ISAComPtrCollectionImpl<Derived>::RemoveAll()
{
    items_.clear();
    return S_OK;
}

template <class Derived>
HRESULT ISAComPtrCollectionImpl<Derived>::Insert(LONG index, IUnknown* item)
{
    if (index < 0 || size_t(index) > items_.size())
        return E_INVALIDARG;
    try {
        items_.emplace(items_.begin() + index, item);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

template class ISAComPtrCollectionImpl<CVLCollection>;
template class ISAComPtrCollectionImpl<CVLFieldCollection>;

HRESULT CVLCollection::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IVLCollection::iid ? S_OK : S_FALSE;
}

bool CVLCollection::MatchesId(IUnknown* item, BSTR id, HRESULT& fetched)
{
    CComPtr<IVLObjectWithID> object;
    if (FAILED(item->QueryInterface(IVLObjectWithID::iid, object.out())))
        return false;
    CComBSTR itemId;
    fetched = object->get_id(&itemId);
    return SUCCEEDED(fetched) && SABStr::IsEqual(itemId, id, false);
}

// A field's identifier is its FieldId, a table's its TableId; an item that is neither is
// skipped rather than read through a slot it may not have.
bool CVLFieldCollection::MatchesId(IUnknown* item, BSTR id, HRESULT& fetched)
{
    CComBSTR itemId;
    if (CComPtr<IVLField> field; SUCCEEDED(item->QueryInterface(IVLField::iid, field.out())))
        fetched = field->get_FieldId(&itemId);
    else if (CComPtr<IVLTable> table; SUCCEEDED(item->QueryInterface(IVLTable::iid, table.out())))
        fetched = table->get_TableId(&itemId);
    else
        return false;
    return SUCCEEDED(fetched) && SABStr::IsEqual(itemId, id, true);
}

HRESULT MakeFieldCollection(IVLCollection** result)
{
    return com::CreateNotAggregatable<CVLFieldCollection>(nullptr, IVLCollection::iid,
                                                           reinterpret_cast<void**>(result));
}

} // namespace linkeditor
