// The settings key as a creatable class of Anagrid (coclass SRegistryKey).
#pragma once

#include "ruzo_zedu/lib/sregistrykeyimpl.h"

#include "com/object.h"

inline constexpr CLSID CLSID_SRegistryKey = com::Guid("{B5CD6366-C7E6-4625-A596-E6D795CCEE1D}");

class CSRegistryKey : public com::ModuleObjectRoot, public CSRegistryKeyImpl, public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSRegistryKey, ISRegistryKey, com::Via<IDispatch, ISRegistryKey>, ISPersistXml,
                           ISupportErrorInfo>(this, iid);
    }
    HRESULT CreateNewKey(ISRegistryKey** key) override;
    // The ProgID's first two parts, read from the registry once it is registered.
    std::u16string XmlTypeName() override;
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISRegistryKey::iid || iid == ISPersistXml::iid ? S_OK : S_FALSE;
    }
};
