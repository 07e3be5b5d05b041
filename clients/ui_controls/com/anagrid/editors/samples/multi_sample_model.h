// A multi field-range model of our own, for tests and measurements: named items each with
// a field-range sample model, editable or not, with a failure set up by its user and a
// log of the calls that change something.
#pragma once

#include "field_range_sample_model.h"

#include <functional>

#include "editors/multifieldrange/multi_field_range_contract.h"

namespace editorsamples
{

// IDispatch of a sample that is only ever called early-bound.
template <class I> class EarlyBoundOnly : public I
{
  public:
    // Every IDispatch method answers E_NOTIMPL, so these samples can be reached only through their
    // own vtables.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// One multi-field-range item, wrapping a RangeModel of its own that is created along with it.
class Item : public com::ModuleObjectRoot, public EarlyBoundOnly<IMultiFRItem>
{
  public:
    void* FindInterface(REFIID iid)
    {
        // A request for IDispatch is answered through the IMultiFRItem base, by way of com::Via.
        return com::FindIn<Item, IMultiFRItem, com::Via<IDispatch, IMultiFRItem>>(this, iid);
    }
    static CComPtr<IMultiFRItem> Make(RangeModel** range)
    {
        com::Object<Item>* made = nullptr;
        com::Object<Item>::Make(&made);
        // The range model's raw pointer goes back to the caller through range. It is then given a
        // single relation, "equal to" of FRCAT_SINGLE, so the item has one relation to offer.
        made->range_ = RangeModel::Make(range);
        (*range)->relations = {{u"equal to", FRCAT_SINGLE}};
        CComPtr<IMultiFRItem> result;
        made->QueryInterface(IMultiFRItem::iid, result.out());
        return result;
    }
    // Item names come from MultiModel::GetItemName, not from here.
    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
    // Every call hands out the same range model, AddRef'd so that the caller holds its own
    // reference.
    HRESULT GetFieldRangeEditorModel(IFieldRangeEditorModel** model) override
    {
        *model = range_.get();
        range_->AddRef();
        return S_OK;
    }

  private:
    CComPtr<IFieldRangeEditorModel> range_;
};

class MultiModel : public com::ModuleObjectRoot, public EarlyBoundOnly<IEditableMultiFREditorModel>
{
  public:
    void* FindInterface(REFIID iid)
    {
        // When editable is false, only IEditableMultiFREditorModel is refused; IMultiFREditorModel
        // and IDispatch still resolve through it. A model made with editable false therefore looks
        // read-only to callers that query for the editable interface.
        if (iid == IEditableMultiFREditorModel::iid && !editable)
            return nullptr;
        return com::FindIn<MultiModel, IEditableMultiFREditorModel,
                           com::Via<IMultiFREditorModel, IEditableMultiFREditorModel>,
                           com::Via<IDispatch, IEditableMultiFREditorModel>>(this, iid);
    }
    static CComPtr<IMultiFREditorModel> Make(MultiModel** model, std::vector<std::u16string> names,
                                             bool editable)
    {
        com::Object<MultiModel>* made = nullptr;
        com::Object<MultiModel>::Make(&made);
        made->editable = editable;
        for (std::u16string& name : names)
            made->add(std::move(name));
        CComPtr<IMultiFREditorModel> result;
        made->QueryInterface(IMultiFREditorModel::iid, result.out());
        *model = made;
        return result;
    }

    struct Entry {
        std::u16string name;
        CComPtr<IMultiFRItem> item;
        // Points at the RangeModel that item keeps alive through its range_ member. empty is the
        // answer IsItemEmpty gives for this entry.
        RangeModel* range = nullptr;
        bool empty = false;
    };
    std::vector<Entry> entries;
    bool editable = true;
    // The one index whose GetItemName fails with E_UNEXPECTED; -1 leaves every valid index
    // working.
    LONG nameFailsAt = -1;
    std::vector<std::string> calls;
    // Run after each call is logged, inside it: what the model's owner does meanwhile.
    std::function<void(const std::string& call)> duringCall;

    void add(std::u16string name)
    {
        // Aggregate initialisation sets only the name, and Item::Make then fills item and range.
        Entry entry{std::move(name)};
        entry.item = Item::Make(&entry.range);
        entries.push_back(std::move(entry));
    }

    // Run inside each read, once its answer is made; the read's name.
    std::function<void(const char* read)> duringRead;

    HRESULT GetNumItems(LONG* count) override
    {
        *count = LONG(entries.size());
        return read("GetNumItems");
    }
    HRESULT GetItem(LONG index, IMultiFRItem** item) override
    {
        // Out-of-range indexes fail before read(), so the hook does not run for them.
        if (index < 0 || size_t(index) >= entries.size())
            return E_INVALIDARG;
        *item = entries[size_t(index)].item.get();
        (*item)->AddRef();
        return read("GetItem");
    }
    HRESULT GetItemName(LONG index, BSTR* name) override
    {
        if (index == nameFailsAt || index < 0 || size_t(index) >= entries.size())
            return E_UNEXPECTED;
        *name = SysAllocString(entries[size_t(index)].name.c_str());
        return read("GetItemName");
    }
    // S_OK means empty and S_FALSE means not empty; at() throws for an index outside the list.
    HRESULT IsItemEmpty(LONG index) override { return entries.at(size_t(index)).empty ? S_OK : S_FALSE; }
    // The call is logged, then the item is added, then the hook runs, so duringCall already sees
    // the new entry. With two entries the new one is named "Range 2".
    HRESULT NewItem() override
    {
        calls.push_back("NewItem");
        add(u"Range " + std::u16string(1, char16_t(u'0' + entries.size())));
        if (duringCall)
            duringCall(calls.back());
        return S_OK;
    }
    // The entry is erased before the hook runs, so duringCall sees the shortened list.
    HRESULT RemoveItem(LONG index) override
    {
        calls.push_back("RemoveItem " + std::to_string(index));
        entries.erase(entries.begin() + index);
        if (duringCall)
            duringCall(calls.back());
        return S_OK;
    }

  private:
    HRESULT read(const char* what)
    {
        if (duringRead)
            duringRead(what);
        return S_OK;
    }
};

} // namespace editorsamples
