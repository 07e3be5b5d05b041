// The property bag that a field makes for its attributes. The value grids never call its
// members, so the stand-in offers none of them.
#pragma once

#include "datadef/cloneable.h"
#include "datadef/qzx_dispatch.h"

namespace datadef
{

// The bag is exported under CLSID_QZXPropertyBag and created through CreateNotAggregatable, so it
// cannot be aggregated; its dispatch members come from DispatchImpl over propertyBagTable.
class CPropertyBag : public com::ModuleObjectRoot, public com::DispatchImpl<IQZXPropertyBag, propertyBagTable>
{
  public:
    // Answers for the bag interface and for IDispatch, the latter reached through the bag
    // interface's own base.
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CPropertyBag, IQZXPropertyBag, com::Via<IDispatch, IQZXPropertyBag>>(this, iid);
    }
    // Every member, the four object members included, returns E_NOTIMPL without writing its out
    // parameters, so callers must not read them after the call.
    HRESULT Clone(VARIANT_BOOL, IDispatch**) override { return E_NOTIMPL; }
    HRESULT CopyTo(IDispatch*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Equals(IDispatch*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_ClassName(BSTR*) override { return E_NOTIMPL; }
    // Count, items, typed values and the string form are absent as well, so a field's attributes
    // cannot be read or written through this class.
    HRESULT get_Count(LONG*) override { return E_NOTIMPL; }
    HRESULT get_Item(LONG, VARIANT*) override { return E_NOTIMPL; }
    HRESULT put_Item(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT Remove(LONG) override { return E_NOTIMPL; }
    HRESULT RemoveAll() override { return E_NOTIMPL; }
    HRESULT EnsureCapacity(LONG) override { return E_NOTIMPL; }
    HRESULT ToString(BSTR*) override { return E_NOTIMPL; }
    HRESULT FromString(BSTR) override { return E_NOTIMPL; }
    HRESULT get_PropertyIDs(VARIANT*) override { return E_NOTIMPL; }
    HRESULT put_BoolValue(LONG, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_BoolValue(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_LongValue(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_LongValue(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_DoubleValue(LONG, double) override { return E_NOTIMPL; }
    HRESULT get_DoubleValue(LONG, double*) override { return E_NOTIMPL; }
    HRESULT put_StringValue(LONG, BSTR) override { return E_NOTIMPL; }
    HRESULT get_StringValue(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT put_ObjectValue(LONG, IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_ObjectValue(LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT Add(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT Contains(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

} // namespace datadef
