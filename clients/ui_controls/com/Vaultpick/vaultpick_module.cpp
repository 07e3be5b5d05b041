// Vaultpick's process attach and detach, and its four exported entry points.
#include "vaultpick_module.h"

#include "object_map.h"

#include "com/export.h"

namespace
{
// The module object is held by a com::LastingModule. _Module refers to what it holds, and
// com::ThisModule returns that same object to the com library.
com::LastingModule<CMfcResComModule> vaultpickModule;
}
CMfcResComModule& _Module = *vaultpickModule;

com::ModuleBase& com::ThisModule()
{
    return _Module;
}

void CMfcResComModule::LoadResourceDll()
{
    CResComModule::LoadResourceDll();
    // Runs after the base has chosen the satellite, so ResourceInstance already names the library
    // that string loads should use.
    framework::SetResourceHandle(ResourceInstance());
}

void CMfcResComModule::UnloadResourceDll()
{
    CResComModule::UnloadResourceDll();
    framework::SetResourceHandle(ResourceInstance());
}

bool CVaultpickApp::InitInstance()
{
    // Finds the module that contains VaultpickObjectMap, so Init receives this library's handle
    // rather than the host's.
    const HINSTANCE instance = com::ModuleOfAddress(reinterpret_cast<const void*>(&VaultpickObjectMap));
    _Module.Init(VaultpickObjectMap(), instance, &LIBID_Vaultpick);
    _Module.SetTypeLibrary(u"10.0", u"Vaultpick");
    // Must follow Init, which settles the resource instance.
    framework::SetResourceHandle(_Module.ResourceInstance());
    SetRegistryKey(u"Quarzel Group");
    SetProfileName(u"Vaultpick");
    // The result becomes `started`, which the register, unregister and class-object exports check.
    return CSModule::InitInstance();
}

int CVaultpickApp::ExitInstance()
{
    // Term runs before the base's ExitInstance, the reverse of InitInstance's order.
    _Module.Term();
    return CSModule::ExitInstance();
}

namespace
{
CVaultpickApp theApp;

// Set at process attach; a library whose start-up failed serves nothing.
bool started = false;

struct ProcessAttach {
    ProcessAttach() { started = theApp.InitInstance(); }
    ~ProcessAttach() { theApp.ExitInstance(); }
} processAttach;
} // namespace

COM_EXPORT HRESULT DllCanUnloadNow()
{
    return com::Guarded(
        [] {
            // Outstanding locks keep the library loaded even when no objects remain. An exception
            // inside Guarded also answers S_FALSE.
            if (_Module.GetLockCount() != 0)
                return S_FALSE;
            return _Module.CanUnloadNow() == 0 ? S_OK : S_FALSE;
        },
        S_FALSE);
}

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!started) {
        // The out pointer is nulled, so a caller that ignores the failure holds no stale value.
        if (object)
            *object = nullptr;
        return E_UNEXPECTED;
    }
    return com::Guarded([&] { return _Module.GetClassObject(clsid, iid, object); });
}

COM_EXPORT HRESULT DllRegisterServer()
{
    if (!started)
        return E_UNEXPECTED;
    return com::Guarded([] { return _Module.RegisterServer(true); });
}

COM_EXPORT HRESULT DllUnregisterServer()
{
    if (!started)
        return E_UNEXPECTED;
    return com::Guarded([] { return _Module.UnregisterServer(true); });
}
