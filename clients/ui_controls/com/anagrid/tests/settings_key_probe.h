// A client's key for the settings key's tests: it counts its references, calls back from
// inside each of its calls (see call_out_probe.h) and forwards its members to a key.
#pragma once

#include "com/tests/call_out_probe.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"
#include "ruzo_zedu/lib/xml_interfaces.h"
#include "settings_key_members.h"

#include "com/error_info.h"
#include "com/ptr.h"

#include <string>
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
    // When a failure, what every member answers without calling the key it forwards to.
    HRESULT failWith = S_OK;
    // When not empty, the description of the error information every member leaves on the
    // thread, whether it fails or succeeds.
    std::u16string says;
#define FORWARD(member, parameters, arguments)                                                               \
    HRESULT member parameters override                                                                       \
    {                                                                                                        \
        out_();                                                                                              \
        return answer(FAILED(failWith) ? failWith : inner_->member arguments);                               \
    }
    SETTINGS_KEY_MEMBERS(FORWARD)
#undef FORWARD
#define FORWARD(member, parameters, arguments)                                                               \
    HRESULT member parameters override                                                                       \
    {                                                                                                        \
        out_();                                                                                              \
        return answer(FAILED(failWith) ? failWith : persist_->member arguments);                             \
    }
    FORWARD(GetInterfaces, (ULONG * count, IID** ids), (count, ids))
    FORWARD(GetXmlTypeName, (BSTR * name), (name))
    FORWARD(SaveXml, (IUnknown * element, LONG flags, IUnknown* context), (element, flags, context))
    FORWARD(LoadXml, (IUnknown * element, IUnknown* context), (element, context))
    FORWARD(GetXmlVersion, (LONG * version), (version))
#undef FORWARD

  private:
    HRESULT answer(HRESULT hr)
    {
        if (!says.empty())
            com::FailWithDescription(E_FAIL, GUID_NULL, nullptr, says.c_str());
        return hr;
    }

    CComPtr<ISRegistryKey> inner_;
    CComPtr<ISPersistXml> persist_;
};
