// Anagrid's process attach and detach, and its four exported entry points.
#include "anagrid_module.h"

#include "grid_engine.h"
#include "object_map.h"

#include "resource_ids.h"

#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/sabstr.h"

#include "com/export.h"

namespace
{
com::LastingModule<CResComModule> anagridModule;
}
CResComModule& _Module = *anagridModule;

com::ModuleBase& com::ThisModule()
{
    return _Module;
}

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

// A class this library does not make: the caller learns which one, in the user's language.
HRESULT ClassNotInLibrary(REFCLSID clsid)
{
    SA_GUARD_BEGIN
    const std::u16string name = com::GuidToString(clsid);
    const SABStrShared text = SABStrFormat(SABStr::LoadString(1024, IDS_CLASS_NOT_AVAILABLE).get())
                                  .AddArgument(name.c_str())
                                  .Format();
    return ReturnError(1024, CLASS_E_CLASSNOTAVAILABLE, text.get(), SA_SOURCE_FILE, __LINE__, nullptr);
    SA_GUARD_END
}
} // namespace

COM_EXPORT HRESULT DllCanUnloadNow()
{
    return com::Guarded([] { return _Module.CanUnloadNow() == 0 ? S_OK : S_FALSE; }, S_FALSE);
}

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::Guarded([&] {
        const HRESULT hr = _Module.GetClassObject(clsid, iid, object);
        return hr == CLASS_E_CLASSNOTAVAILABLE ? ClassNotInLibrary(clsid) : hr;
    });
}

COM_EXPORT HRESULT DllRegisterServer()
{
    return com::Guarded([] { return _Module.RegisterServer(true); });
}

COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::Guarded([] { return _Module.UnregisterServer(true); });
}
