// The contract of the multi field-range editor: its own dual interface and the model a
// host hands it, a list of items each with its own field-range model; an editable model
// also makes and removes items.
#pragma once

#include "editors/fieldrange/field_range_contract.h"

struct IMultiFRItem : IDispatch {
    static constexpr IID iid = com::Guid("{0F1A7A12-A2D8-11D3-909D-00A0C9E71419}");
    virtual HRESULT GetName(BSTR* pName) = 0;
    virtual HRESULT GetFieldRangeEditorModel(IFieldRangeEditorModel** ppFREModel) = 0;
};

struct IMultiFREditorModel : IDispatch {
    static constexpr IID iid = com::Guid("{C9E5F632-A2D7-11D3-909D-00A0C9E71419}");
    virtual HRESULT GetNumItems(LONG* pNumItems) = 0;
    virtual HRESULT GetItem(LONG itemIdx, IMultiFRItem** ppItem) = 0;
    virtual HRESULT GetItemName(LONG itemIdx, BSTR* pbsItemName) = 0;
};

struct IEditableMultiFREditorModel : IMultiFREditorModel {
    static constexpr IID iid = com::Guid("{F6736F02-A2E2-11D3-909D-00A0C9E71419}");
    // S_OK: the item holds no range; any other result: it does.
    virtual HRESULT IsItemEmpty(LONG itemIdx) = 0;
    // Appends a new item at the end of the list.
    virtual HRESULT NewItem() = 0;
    virtual HRESULT RemoveItem(LONG itemIdx) = 0;
};

struct IMultiFieldRangeEditor : IDispatch {
    static constexpr IID iid = com::Guid("{19313433-A24E-11D3-909D-00A0C9E71419}");
    virtual HRESULT get_Window(LONG* window) = 0;
    virtual HRESULT get_Model(IUnknown** model) = 0;
    virtual HRESULT put_Model(IUnknown* model) = 0;
    virtual HRESULT get_FieldRangeEditor(IUnknown** editor) = 0;
    virtual HRESULT get_TabCount(LONG* count) = 0;
    virtual HRESULT get_CurrentTabIndex(LONG* index) = 0;
    virtual HRESULT put_CurrentTabIndex(LONG index) = 0;
    virtual HRESULT Accept() = 0;
};

constexpr CLSID CLSID_MultiFieldRangeEditor = com::Guid("{98C8CFA3-305A-423D-8D25-D1B7AB1C8BB5}");

namespace multifieldrange
{
extern const com::dispatch::InterfaceTable multiFieldRangeEditorTable;
// Declarations for hosts: no member has a thunk, and the tables must not be handed to
// com::DispatchImpl.
extern const com::dispatch::InterfaceTable multiModelTable;
extern const com::dispatch::InterfaceTable multiItemTable;
extern const com::dispatch::InterfaceTable editableMultiModelTable;
} // namespace multifieldrange
