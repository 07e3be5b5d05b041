// The selected nodes of a multi-selection tree (coclass MultiSelectTreeNodes): an ordered
// list in which each node occurs once, nodes told apart by COM identity, with an index
// from identity to position so that adding and finding need no walk. Every failure is
// returned with the thread's error information set.
//
// Uniqueness holds in every operation: putting a node at one index while it is held at
// another is refused with E_INVALIDARG, and null nodes are refused with E_POINTER.
//
// The nodes are clients' objects, whose QueryInterface, AddRef and Release may change the
// list or drop the collection: they are held as SharedRefs, whose copies run none of their
// code; each member asks the nodes what it needs before it changes the list, lets a node go
// only once the list is whole, and holds the collection for its call (com::CallingClients).
// A node whose code moved the one a member was working on meanwhile fails that member with
// E_FAIL, the list as the node's code left it.
#pragma once

#include "tree_control_contract.h"

#include "com/callout_lock.h"
#include "com/object.h"
#include "com/ptr.h"

#include <map>
#include <vector>

constexpr CLSID CLSID_MultiSelectTreeNodes = com::Guid("{C5790EE2-CE08-440C-A4C3-3AEE38A5651B}");

class CSAMultiSelectTreeNodes
    : public com::ModuleObjectRoot,
      public com::DispatchImpl<ISATreeControlNodes, treenodes::treeControlNodesTable>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSAMultiSelectTreeNodes, ISATreeControlNodes,
                           com::Via<IDispatch, ISATreeControlNodes>>(this, iid);
    }

    HRESULT get_Count(LONG* pVal) override;
    // DISP_E_BADINDEX and null for an index outside the list.
    HRESULT get_Item(LONG index, ISATreeControlNode** pVal) override;
    HRESULT put_Item(LONG index, ISATreeControlNode* newVal) override;
    // A snapshot of the nodes as they are now.
    HRESULT get__NewEnum(IUnknown** pVal) override;
    // S_OK without change when the node is already held.
    HRESULT AddUnique(ISATreeControlNode* newVal) override;
    HRESULT Remove(LONG index) override;
    HRESULT RemoveAll() override;
    // Moves a node that is already held; E_FAIL for an index outside 0..count (the count
    // without the node), and then nothing has changed.
    HRESULT Insert(LONG lindex, ISATreeControlNode* pNode) override;
    // -1 for a node that is not held.
    HRESULT FindIndexOf(ISATreeControlNode* pNode, LONG* plIndex) override;
    HRESULT get_FocusedNodeIndex(LONG* pVal) override;
    HRESULT put_FocusedNodeIndex(LONG newVal) override;

  private:
    // The node's identity (its IUnknown), with a reference, in `identity`.
    static HRESULT identityOf(ISATreeControlNode* node, CComPtr<IUnknown>& identity);
    // The recorded position of an identity, or -1.
    LONG positionOf(IUnknown* identity) const;
    void removeAt(LONG index, IUnknown* identity);
    void insertAt(LONG index, com::SharedRef<ISATreeControlNode> node, IUnknown* identity);
    template <class Member> HRESULT calling(Member&& member);

    std::vector<com::SharedRef<ISATreeControlNode>> nodes_;
    // Identities are compared as addresses only; each is kept alive by its node in `nodes_`.
    std::map<IUnknown*, LONG> positions_;
    LONG focusedNodeIndex_ = 0;
};
