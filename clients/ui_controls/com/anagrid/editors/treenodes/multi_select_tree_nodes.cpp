/*
 * Keeps the selected nodes as a vector in order plus a map from each node's IUnknown to its
 * position, and removeAt and insertAt change both together so each recorded position matches the
 * vector. Members that touch nodes run inside calling, ask nodes for their identity before
 * changing anything, and check again afterwards that the index and the node at it are unchanged.
 * Every failure goes out through fail.
 */
#include "multi_select_tree_nodes.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/client_calls.h"
#include "com/object_enumerator.h"

#include <new>
#include <utility>

namespace
{
// A failure with the system's text for it as the error information.
HRESULT fail(HRESULT hr, int line)
{
    return ReturnErrorFromResource(1024, hr, 0, SA_SOURCE_FILE, line);
}

// The sign is tested before the cast, so a negative index never wraps to a huge size_t; with a
// count of 3, indexes 3 and -1 are both outside.
bool outside(LONG index, size_t count)
{
    return index < 0 || size_t(index) >= count;
}
} // namespace

// Asking for IUnknown gives one pointer per object, so two interface pointers to the same node
// compare equal as map keys; a null node gives E_POINTER.
HRESULT CSAMultiSelectTreeNodes::identityOf(ISATreeControlNode* node, CComPtr<IUnknown>& identity)
{
    if (!node)
        return fail(E_POINTER, __LINE__);
    if (const HRESULT hr = node->QueryInterface(IUnknown::iid, identity.out()); FAILED(hr))
        return fail(hr, __LINE__);
    return S_OK;
}

LONG CSAMultiSelectTreeNodes::positionOf(IUnknown* identity) const
{
    const auto found = positions_.find(identity);
    return found == positions_.end() ? -1 : found->second;
}

template <class Member> HRESULT CSAMultiSelectTreeNodes::calling(Member&& member)
{
    return com::CallingClients(static_cast<ISATreeControlNodes*>(this), std::forward<Member>(member));
}

// The caller holds the node removed: it is released once the list is whole.
void CSAMultiSelectTreeNodes::removeAt(LONG index, IUnknown* identity)
{
    // The entry at index is erased first, then later positions drop by one: removing 1 from
    // [A,B,C] moves C from 2 to 1.
    positions_.erase(identity);
    nodes_.erase(nodes_.begin() + index);
    for (auto& [held, position] : positions_)
        if (position > index)
            --position;
}

// Positions at or after index move up one: inserting at 1 into [A,B] moves B from 1 to 2, then the
// new node is recorded at 1.
void CSAMultiSelectTreeNodes::insertAt(LONG index, com::SharedRef<ISATreeControlNode> node,
                                       IUnknown* identity)
{
    nodes_.insert(nodes_.begin() + index, std::move(node));
    for (auto& [held, position] : positions_)
        if (position >= index)
            ++position;
    positions_[identity] = index;
}

HRESULT CSAMultiSelectTreeNodes::get_Count(LONG* pVal)
{
    if (!pVal)
        return fail(E_POINTER, __LINE__);
    *pVal = LONG(nodes_.size());
    return S_OK;
}

HRESULT CSAMultiSelectTreeNodes::get_Item(LONG index, ISATreeControlNode** pVal)
{
    if (!pVal)
        return fail(E_POINTER, __LINE__);
    *pVal = nullptr;
    if (outside(index, nodes_.size()))
        return fail(DISP_E_BADINDEX, __LINE__);
    // The node is copied out of nodes_ before its reference is handed to the caller, so the
    // reference does not depend on the list staying put.
    return calling([&] {
        const com::SharedRef<ISATreeControlNode> node = nodes_[size_t(index)];
        *pVal = node.Counted().Detach();
        return S_OK;
    });
}

HRESULT CSAMultiSelectTreeNodes::put_Item(LONG index, ISATreeControlNode* newVal)
{
    if (outside(index, nodes_.size()))
        return fail(DISP_E_BADINDEX, __LINE__);
    return calling([&] {
        CComPtr<IUnknown> identity, replaced;
        if (const HRESULT hr = identityOf(newVal, identity); FAILED(hr))
            return hr;
        com::SharedRef<ISATreeControlNode> added(newVal);
        // identityOf and the copy into added may run the node's code, which can shrink the list,
        // so the index is checked again.
        if (outside(index, nodes_.size()))
            return fail(DISP_E_BADINDEX, __LINE__);
        const com::SharedRef<ISATreeControlNode> old = nodes_[size_t(index)];
        if (const HRESULT hr = identityOf(old, replaced); FAILED(hr))
            return hr;
        // The old node's QueryInterface may have moved it; replacing whatever now sits there would
        // drop the wrong node.
        if (outside(index, nodes_.size()) || nodes_[size_t(index)].get() != old.get())
            return fail(E_FAIL, __LINE__);
        // Putting a node back at its own index is allowed and only rewrites its entry.
        if (const LONG held = positionOf(identity); held >= 0 && held != index)
            return fail(E_INVALIDARG, __LINE__);
        try {
            positions_.erase(replaced.get());
            positions_[identity.get()] = index;
        } catch (const std::bad_alloc&) {
            return fail(E_OUTOFMEMORY, __LINE__);
        }
        // `old` still references the replaced node, so its Release runs only when the lambda
        // returns, after the list is whole.
        nodes_[size_t(index)] = std::move(added);
        return S_OK;
    });
}

