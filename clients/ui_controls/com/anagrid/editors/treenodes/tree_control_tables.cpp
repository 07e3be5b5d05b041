/*
 * Builds the IDispatch tables for the tree control contract. The collection's table routes each
 * late-bound call to its ISATreeControlNodes method, while the node and model tables only describe
 * their members. Most entries use ThunkOf. The four members that take a node have hand-written
 * thunks that first turn the VARIANT into an ISATreeControlNode with nodeArgument, so a wrong
 * object fails with DISP_E_TYPEMISMATCH before the method runs. Each thunk reads its arguments
 * from a by position, in the order of that member's parameter list.
 */
#include "tree_control_contract.h"

#include "com/dispatch_shapes.h"
#include "com/ptr.h"

using namespace com::dispatch;

namespace treenodes
{
namespace
{
// A node argument arrives as a dispatch or unknown pointer; anything that is not a node
// is a type mismatch, a null pointer reaches the method as null.
HRESULT nodeArgument(const VARIANT& v, CComPtr<ISATreeControlNode>& node)
{
    // VT_DISPATCH and VT_UNKNOWN share the same pointer in the VARIANT's union, so the punkVal
    // test below covers both kinds.
    if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN)
        return DISP_E_TYPEMISMATCH;
    // A null pointer skips the query and leaves node null. A non-null object that lacks the node
    // interface is refused rather than passed on as a plain dispatch.
    if (v.punkVal && FAILED(v.punkVal->QueryInterface(ISATreeControlNode::iid, node.out())))
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}
HRESULT putItemThunk(void* self, VARIANT* a)
{
    // a[0] is the index and a[1] the node, as itemPut lists them; node holds its own reference
    // only until the thunk returns.
    CComPtr<ISATreeControlNode> node;
    if (const HRESULT hr = nodeArgument(a[1], node); FAILED(hr))
        return hr;
    return static_cast<ISATreeControlNodes*>(self)->put_Item(a[0].lVal, node);
}
HRESULT addUniqueThunk(void* self, VARIANT* a)
{
    CComPtr<ISATreeControlNode> node;
    if (const HRESULT hr = nodeArgument(a[0], node); FAILED(hr))
        return hr;
    return static_cast<ISATreeControlNodes*>(self)->AddUnique(node);
}
HRESULT insertThunk(void* self, VARIANT* a)
{
    CComPtr<ISATreeControlNode> node;
    if (const HRESULT hr = nodeArgument(a[1], node); FAILED(hr))
        return hr;
    return static_cast<ISATreeControlNodes*>(self)->Insert(a[0].lVal, node);
}
HRESULT findIndexOfThunk(void* self, VARIANT* a)
{
    CComPtr<ISATreeControlNode> node;
    if (const HRESULT hr = nodeArgument(a[0], node); FAILED(hr))
        return hr;
    // The found index goes back through a[1].byref, the VT_I4 retval slot of findIndexOfParams.
    return static_cast<ISATreeControlNodes*>(self)->FindIndexOf(node, static_cast<LONG*>(a[1].byref));
}

constexpr Param itemGet[] = {{u"index", VT_I4, In}, {u"pVal", VT_DISPATCH, Out | Retval}};
constexpr Param itemPut[] = {{u"index", VT_I4, In}, {u"newVal", VT_DISPATCH, In}};
constexpr Param removeParams[] = {{u"index", VT_I4, In}};
constexpr Param insertParams[] = {{u"lindex", VT_I4, In}, {u"pNode", VT_DISPATCH, In}};
constexpr Param findIndexOfParams[] = {{u"pNode", VT_DISPATCH, In}, {u"plIndex", VT_I4, Out | Retval}};

// A property's get and put entries share one dispatch id. Item takes 0, the default member, and
// _NewEnum takes -4, the standard enumerator id, so indexed access and For Each on the collection
// reach them.
constexpr Member nodesMembers[] = {
    {u"Count", 1, PropGet, shapes::get<VT_I4>, ThunkOf<&ISATreeControlNodes::get_Count>},
    {u"Item", 0, PropGet, itemGet, ThunkOf<&ISATreeControlNodes::get_Item>},
    {u"Item", 0, PropPut, itemPut, putItemThunk},
    {u"_NewEnum", -4, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&ISATreeControlNodes::get__NewEnum>},
    {u"AddUnique", 4, Method, shapes::put<VT_DISPATCH>, addUniqueThunk},
    {u"Remove", 5, Method, removeParams, ThunkOf<&ISATreeControlNodes::Remove>},
    {u"RemoveAll", 6, Method, shapes::none, ThunkOf<&ISATreeControlNodes::RemoveAll>},
    {u"Insert", 7, Method, insertParams, insertThunk},
    {u"FindIndexOf", 8, Method, findIndexOfParams, findIndexOfThunk},
    {u"FocusedNodeIndex", 9, PropGet, shapes::get<VT_I4>,
     ThunkOf<&ISATreeControlNodes::get_FocusedNodeIndex>},
    {u"FocusedNodeIndex", 9, PropPut, shapes::put<VT_I4>,
     ThunkOf<&ISATreeControlNodes::put_FocusedNodeIndex>},
};

// Every entry has a null thunk, so this table names and types the node's members but calls none of
// them.
constexpr Member nodeMembers[] = {
    {u"data", 1, PropGet, shapes::get<VT_DISPATCH>, nullptr},
    {u"data", 1, PropPut, shapes::put<VT_DISPATCH>, nullptr},
    {u"AuxData", 8, PropGet, shapes::get<VT_DISPATCH>, nullptr},
    {u"AuxData", 8, PropPut, shapes::put<VT_DISPATCH>, nullptr},
    {u"Name", 2, PropGet, shapes::get<VT_BSTR>, nullptr},
    {u"Name", 2, PropPut, shapes::put<VT_BSTR>, nullptr},
    {u"HasChildren", 3, PropGet, shapes::get<VT_BOOL>, nullptr},
    {u"type", 4, PropGet, shapes::get<VT_I4>, nullptr},
    {u"type", 4, PropPut, shapes::put<VT_I4>, nullptr},
    {u"ControlNodeData", 5, PropGet, shapes::get<VT_I4>, nullptr},
    {u"ControlNodeData", 5, PropPut, shapes::put<VT_I4>, nullptr},
    {u"DisplayType", 7, PropGet, shapes::get<VT_I4>, nullptr},
    {u"DisplayType", 7, PropPut, shapes::put<VT_I4>, nullptr},
};

constexpr Param getChildrenParams[] = {{u"pParentItem", VT_DISPATCH, In}};
constexpr Param createDataObjectParams[] = {{u"pNodesToDrag", VT_DISPATCH, In},
                                            {u"ppDataObject", VT_UNKNOWN, Out | Retval}};
// CanAcceptDrop and AcceptDrop share one parameter list. pdwEffect is In | Out, so the model can
// change the effect it is given.
constexpr Param dropParams[] = {{u"pDataObject", VT_UNKNOWN, In},
                                {u"grfKeyState", VT_UI4, In},
                                {u"pHitNode", VT_DISPATCH, In},
                                {u"pdwEffect", VT_UI4, In | Out}};

constexpr Member modelMembers[] = {
    {u"GetChildren", 2, Method, getChildrenParams, nullptr},
    {u"CreateDataObject", 4, Method, createDataObjectParams, nullptr},
    {u"CanAcceptDrop", 8, Method, dropParams, nullptr},
    {u"AcceptDrop", 9, Method, dropParams, nullptr},
    {u"ControlData", 7, PropGet, shapes::get<VT_I4>, nullptr},
    {u"ControlData", 7, PropPut, shapes::put<VT_I4>, nullptr},
};
} // namespace

// These definitions give storage to the extern declarations in tree_control_contract.h, each tying
// an interface's iid and name to its member list.
const InterfaceTable treeControlNodesTable{ISATreeControlNodes::iid, u"ISATreeControlNodes", nodesMembers};
const InterfaceTable treeControlNodeTable{ISATreeControlNode::iid, u"ISATreeControlNode", nodeMembers};
const InterfaceTable treeControlModelTable{ISATreeControlModel::iid, u"ISATreeControlModel", modelMembers};
} // namespace treenodes
