// A field-range model of our own, for tests and measurements: relations with their
// categories, the values as a host would keep them, refusals set up by its user, and a
// log of the calls that change something. The objects lock the module of the program
// that uses them.
#pragma once

#include "editors/fieldrange/field_range_contract.h"

#include "com/enumerator.h"
#include "com/object.h"
#include "com/ptr.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace editorsamples
{

class Strings : public com::ModuleObjectRoot, public IFREStringCollection
{
  public:
    // Interface lookups go through com::FindIn with IFREStringCollection as the one interface
    // listed for this class.
    void* FindInterface(REFIID iid) { return com::FindIn<Strings, IFREStringCollection>(this, iid); }
    // The texts are copied into the new object before any caller sees it, and the returned pointer
    // comes from QueryInterface, so later changes to the caller's vector never reach the
    // collection.
    static CComPtr<IFREStringCollection> Make(const std::vector<std::u16string>& texts)
    {
        com::Object<Strings>* made = nullptr;
        com::Object<Strings>::Make(&made);
        made->texts_ = texts;
        CComPtr<IFREStringCollection> result;
        made->QueryInterface(IFREStringCollection::iid, result.out());
        return result;
    }
    // The comma expression writes the count first and then yields S_OK; the size is narrowed to
    // LONG.
    HRESULT get_Count(LONG* count) override { return *count = LONG(texts_.size()), S_OK; }
    // Each call allocates a fresh BSTR that the caller owns. The index is converted to size_t, so
    // a negative index becomes a huge one, and at() throws std::out_of_range for it as it does for
    // any index past the end.
    HRESULT Item(LONG index, BSTR* text) override
    {
        *text = SysAllocString(texts_.at(size_t(index)).c_str());
        return S_OK;
    }
    // Every text is copied with com::CopyTaskString into a shared item list, so the enumerator
    // owns its own copies and is not tied to texts_. The enumerator is handed back through an
    // IUnknown** recast as IEnumString**.
    HRESULT get__NewEnum(IUnknown** result) override
    {
        using Enumerator = com::Enumerator<IEnumString, com::CopyTaskString>;
        auto items = std::make_shared<Enumerator::Items>();
        for (const std::u16string& text : texts_) {
            LPOLESTR copy = nullptr;
            // copy takes an LPOLESTR*, so the pointer to the const text is cast to match that
            // signature.
            LPOLESTR source = const_cast<LPOLESTR>(text.c_str());
            com::CopyTaskString::copy(&copy, &source);
            items->items.push_back(copy);
        }
        return Enumerator::Make(items, reinterpret_cast<IEnumString**>(result));
    }

  private:
    std::vector<std::u16string> texts_;
};

// One entry of the relation list: its position in RangeModel::relations is the index that
// GetRelation, SetRelation and the by-index reads use.
struct Relation {
    std::u16string name;
    FRRelationCategory category;
};

// The user of the model fills the public fields and then reads calls. Reads answer from those
// fields and run duringRead. Changing calls log themselves, run duringCall, and then may refuse.
class RangeModel : public com::ModuleObjectRoot, public IFieldRangeEditorModel
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<RangeModel, IFieldRangeEditorModel>(this, iid); }
    // The raw object comes back through model so the user can set fields and read the log. The
    // returned interface pointer holds the reference, so that raw pointer is only usable while
    // some reference remains.
    static CComPtr<IFieldRangeEditorModel> Make(RangeModel** model)
    {
        com::Object<RangeModel>* made = nullptr;
        com::Object<RangeModel>::Make(&made);
        CComPtr<IFieldRangeEditorModel> result;
        made->QueryInterface(IFieldRangeEditorModel::iid, result.out());
        *model = made;
        return result;
    }

    // What the user of the model sets up.
    std::u16string fieldName = u"Country";
    std::vector<Relation> relations;
    // The current relation index. GetRelation reports it, and SetRelation overwrites it with
    // whatever index it is given unless refuseRelation is set.
    SHORT relation = 0;
    std::vector<std::u16string> selections;
    SHORT selection = 0;
    std::u16string value, value2;
    // The multiple-value list. AddMultipleValueText appends accepted texts,
    // RemoveMultipleValueText erases every equal entry, and GetMultipleValueTexts hands out a
    // copy.
    std::vector<std::u16string> values;
    std::vector<std::u16string> browse;
    // This is only the answer that NeedRefreshBrowseValueTexts gives; nothing in the model changes
    // it.
    bool browseStale = false;
    // Texts refused, with the message the model gives (empty: a failure code instead).
    std::map<std::u16string, std::u16string> refused;
    // When set, SetRelation still logs and runs duringCall, then returns E_FAIL and leaves
    // relation unchanged. refuseSelection does the same for SetSelection.
    bool refuseRelation = false;
    bool refuseSelection = false;
    // A text whose removal RemoveMultipleValueText answers with E_FAIL, leaving values as they
    // were.
    std::u16string notRemovable;

    // What the editor did.
    std::vector<std::string> calls;
    // Run after each call is logged, inside it: what the model's owner does meanwhile.
    std::function<void(const std::string& call)> duringCall;

    // Run inside each read that fills the window, once its answer is made; the read's name.
    std::function<void(const char* read)> duringRead;

    // Reads that end in read() write their answer first and only then run duringRead, so a hook
    // that reenters or tears things down does so after the answer exists. GetSelection,
    // GetValue2Text, GetMultipleValueTexts and NeedRefreshBrowseValueTexts skip read() and are
    // never hooked.
    HRESULT GetFieldName(BSTR* name) override
    {
        *name = SysAllocString(fieldName.c_str());
        return read("GetFieldName");
    }
    HRESULT GetNumRelations(SHORT* count) override
    {
        *count = SHORT(relations.size());
        return read("GetNumRelations");
    }
    HRESULT GetRelationCategory(SHORT index, FRRelationCategory* category) override
    {
        // An index outside the list returns E_INVALIDARG before read(), so the hook does not run
        // for it.
        if (index < 0 || size_t(index) >= relations.size())
            return E_INVALIDARG;
        *category = relations[size_t(index)].category;
        return read("GetRelationCategory");
    }
    HRESULT GetRelationName(SHORT index, BSTR* name) override
    {
        *name = SysAllocString(relations.at(size_t(index)).name.c_str());
        return read("GetRelationName");
    }
    HRESULT GetRelation(SHORT* index) override
    {
        *index = relation;
        return read("GetRelation");
    }
    HRESULT SetRelation(SHORT index) override
    {
        // The call is logged before the refusal check, so a refused SetRelation(2) still appears
        // in calls as "SetRelation 2".
        logCall("SetRelation " + std::to_string(index));
        if (refuseRelation)
            return E_FAIL;
        relation = index;
        return S_OK;
    }
    HRESULT GetBrowseValueTexts(IFREStringCollection** texts) override
    {
        // Unlike the other reads, this one is logged as a call and not hooked as a read. Detach
        // passes the collection's reference to the caller.
        logCall("GetBrowseValueTexts");
        *texts = Strings::Make(browse).Detach();
        return S_OK;
    }
    HRESULT GetNumSelections(SHORT* count) override
    {
        *count = SHORT(selections.size());
        return read("GetNumSelections");
    }
    HRESULT GetSelectionName(SHORT index, BSTR* name) override
    {
        *name = SysAllocString(selections.at(size_t(index)).c_str());
        return read("GetSelectionName");
    }
    HRESULT GetSelection(SHORT* index) override { return *index = selection, S_OK; }
    HRESULT SetSelection(SHORT index) override
    {
        logCall("SetSelection " + std::to_string(index));
        if (refuseSelection)
            return E_FAIL;
        selection = index;
        return S_OK;
    }
    HRESULT GetValueText(BSTR* text) override
    {
        *text = SysAllocString(value.c_str());
        return read("GetValueText");
    }
    // A refused text leaves value as it was; see set for the refusal rules.
    HRESULT SetValueText(BSTR text, BSTR* message) override
    {
        return set("SetValueText", text, message, value);
    }
    HRESULT GetValue2Text(BSTR* text) override { return *text = SysAllocString(value2.c_str()), S_OK; }
    HRESULT SetValue2Text(BSTR text, BSTR* message) override
    {
        return set("SetValue2Text", text, message, value2);
    }
    HRESULT GetMultipleValueTexts(IFREStringCollection** texts) override
    {
        *texts = Strings::Make(values).Detach();
        return S_OK;
    }
    // set stores into a local, so values grows only when the text was taken. A refusal with a
    // message also returns S_OK, which is why the message is checked too. With refused[u"X"] =
    // u"bad", adding X yields S_OK and the message "bad", and values is unchanged.
    HRESULT AddMultipleValueText(BSTR text, BSTR* message) override
    {
        std::u16string added;
        const HRESULT hr = set("AddMultipleValueText", text, message, added);
        if (hr == S_OK && !*message)
            values.push_back(added);
        return hr;
    }
    HRESULT RemoveMultipleValueText(BSTR text) override
    {
        // A null BSTR is treated as the empty text.
        const std::u16string removed = text ? text : u"";
        logCall("RemoveMultipleValueText " + com::ToUtf8(removed));
        if (removed == notRemovable)
            return E_FAIL;
        // std::erase drops every equal entry, so removing A from {A, B, A} leaves {B}. The call
        // answers S_OK even when nothing matched.
        std::erase(values, removed);
        return S_OK;
    }
    // ResetValues and Cleanup only log; no field of the model changes.
    HRESULT ResetValues() override
    {
        logCall("ResetValues");
        return S_OK;
    }
    HRESULT NeedRefreshBrowseValueTexts(VARIANT_BOOL* stale) override
    {
        *stale = browseStale ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Cleanup() override
    {
        logCall("Cleanup");
        return S_OK;
    }

  private:
    // Every hooked read returns S_OK, whatever the hook did.
    HRESULT read(const char* what)
    {
        if (duringRead)
            duringRead(what);
        return S_OK;
    }
    void logCall(std::string call)
    {
        // The call is pushed before the hook runs, so duringCall already finds it in calls.
        calls.push_back(call);
        if (duringCall)
            duringCall(call);
    }
    // The steps run in a fixed order: log, clear the message, check refusals, store. Because the
    // message is cleared before any return, callers can test it on every path, including E_FAIL. A
    // refusal with an empty message gives E_FAIL, and one with a non-empty message gives S_OK plus
    // that message.
    HRESULT set(const char* what, BSTR text, BSTR* message, std::u16string& stored)
    {
        const std::u16string given = text ? text : u"";
        logCall(std::string(what) + " " + com::ToUtf8(given));
        *message = nullptr;
        // The lookup matches the whole given text exactly.
        if (const auto found = refused.find(given); found != refused.end()) {
            if (found->second.empty())
                return E_FAIL;
            *message = SysAllocString(found->second.c_str());
            return S_OK;
        }
        stored = given;
        return S_OK;
    }
};

} // namespace editorsamples
