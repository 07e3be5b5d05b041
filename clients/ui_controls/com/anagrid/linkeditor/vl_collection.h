// The ordered object collections between the link editor and its model: `CVLCollection`
// (the creatable VLCollection class, which a host fills with tables and links) and
// `CVLFieldCollection` (made by the editor for the fields selected in a table). Both hold
// their items with one reference each, indexes from 0; they differ only in how an item is
// found by its identifier.
#pragma once

#include "link_editor_tables.h"

#include "com/callout_lock.h"
#include "com/object.h"
#include "com/ptr.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace linkeditor
{

// The collection operations over a vector of IUnknown items. `Derived` supplies
// `MatchesId(IUnknown* item, BSTR id, HRESULT& fetched)`: whether the item carries the id,
// with the result of reading the item's identifier; `ReadId(IUnknown* item, CComBSTR& id)`:
// the item's identifier, false for an item without one; `Key(const OLECHAR* id)`: the form
// under which equal ids (as MatchesId sees them) are indexed.
//
// Finding by id reads every item's id once into an index, so that a schema of thousands of
// tables opens without reading all ids for every lookup. The items are the host's objects and
// their ids may change behind the collection's back: an index entry is only a hint, checked
// against the item's id before it is answered, and an id the index does not know is looked
// for item by item as it always was.
//
// An item's code (QueryInterface, AddRef, Release, its id) may add or remove items or drop
// the collection's last reference. So the items are SharedRefs, whose copies run no code of
// theirs: every walk goes over a copy of the list taken before any item's code runs, every
// call into an item is made through a reference of its own, an item let go is released once
// the list is whole again, and a member that runs an item's code holds the collection for
// the call and, when it succeeds, leaves no error an item set (com::CallingClients). An index
// read while the list changed under it is not kept.
template <class Derived>
class ISAComPtrCollectionImpl : public com::DispatchImpl<IVLCollection, vlCollectionTable>
{
  public:
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Item(LONG index, IUnknown** item) override;
    HRESULT put_Item(LONG index, IUnknown* item) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT Add(IUnknown* item) override;
    HRESULT FindIndexOf(IUnknown* item, LONG* index) override;
    HRESULT FindIndexOfById(BSTR id, LONG* index) override;
    HRESULT Remove(LONG index) override;
    HRESULT RemoveAll() override;
    HRESULT Insert(LONG index, IUnknown* item) override;

  protected:
    using Item = com::SharedRef<IUnknown>;
    using Items = std::vector<Item>;

    Items items_;

  private:
    bool valid(LONG index) const { return index >= 0 && size_t(index) < items_.size(); }
    void IndexItem(LONG index);
    void BuildIndex();
    void ForgetIndex();
    // The first item read by the item-by-item walk that carries the id, and that walk's result.
    HRESULT ScanForId(BSTR id, LONG* index);

    // Id key -> place of the first item with that id; valid while `indexed_`.
    std::unordered_map<std::u16string, LONG> index_;
    bool indexed_ = false;
    // Counts the changes of the list, so that an index read over an item's code that changed
    // it is dropped.
    unsigned long changes_ = 0;
};

// Items found by the id of their IVLObjectWithID, matched exactly (none equals empty).
class CVLCollection : public com::ModuleObjectRoot,
                      public ISAComPtrCollectionImpl<CVLCollection>,
                      public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CVLCollection, IVLCollection, com::Via<IDispatch, IVLCollection>,
                           ISupportErrorInfo>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
    static bool MatchesId(IUnknown* item, BSTR id, HRESULT& fetched);
    static bool ReadId(IUnknown* item, CComBSTR& id);
    static std::u16string Key(const OLECHAR* id);
};

// Items found by the identifier of a field (FieldId) or a table (TableId), ignoring case.
class CVLFieldCollection : public com::ModuleObjectRoot, public ISAComPtrCollectionImpl<CVLFieldCollection>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CVLFieldCollection, IVLCollection, com::Via<IDispatch, IVLCollection>>(this, iid);
    }
    static bool MatchesId(IUnknown* item, BSTR id, HRESULT& fetched);
    static bool ReadId(IUnknown* item, CComBSTR& id);
    static std::u16string Key(const OLECHAR* id);
};

// A new, empty field collection with one reference.
HRESULT MakeFieldCollection(IVLCollection** result);

} // namespace linkeditor
