// The module object and the application object of Vaultpick.
#pragma once

#include "cs/cs_module.h"
#include "ruzo_zedu/lib/res_module.h"

// The module object: after choosing or dropping the satellite it points the support
// library's string loads at the module's resource instance.
class CMfcResComModule : public CResComModule
{
  public:
    void LoadResourceDll() override;
    void UnloadResourceDll() override;
};

extern CMfcResComModule& _Module;

class CVaultpickApp : public CSModule
{
  public:
    CVaultpickApp() = default;
    bool InitInstance() override;
    int ExitInstance() override;
    std::u16string GetResourcePrefix() const override { return u"vaultpick_res_"; }
};