HRESULT CSAMultiSelectTreeNodes::get__NewEnum(IUnknown** pVal)
{
    if (!pVal)
        return fail(E_POINTER, __LINE__);
    *pVal = nullptr;
    return calling([&] {
        // Over the list as it is now: a node's AddRef may change it.
        if (const HRESULT hr = com::MakeObjectEnumerator(nodes_, VT_DISPATCH, pVal); FAILED(hr))
            return fail(hr, __LINE__);
        return S_OK;
    });
}

HRESULT CSAMultiSelectTreeNodes::AddUnique(ISATreeControlNode* newVal)
{
    return calling([&] {
        CComPtr<IUnknown> identity;
        if (const HRESULT hr = identityOf(newVal, identity); FAILED(hr))
            return hr;
        if (positionOf(identity) >= 0)
            return S_OK;
        com::SharedRef<ISATreeControlNode> added(newVal);
        // Its AddRef may have added it meanwhile.
        if (positionOf(identity) >= 0)
            return S_OK;
        try {
            // Reserving first means the vector grows before anything is recorded.
            nodes_.reserve(nodes_.size() + 1);
            insertAt(LONG(nodes_.size()), std::move(added), identity);
        } catch (const std::bad_alloc&) {
            return fail(E_OUTOFMEMORY, __LINE__);
        }
        return S_OK;
    });
}

HRESULT CSAMultiSelectTreeNodes::Remove(LONG index)
{
    if (outside(index, nodes_.size()))
        return fail(DISP_E_BADINDEX, __LINE__);
    return calling([&] {
        // The copy keeps the node referenced after removeAt erases it from the list, so its
        // Release waits until the list is consistent.
        const com::SharedRef<ISATreeControlNode> old = nodes_[size_t(index)];
        CComPtr<IUnknown> identity;
        if (const HRESULT hr = identityOf(old, identity); FAILED(hr))
            return hr;
        if (outside(index, nodes_.size()) || nodes_[size_t(index)].get() != old.get())
            return fail(E_FAIL, __LINE__);
        removeAt(index, identity);
        return S_OK;
    });
}

HRESULT CSAMultiSelectTreeNodes::RemoveAll()
{
    return calling([&] {
        // The nodes are moved out and the map emptied first; they are released only when `gone` is
        // destroyed, once the collection is already empty.
        const std::vector<com::SharedRef<ISATreeControlNode>> gone = std::exchange(nodes_, {});
        positions_.clear();
        return S_OK;
    });
}

HRESULT CSAMultiSelectTreeNodes::Insert(LONG lindex, ISATreeControlNode* pNode)
{
    return calling([&] {
        CComPtr<IUnknown> identity;
        if (const HRESULT hr = identityOf(pNode, identity); FAILED(hr))
            return hr;
        com::SharedRef<ISATreeControlNode> keep(pNode);
        const LONG held = positionOf(identity);
        // The index is checked against the list without the node before anything moves, so
        // that a refused move does not lose the node.
        const LONG countWithout = LONG(nodes_.size()) - (held >= 0 ? 1 : 0);
        // Example: moving A in [A,B,C] gives held 0 and countWithout 2, so lindex 0..2 is accepted
        // and 2 yields [B,C,A]; for a node not held, 0..3 is accepted.
        if (lindex < 0 || lindex > countWithout)
            return fail(E_FAIL, __LINE__);
        // The list's own reference to the node moved is let go only once the list is whole
        // again: `keep` is another reference, so erasing the list's would run its Release.
        com::SharedRef<ISATreeControlNode> taken;
        try {
            nodes_.reserve(nodes_.size() + 1);
            if (held >= 0) {
                taken = nodes_[size_t(held)];
                removeAt(held, identity);
            }
            insertAt(lindex, keep, identity);
        } catch (const std::bad_alloc&) {
            return fail(E_OUTOFMEMORY, __LINE__);
        }
        return S_OK;
    });
}

HRESULT CSAMultiSelectTreeNodes::FindIndexOf(ISATreeControlNode* pNode, LONG* plIndex)
{
    if (!plIndex)
        return fail(E_POINTER, __LINE__);
    *plIndex = -1;
    return calling([&] {
        CComPtr<IUnknown> identity;
        if (const HRESULT hr = identityOf(pNode, identity); FAILED(hr))
            return hr;
        *plIndex = positionOf(identity);
        return S_OK;
    });
}

HRESULT CSAMultiSelectTreeNodes::get_FocusedNodeIndex(LONG* pVal)
{
    if (!pVal)
        return fail(E_POINTER, __LINE__);
    *pVal = focusedNodeIndex_;
    return S_OK;
}

HRESULT CSAMultiSelectTreeNodes::put_FocusedNodeIndex(LONG newVal)
{
    // Stored as given; it is neither checked against the count nor moved when nodes are inserted
    // or removed.
    focusedNodeIndex_ = newVal;
    return S_OK;
}
