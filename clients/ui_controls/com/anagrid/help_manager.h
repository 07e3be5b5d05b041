// The help manager (coclass CAHelpManager, one per process): components register which
// help topic belongs to which of their dialogs, and ask it to show the help of a dialog.
// It reads its settings from a settings key once and drives the help engine.
#pragma once

#include "help_engine.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"

#include "com/callout_lock.h"
#include "com/object.h"
#include "com/ptr.h"

#include <map>

struct HelpEntry {
    LONG m_nIDD; // dialog
    LONG m_nHID; // help topic
};

struct ISAHelpManager : IUnknown {
    static constexpr IID iid = com::Guid("{17E92A93-3BF3-11D4-9E0B-00902741EE80}");
    // S_FALSE when the component is already registered (nothing changes).
    virtual HRESULT AddComponent(const GUID* component, LONG count, const HelpEntry* entries) = 0;
    virtual HRESULT ShowHelp(LONG parentWindow, const GUID* component, LONG dialog) = 0;
    // The first Init reads the settings and creates the engine; E_POINTER for no key.
    virtual HRESULT Init(ISRegistryKey* settings) = 0;
    // Balances one Init; the last releases the engine.
    virtual HRESULT Free() = 0;
};

class CSAHelpManager : public com::ModuleObjectRoot, public ISAHelpManager, public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSAHelpManager, ISAHelpManager, ISupportErrorInfo>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISAHelpManager::iid ? S_OK : S_FALSE;
    }

    HRESULT AddComponent(const GUID* component, LONG count, const HelpEntry* entries) override;
    HRESULT ShowHelp(LONG parentWindow, const GUID* component, LONG dialog) override;
    HRESULT Init(ISRegistryKey* settings) override;
    HRESULT Free() override;

  private:
    struct GuidLess {
        bool operator()(const GUID& a, const GUID& b) const;
    };
    // The engine may be a client's (a class registered in its place): it is held as a
    // SharedRef, copied under the lock and called, AddRef'd and released after it.
    com::CalloutMutex lock_;
    com::SharedRef<IHelpEngine> engine_;
    std::map<GUID, std::map<LONG, LONG>, GuidLess> components_;
    LONG initCount_ = 0;
};
