// grvNttGeo's module: its object map, its load and unload, and the four exported entry points.
#include "grvnttgeo_com.h"
#include "ntt_geo_object.h"

#include <com/export.h>
#include <com/library.h>
#include <com/module.h>

namespace
{

com::LastingModule<com::ModuleBase> lastingNttGeoModule;
com::ModuleBase& nttGeoModule = *lastingNttGeoModule;

HRESULT updateRegistry(BOOL registering)
{
    return nttGeoModule.UpdateRegistryFromResource(101, registering != FALSE,
                                                   {{u"ClassUUID", com::GuidToString(CLSID_grvNttGeo)},
                                                    {u"TypeLibUUID", com::GuidToString(LIBID_grvNttGeoLib)},
                                                    {u"ProgID", kGrvNttGeoProgId}});
}

com::ObjectMapRow objectMap[] = {
    {&CLSID_grvNttGeo, updateRegistry, com::CachedFactory::Make, CreateNttGeo, nullptr, 0, com::NoDescription,
     com::NoCategories, com::NoObjectMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

struct Attach {
    Attach()
    {
        nttGeoModule.Init(objectMap, com::ModuleOfAddress(reinterpret_cast<const void*>(&updateRegistry)),
                          &LIBID_grvNttGeoLib);
        nttGeoModule.SetTypeLibrary(u"1.0", u"grvNttGeo 1.0 Type Library");
    }
    ~Attach() { nttGeoModule.Term(); }
} attach;

} // namespace

com::ModuleBase& com::ThisModule()
{
    return nttGeoModule;
}

COM_EXPORT HRESULT DllCanUnloadNow()
{
    return nttGeoModule.GetLockCount() == 0 ? S_OK : S_FALSE;
}

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::Guarded([&] { return nttGeoModule.GetClassObject(clsid, iid, object); });
}

// A registration that fails says so (E_ACCESSDENIED from a read-only registry, say), rather
// than claiming success.
COM_EXPORT HRESULT DllRegisterServer()
{
    return com::Guarded([] { return nttGeoModule.RegisterServer(true); });
}

// Removes what registration wrote: the ProgID, the class key and the type library's key.
COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::Guarded([] { return nttGeoModule.UnregisterServer(true); });
}
