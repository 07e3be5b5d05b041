// The contract of the field-range editor: the editor's own dual interface, the model a
// host hands it (the editor owns no range data; it shows, validates through and writes
// back to the model) and the string collections the model answers with.
#pragma once

#include "com/dispatch.h"
#include "com/interfaces.h"

// Which value controls a relation needs.
enum FRRelationCategory : LONG {
    FRCAT_NO = 0,
    FRCAT_SINGLE = 1,
    FRCAT_MULTIPLE = 2,
    FRCAT_RANGE = 3,
    FRCAT_SELECTION = 4,
};

struct IFREStringCollection : IUnknown {
    static constexpr IID iid = com::Guid("{B838F5D2-7712-11D3-9075-00A0C9E71419}");
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT Item(LONG index, BSTR* pVal) = 0;
    // An object answering IEnumString.
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;
};

struct IFieldRangeEditorModel : IUnknown {
    static constexpr IID iid = com::Guid("{59724DF7-76D2-11D3-9074-00A0C9E71419}");
    virtual HRESULT GetFieldName(BSTR* name) = 0;
    virtual HRESULT GetNumRelations(SHORT* count) = 0;
    virtual HRESULT GetRelationCategory(SHORT relationIdx, FRRelationCategory* category) = 0;
    virtual HRESULT GetRelationName(SHORT relationIdx, BSTR* name) = 0;
    virtual HRESULT GetRelation(SHORT* relationIdx) = 0;
    virtual HRESULT SetRelation(SHORT relationIdx) = 0;
    virtual HRESULT GetBrowseValueTexts(IFREStringCollection** texts) = 0;
    virtual HRESULT GetNumSelections(SHORT* count) = 0;
    virtual HRESULT GetSelectionName(SHORT selectionIdx, BSTR* name) = 0;
    virtual HRESULT GetSelection(SHORT* selectionIdx) = 0;
    virtual HRESULT SetSelection(SHORT selectionIdx) = 0;
    virtual HRESULT GetValueText(BSTR* text) = 0;
    // A failure or a message that is not empty rejects the value.
    virtual HRESULT SetValueText(BSTR text, BSTR* errorMessage) = 0;
    virtual HRESULT GetValue2Text(BSTR* text) = 0;
    virtual HRESULT SetValue2Text(BSTR text, BSTR* errorMessage) = 0;
    virtual HRESULT GetMultipleValueTexts(IFREStringCollection** texts) = 0;
    virtual HRESULT AddMultipleValueText(BSTR text, BSTR* errorMessage) = 0;
    virtual HRESULT RemoveMultipleValueText(BSTR text) = 0;
    // The relation changed to one of another category.
    virtual HRESULT ResetValues() = 0;
    // True: the browse values the editor holds are stale.
    virtual HRESULT NeedRefreshBrowseValueTexts(VARIANT_BOOL* needRefresh) = 0;
    // The editor lets the model go.
    virtual HRESULT Cleanup() = 0;
};

struct IFieldRangeEditor : IDispatch {
    static constexpr IID iid = com::Guid("{59724DF5-76D2-11D3-9074-00A0C9E71419}");
    virtual HRESULT get_Window(LONG* window) = 0;
    virtual HRESULT get_Model(IUnknown** model) = 0;
    virtual HRESULT put_Model(IUnknown* model) = 0;
    virtual HRESULT get_AutoAcceptWhenFocusChange(VARIANT_BOOL* on) = 0;
    virtual HRESULT put_AutoAcceptWhenFocusChange(VARIANT_BOOL on) = 0;
    virtual HRESULT Accept(VARIANT_BOOL notifyError, VARIANT_BOOL vbFocusFailedControl) = 0;
    virtual HRESULT RefreshFieldName() = 0;
};

constexpr CLSID CLSID_FieldRangeEditor = com::Guid("{377FAA33-843C-4560-B670-D798BCB503B1}");

namespace fieldrange
{
extern const com::dispatch::InterfaceTable fieldRangeEditorTable;
// Declarations for hosts, with the model's dispatch ids (DISPID_FRE, base 1000) and the
// collection's: no member has a thunk, and the tables must not be handed to
// com::DispatchImpl.
extern const com::dispatch::InterfaceTable fieldRangeEditorModelTable;
extern const com::dispatch::InterfaceTable stringCollectionTable;
} // namespace fieldrange
