// A client's key for the settings key's tests: it counts its references, calls back from
// inside each of its calls (see call_out_probe.h) and forwards its members to a key.
#pragma once

#include "com/tests/call_out_probe.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"
#include "ruzo_zedu/lib/xml_interfaces.h"

#include "com/ptr.h"

#include <utility>

// A client's key: a probe that forwards every member to a key of the registered class, or
// fails them all.
class ProbeKey : public probe::Probe<ISRegistryKey, ISPersistXml>
{
  public:
    ProbeKey(probe::CallOut& out, CComPtr<ISRegistryKey> inner) : Probe(out), inner_(std::move(inner))
    {
        inner_->QueryInterface(ISPersistXml::iid, persist_.out());
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IDispatch::iid && object) {
            out_();
            *object = static_cast<ISRegistryKey*>(this);
            ++refs;
            return S_OK;
        }
        return Probe::QueryInterface(iid, object);
    }
    ISRegistryKey* key() { return this; }
    // When a failure, what every member answers, without error information and without
    // calling the key it forwards to.
    HRESULT failWith = S_OK;
#define FORWARD(member, parameters, arguments)                                                               \
    HRESULT member parameters override                                                                       \
    {                                                                                                        \
        out_();                                                                                              \
        return FAILED(failWith) ? failWith : inner_->member arguments;                                       \
    }
    FORWARD(GetTypeInfoCount, (UINT * n), (n))
    FORWARD(GetTypeInfo, (UINT i, LCID l, ITypeInfo** t), (i, l, t))
    FORWARD(GetIDsOfNames, (REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d), (r, n, c, l, d))
    FORWARD(Invoke, (DISPID m, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e, UINT* a),
            (m, r, l, f, p, v, e, a))
    FORWARD(DeleteRegistry, (), ())
    FORWARD(LoadFromRegistry, (), ())
    FORWARD(SaveToRegistry, (), ())
    FORWARD(SaveToRegistryAsDefault, (), ())
    FORWARD(CopyTo, (ISRegistryKey * d, LONG o), (d, o))
    FORWARD(Clone, (ISRegistryKey * *c), (c))
    FORWARD(get_RootKey, (LONG * r), (r))
    FORWARD(put_RootKey, (LONG r), (r))
    FORWARD(get_CompanyKey, (BSTR * t), (t))
    FORWARD(put_CompanyKey, (BSTR t), (t))
    FORWARD(get_KeyName, (BSTR * t), (t))
    FORWARD(put_KeyName, (BSTR t), (t))
    FORWARD(get_KeyExist, (VARIANT_BOOL * e), (e))
    FORWARD(AddSubKey, (BSTR n, ISRegistryKey** k), (n, k))
    FORWARD(get_SubKey, (BSTR n, ISRegistryKey** k), (n, k))
    FORWARD(put_SubKey, (BSTR n, ISRegistryKey* k), (n, k))
    FORWARD(get_Value, (BSTR n, VARIANT* v), (n, v))
    FORWARD(put_Value, (BSTR n, VARIANT* v), (n, v))
    FORWARD(get_StringValue, (BSTR n, BSTR* v), (n, v))
    FORWARD(put_StringValue, (BSTR n, BSTR v), (n, v))
    FORWARD(get_BoolValue, (BSTR n, VARIANT_BOOL* v), (n, v))
    FORWARD(put_BoolValue, (BSTR n, VARIANT_BOOL v), (n, v))
    FORWARD(get_LongValue, (BSTR n, LONG* v), (n, v))
    FORWARD(put_LongValue, (BSTR n, LONG v), (n, v))
    FORWARD(get_DoubleValue, (BSTR n, double* v), (n, v))
    FORWARD(put_DoubleValue, (BSTR n, double v), (n, v))
    FORWARD(EnumValueName, (IEnumBSTR * *e), (e))
    FORWARD(EnumSubKeyName, (IEnumBSTR * *e), (e))
    FORWARD(LoadFromXML, (BSTR x), (x))
    FORWARD(SaveToXML, (BSTR * x), (x))
    FORWARD(RemoveAll, (), ())
    FORWARD(LoadSubKeys, (), ())
#undef FORWARD
#define FORWARD(member, parameters, arguments)                                                               \
    HRESULT member parameters override                                                                       \
    {                                                                                                        \
        out_();                                                                                              \
        return FAILED(failWith) ? failWith : persist_->member arguments;                                     \
    }
    FORWARD(GetInterfaces, (ULONG * count, IID** ids), (count, ids))
    FORWARD(GetXmlTypeName, (BSTR * name), (name))
    FORWARD(SaveXml, (IUnknown * element, LONG flags, IUnknown* context), (element, flags, context))
    FORWARD(LoadXml, (IUnknown * element, IUnknown* context), (element, context))
    FORWARD(GetXmlVersion, (LONG * version), (version))
#undef FORWARD

  private:
    CComPtr<ISRegistryKey> inner_;
    CComPtr<ISPersistXml> persist_;
};
