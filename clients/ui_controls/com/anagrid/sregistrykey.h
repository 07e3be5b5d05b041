// The settings key as a creatable class of Anagrid (coclass SRegistryKey).
#pragma once

#include "ruzo_zedu/lib/sregistrykeyimpl.h"

#include "com/object.h"

class CSRegistryKey : public com::ModuleObjectRoot, public CSRegistryKeyImpl, public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSRegistryKey, ISRegistryKey, com::Via<IDispatch, ISRegistryKey>, ISupportErrorInfo>(this,
                                                                                                               iid);
    }
    HRESULT CreateNewKey(ISRegistryKey** key) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == ISRegistryKey::iid ? S_OK : S_FALSE; }
};
