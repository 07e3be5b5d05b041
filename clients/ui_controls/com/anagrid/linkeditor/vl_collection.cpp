/*
 * Implements one list of COM items shared by two classes. CVLCollection finds items by the id read
 * through IVLObjectWithID, compared exactly. CVLFieldCollection finds them by FieldId or TableId,
 * ignoring case; each Derived class supplies MatchesId, ReadId and Key. Members that can run an
 * item's code do so inside com::CallingClients, and either walk a copy of items_ or check places
 * again afterwards, because the item's QueryInterface, AddRef or Release may change the list.
 * FindIndexOfById keeps a lazily built map from Key(id) to a place. Every change bumps changes_,
 * so an id read that overlapped a change is thrown away, and each hit is checked against the item
 * before it is answered.
 */
#include "vl_collection.h"

#include "ruzo_zedu/lib/sabstr.h"

#include "com/client_calls.h"
#include "com/client_query.h"
#include "com/object_enumerator.h"

#include <QString>

#include <new>
#include <utility>

namespace linkeditor
{

template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::get_Count(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = LONG(items_.size());
    return S_OK;
}

// The out pointer is nulled before the index check, so a refused index still leaves null. The
// reference handed out comes from the local copy, not from items_, which the item's AddRef may
// change.
template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::get_Item(LONG index, IUnknown** item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    if (!valid(index))
        return DISP_E_BADINDEX;
    return com::CallingClients(static_cast<IVLCollection*>(this), [&]() -> HRESULT {
        const Item held = items_[size_t(index)];
        *item = held.Counted().Detach();
        return S_OK;
    });
}

// replaced lives until the end of the try block, so the old item's Release runs only after the
// slot and the index are already updated. On bad_alloc the list is left as it was.
template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::put_Item(LONG index, IUnknown* item)
{
    if (!valid(index))
        return DISP_E_BADINDEX;
    return com::CallingClients(static_cast<IVLCollection*>(this), [&]() -> HRESULT {
        try {
            Item added(item);
            // The new item's AddRef may have changed the list.
            if (!valid(index))
                return DISP_E_BADINDEX;
            const Item replaced = std::exchange(items_[size_t(index)], std::move(added));
            ForgetIndex();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    });
}

template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::get__NewEnum(IUnknown** enumerator)
{
    return com::CallingClients(static_cast<IVLCollection*>(this), [&]() -> HRESULT {
        // The enumerator gets the items as they are at this call, so later changes to the list are
        // not seen through it.
        return com::MakeObjectEnumerator(items_, VT_UNKNOWN, enumerator);
    });
}

template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::Add(IUnknown* item)
{
    // If the new item's reference cannot be taken, E_OUTOFMEMORY is returned and nothing is added.
    // Bumping changes_ makes any id read still in progress from an item's code discard its result.
    // An index that is already built is extended with the new last place.
    return com::CallingClients(static_cast<IVLCollection*>(this), [&]() -> HRESULT {
        try {
            Item added(item);
            items_.push_back(std::move(added));
            ++changes_;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        try {
            if (indexed_)
                IndexItem(LONG(items_.size() - 1));
        } catch (const std::bad_alloc&) {
            ForgetIndex(); // the item is in; only the index is read again
        }
        return S_OK;
    });
}

// The search walks a copy, so a change made from inside SameObject cannot move the walk. It
// answers the first place holding the same object, and leaves -1 on a miss or for a null item.
template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::FindIndexOf(IUnknown* item, LONG* index)
{
    if (!index)
        return E_POINTER;
    *index = -1;
    return com::CallingClients(static_cast<IVLCollection*>(this), [&]() -> HRESULT {
        const Items items = items_;
        for (size_t i = 0; i < items.size(); ++i)
            if (com::SameObject(item, items[i])) {
                *index = LONG(i);
                break;
            }
        return S_OK;
    });
}

// Trace: the index holds b at 1, and b's id has become z. A search for "b" hits place 1, MatchesId
// fails, the index is forgotten and the scan answers -1. The next search, for "z", rebuilds the
// index and hits at once. A scan that finds what the index missed also forgets the index.
template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::FindIndexOfById(BSTR id, LONG* index)
{
    if (!index)
        return E_POINTER;
    // Written first, so that a caller that tests the index never reads what it held before.
    *index = -1;
    return com::CallingClients(static_cast<IVLCollection*>(this), [&]() -> HRESULT {
        try {
            if (!indexed_)
                BuildIndex();
            const auto hint = index_.find(Derived::Key(id));
            if (hint != index_.end()) {
                // Kept apart from the index and the list: the item's code may change either.
                const LONG place = hint->second;
                const Item item = valid(place) ? items_[size_t(place)] : Item();
                HRESULT fetched = S_OK;
                if (item && Derived::MatchesId(item, id, fetched)) {
                    *index = place;
                    return fetched;
                }
                // An id changed since it was read: the index is read again on the next search.
                ForgetIndex();
            }
        } catch (const std::bad_alloc&) {
            ForgetIndex();
        }
        const HRESULT fetched = ScanForId(id, index);
        if (*index >= 0)
            ForgetIndex();
        return fetched;
    });
}

// Skips null items and answers the first match. On a miss *index is left as the caller set it, and
// the result is that of the last id read, or S_OK if none was read.
template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::ScanForId(BSTR id, LONG* index)
{
    HRESULT fetched = S_OK;
    const Items items = items_;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && Derived::MatchesId(items[i], id, fetched)) {
            *index = LONG(i);
            break;
        }
    return fetched;
}

// The id is stored only if no change and no ForgetIndex happened while the item's code ran.
// try_emplace keeps an earlier place for a duplicate id.
template <class Derived> void ISAComPtrCollectionImpl<Derived>::IndexItem(LONG index)
{
    const Item item = items_[size_t(index)];
    const unsigned long before = changes_;
    CComBSTR id;
    if (item && Derived::ReadId(item, id) && changes_ == before && indexed_)
        index_.try_emplace(Derived::Key(id), index);
}

// The ids are read over a copy. try_emplace keeps the first place of each duplicate, and the whole
// read is dropped if changes_ moved meanwhile.
template <class Derived> void ISAComPtrCollectionImpl<Derived>::BuildIndex()
{
    ForgetIndex();
    const unsigned long before = changes_;
    const Items items = items_;
    std::unordered_map<std::u16string, LONG> read;
    read.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        CComBSTR id;
        if (items[i] && Derived::ReadId(items[i], id))
            read.try_emplace(Derived::Key(id), LONG(i));
    }
    if (changes_ != before)
        return; // left unindexed: the next search reads it again
    index_ = std::move(read);
    indexed_ = true;
}

// Bumping changes_ here is what makes a BuildIndex or IndexItem already running throw its result
// away.
template <class Derived> void ISAComPtrCollectionImpl<Derived>::ForgetIndex()
{
    ++changes_;
    indexed_ = false;
    index_.clear();
}

// The item is moved out before erase, so its Release runs at the end of the lambda, when the list
// no longer holds it.
template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::Remove(LONG index)
{
    if (!valid(index))
        return E_INVALIDARG;
    return com::CallingClients(static_cast<IVLCollection*>(this), [&]() -> HRESULT {
        const Item removed = std::move(items_[size_t(index)]);
        items_.erase(items_.begin() + index);
        ForgetIndex();
        return S_OK;
    });
}

template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::RemoveAll()
{
    return com::CallingClients(static_cast<IVLCollection*>(this), [&]() -> HRESULT {
        // The list is emptied before any item is let go; the items are released when removed goes
        // out of scope.
        const Items removed = std::exchange(items_, Items());
        ForgetIndex();
        return S_OK;
    });
}

template <class Derived> HRESULT ISAComPtrCollectionImpl<Derived>::Insert(LONG index, IUnknown* item)
{
    if (index < 0 || size_t(index) > items_.size())
        return E_INVALIDARG;
    return com::CallingClients(static_cast<IVLCollection*>(this), [&]() -> HRESULT {
        try {
            Item added(item);
            // The new item's AddRef may have shortened the list, so the bound 0 to Count is
            // checked again before inserting.
            if (size_t(index) > items_.size())
                return E_INVALIDARG;
            items_.insert(items_.begin() + index, std::move(added));
            ForgetIndex();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    });
}

// The member templates are defined only in this file, so both classes are instantiated here.
template class ISAComPtrCollectionImpl<CVLCollection>;
template class ISAComPtrCollectionImpl<CVLFieldCollection>;

HRESULT CVLCollection::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IVLCollection::iid ? S_OK : S_FALSE;
}

// An item without IVLObjectWithID does not match, and fetched is then left unchanged. The case is
// kept when comparing.
bool CVLCollection::MatchesId(IUnknown* item, BSTR id, HRESULT& fetched)
{
    CComPtr<IVLObjectWithID> object;
    if (FAILED(com::QueryClient(item, object)))
        return false;
    CComBSTR itemId;
    fetched = object->get_id(&itemId);
    return SUCCEEDED(fetched) && SABStr::IsEqual(itemId, id, false);
}

bool CVLCollection::ReadId(IUnknown* item, CComBSTR& id)
{
    HRESULT fetched = S_OK;
    CComPtr<IVLObjectWithID> object;
    if (SUCCEEDED(com::QueryClient(item, object)))
        fetched = object->get_id(&id);
    return object && SUCCEEDED(fetched);
}

// Ids compare as texts up to their first 0 character, none as empty.
std::u16string CVLCollection::Key(const OLECHAR* id)
{
    return std::u16string(id ? id : u"");
}

// A field's identifier is its FieldId, a table's its TableId; an item that is neither is
// skipped rather than read through a slot it may not have.
bool CVLFieldCollection::MatchesId(IUnknown* item, BSTR id, HRESULT& fetched)
{
    CComBSTR itemId;
    // IVLField is asked first, so an item that offers both interfaces is matched by its FieldId.
    if (CComPtr<IVLField> field; SUCCEEDED(com::QueryClient(item, field)))
        fetched = field->get_FieldId(&itemId);
    else if (CComPtr<IVLTable> table; SUCCEEDED(com::QueryClient(item, table)))
        fetched = table->get_TableId(&itemId);
    else
        return false;
    return SUCCEEDED(fetched) && SABStr::IsEqual(itemId, id, true);
}

bool CVLFieldCollection::ReadId(IUnknown* item, CComBSTR& id)
{
    // fetched starts as a failure, so an item that is neither a field nor a table reads no id.
    HRESULT fetched = E_NOINTERFACE;
    if (CComPtr<IVLField> field; SUCCEEDED(com::QueryClient(item, field)))
        fetched = field->get_FieldId(&id);
    else if (CComPtr<IVLTable> table; SUCCEEDED(com::QueryClient(item, table)))
        fetched = table->get_TableId(&id);
    return SUCCEEDED(fetched);
}

// Case is ignored as the comparison of texts ignores it: by folding.
std::u16string CVLFieldCollection::Key(const OLECHAR* id)
{
    // "Orders" and "orders" fold to the same key, so a table indexed under either text is found by
    // the other.
    const QString folded = QString::fromUtf16(id ? id : u"").toCaseFolded();
    return std::u16string(reinterpret_cast<const char16_t*>(folded.utf16()), size_t(folded.size()));
}

HRESULT MakeFieldCollection(IVLCollection** result)
{
    // This class is made without an outer object and refuses aggregation.
    return com::CreateNotAggregatable<CVLFieldCollection>(nullptr, IVLCollection::iid,
                                                          reinterpret_cast<void**>(result));
}

} // namespace linkeditor
