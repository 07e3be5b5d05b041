// Anagrid's process attach and detach, and its four exported entry points.
#include "anagrid_module.h"

#include "grid_engine.h"
#include "object_map.h"

#include "com/export.h"

CResComModule _Module;

com::ModuleBase& com::ThisModule() { return _Module; }

namespace
{
// Process attach when the library loads, detach when it goes: the grid engine first in
// and last out. Loading cannot be refused here, and the grid engine never refuses.
struct ProcessAttach {
    ProcessAttach()
    {
        const HINSTANCE instance = com::ModuleOfAddress(reinterpret_cast<const void*>(&InitGridEngine));
        InitGridEngine(instance);
        _Module.Init(AnagridObjectMap(), instance, &LIBID_Anagrid);
        _Module.SetTypeLibrary(u"10.0", u"Anagrid");
    }
    ~ProcessAttach()
    {
        _Module.Term();
        TermGridEngine();
    }
} processAttach;
} // namespace

COM_EXPORT HRESULT DllCanUnloadNow()
{
    return com::Guarded([] { return _Module.CanUnloadNow() == 0 ? S_OK : S_FALSE; }, S_FALSE);
}

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::Guarded([&] { return _Module.GetClassObject(clsid, iid, object); });
}

COM_EXPORT HRESULT DllRegisterServer()
{
    return com::Guarded([] { return _Module.RegisterServer(true); });
}

COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::Guarded([] { return _Module.UnregisterServer(true); });
}
