// The contract between a multi-selection tree control and its model, as the type library
// declares it: a node, the list of nodes, the model, and the places a node can be put.
// The tree control and the model live in other libraries; here only the list of nodes
// is implemented.
#pragma once

#include "com/data_transfer.h"
#include "com/interfaces.h"

#include "com/dispatch.h"

struct ISATreeControlNode : IDispatch {
    static constexpr IID iid = com::Guid("{E66BB370-81AA-11D3-B289-00A0C9C8464C}");
    virtual HRESULT get_data(IDispatch** pVal) = 0;
    virtual HRESULT put_data(IDispatch* newVal) = 0;
    virtual HRESULT get_AuxData(IDispatch** pVal) = 0;
    virtual HRESULT put_AuxData(IDispatch* newVal) = 0;
    virtual HRESULT get_Name(BSTR* pVal) = 0;
    virtual HRESULT put_Name(BSTR newVal) = 0;
    virtual HRESULT get_HasChildren(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_type(LONG* pVal) = 0;
    virtual HRESULT put_type(LONG newVal) = 0;
    virtual HRESULT get_ControlNodeData(LONG* pVal) = 0;
    virtual HRESULT put_ControlNodeData(LONG newVal) = 0;
    virtual HRESULT get_DisplayType(LONG* pVal) = 0;
    virtual HRESULT put_DisplayType(LONG newVal) = 0;
};

struct ISATreeControlNodes : IDispatch {
    static constexpr IID iid = com::Guid("{D4A158D0-82B0-11D3-B28B-00A0C9C8464C}");
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(LONG index, ISATreeControlNode** pVal) = 0;
    virtual HRESULT put_Item(LONG index, ISATreeControlNode* newVal) = 0;
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;
    virtual HRESULT AddUnique(ISATreeControlNode* newVal) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT Insert(LONG lindex, ISATreeControlNode* pNode) = 0;
    virtual HRESULT FindIndexOf(ISATreeControlNode* pNode, LONG* plIndex) = 0;
    virtual HRESULT get_FocusedNodeIndex(LONG* pVal) = 0;
    virtual HRESULT put_FocusedNodeIndex(LONG newVal) = 0;
};

struct ISATreeControlModel : IUnknown {
    static constexpr IID iid = com::Guid("{064E2B31-811E-11D3-B288-00A0C9C8464C}");
    virtual HRESULT GetChildren(ISATreeControlNode* pParentItem) = 0;
    virtual HRESULT CreateDataObject(ISATreeControlNodes* pNodesToDrag, IDataObject** ppDataObject) = 0;
    virtual HRESULT CanAcceptDrop(IDataObject* pDataObject, DWORD grfKeyState, ISATreeControlNode* pHitNode,
                                  DWORD* pdwEffect) = 0;
    virtual HRESULT AcceptDrop(IDataObject* pDataObject, DWORD grfKeyState, ISATreeControlNode* pHitNode,
                               DWORD* pdwEffect) = 0;
    virtual HRESULT get_ControlData(LONG* pVal) = 0;
    virtual HRESULT put_ControlData(LONG newVal) = 0;
};

// Where a node goes among its siblings, for models that place nodes.
enum QnTreeControlNodeSortOrderEnum : LONG {
    ESATREECTL_FIRST = -1,
    ESATREECTL_LAST = -2,
    ESATREECTL_ROOT = -3,
    ESATREECTL_SORT = -4,
};

namespace treenodes
{
// The collection's own dispatch table.
extern const com::dispatch::InterfaceTable treeControlNodesTable;
// Declarations only, for the tree control and the model: no member has a thunk, and the
// tables must not be handed to com::DispatchImpl.
extern const com::dispatch::InterfaceTable treeControlNodeTable;
extern const com::dispatch::InterfaceTable treeControlModelTable;
} // namespace treenodes
