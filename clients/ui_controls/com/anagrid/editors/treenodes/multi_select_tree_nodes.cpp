#include "multi_select_tree_nodes.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/enumerator.h"

#include <new>

namespace
{
// A failure with the system's text for it as the error information.
HRESULT fail(HRESULT hr, int line)
{
    return ReturnErrorFromResource(1024, hr, 0, SA_SOURCE_FILE, line);
}

bool outside(LONG index, size_t count)
{
    return index < 0 || size_t(index) >= count;
}
} // namespace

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

void CSAMultiSelectTreeNodes::removeAt(LONG index, IUnknown* identity)
{
    positions_.erase(identity);
    nodes_.erase(nodes_.begin() + index);
    for (auto& [held, position] : positions_)
        if (position > index)
            --position;
}

void CSAMultiSelectTreeNodes::insertAt(LONG index, ISATreeControlNode* node, IUnknown* identity)
{
    nodes_.insert(nodes_.begin() + index, CComPtr<ISATreeControlNode>(node));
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
    *pVal = nodes_[size_t(index)];
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CSAMultiSelectTreeNodes::put_Item(LONG index, ISATreeControlNode* newVal)
{
    if (outside(index, nodes_.size()))
        return fail(DISP_E_BADINDEX, __LINE__);
    CComPtr<IUnknown> identity, replaced;
    if (const HRESULT hr = identityOf(newVal, identity); FAILED(hr))
        return hr;
    if (const LONG held = positionOf(identity); held >= 0 && held != index)
        return fail(E_INVALIDARG, __LINE__);
    if (const HRESULT hr = identityOf(nodes_[size_t(index)], replaced); FAILED(hr))
        return hr;
    try {
        positions_.erase(replaced.get());
        positions_[identity.get()] = index;
    } catch (const std::bad_alloc&) {
        return fail(E_OUTOFMEMORY, __LINE__);
    }
    nodes_[size_t(index)] = newVal;
    return S_OK;
}

HRESULT CSAMultiSelectTreeNodes::get__NewEnum(IUnknown** pVal)
{
    if (!pVal)
        return fail(E_POINTER, __LINE__);
    *pVal = nullptr;
    using Enumerator = com::Enumerator<IEnumVARIANT, com::CopyVariant>;
    try {
        auto snapshot = std::make_shared<Enumerator::Items>();
        snapshot->items.reserve(nodes_.size());
        for (ISATreeControlNode* node : nodes_) {
            VARIANT item{};
            item.vt = VT_DISPATCH;
            item.pdispVal = node;
            node->AddRef();
            snapshot->items.push_back(item);
        }
        IEnumVARIANT* made = nullptr;
        if (const HRESULT hr = Enumerator::Make(std::move(snapshot), &made); FAILED(hr))
            return fail(hr, __LINE__);
        *pVal = made;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return fail(E_OUTOFMEMORY, __LINE__);
    }
}

HRESULT CSAMultiSelectTreeNodes::AddUnique(ISATreeControlNode* newVal)
{
    CComPtr<IUnknown> identity;
    if (const HRESULT hr = identityOf(newVal, identity); FAILED(hr))
        return hr;
    if (positionOf(identity) >= 0)
        return S_OK;
    try {
        nodes_.reserve(nodes_.size() + 1);
        insertAt(LONG(nodes_.size()), newVal, identity);
    } catch (const std::bad_alloc&) {
        return fail(E_OUTOFMEMORY, __LINE__);
    }
    return S_OK;
}

HRESULT CSAMultiSelectTreeNodes::Remove(LONG index)
{
    if (outside(index, nodes_.size()))
        return fail(DISP_E_BADINDEX, __LINE__);
    CComPtr<IUnknown> identity;
    if (const HRESULT hr = identityOf(nodes_[size_t(index)], identity); FAILED(hr))
        return hr;
    removeAt(index, identity);
    return S_OK;
}

HRESULT CSAMultiSelectTreeNodes::RemoveAll()
{
    nodes_.clear();
    positions_.clear();
    return S_OK;
}

HRESULT CSAMultiSelectTreeNodes::Insert(LONG lindex, ISATreeControlNode* pNode)
{
    CComPtr<IUnknown> identity;
    if (const HRESULT hr = identityOf(pNode, identity); FAILED(hr))
        return hr;
    const LONG held = positionOf(identity);
    // The index is checked against the list without the node before anything moves, so
    // that a refused move does not lose the node.
    const LONG countWithout = LONG(nodes_.size()) - (held >= 0 ? 1 : 0);
    if (lindex < 0 || lindex > countWithout)
        return fail(E_FAIL, __LINE__);
    try {
        CComPtr<ISATreeControlNode> keep(pNode);
        nodes_.reserve(nodes_.size() + 1);
        if (held >= 0)
            removeAt(held, identity);
        insertAt(lindex, pNode, identity);
    } catch (const std::bad_alloc&) {
        return fail(E_OUTOFMEMORY, __LINE__);
    }
    return S_OK;
}

HRESULT CSAMultiSelectTreeNodes::FindIndexOf(ISATreeControlNode* pNode, LONG* plIndex)
{
    if (!plIndex)
        return fail(E_POINTER, __LINE__);
    *plIndex = -1;
    CComPtr<IUnknown> identity;
    if (const HRESULT hr = identityOf(pNode, identity); FAILED(hr))
        return hr;
    *plIndex = positionOf(identity);
    return S_OK;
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
    focusedNodeIndex_ = newVal;
    return S_OK;
}
