// The swatch control as an in-process server of its own, so that tools (the probe's host
// mode) make it by ProgID like any registered control.
#include "swatch.h"

#include "com/export.h"
#include "com/module.h"

namespace
{

// Library id that Init records for this module, passed together with the object map.
constexpr GUID LIBID_Swatch = com::Guid("6A1D37F0-5B2E-4C1A-9E11-3C5D7B9A0F04");

com::ModuleBase swatchModule;

HRESULT updateRegistry(BOOL registering)
{
    // Fills the registration script in resource 101 with the swatch class id as text, a help
    // string and the ProgID; the registering flag is passed on unchanged to pick between writing
    // and removing the entries.
    return swatchModule.UpdateRegistryFromResource(101, registering,
                                                   {{u"ClassUUID", com::GuidToString(CLSID_Swatch)},
                                                    {u"HelpString", u"Swatch Class"},
                                                    {u"ProgID", u"Tesmocad.Swatch.1"}});
}

// One row for the swatch class, whose cached factory makes objects through CreateSwatch; the row
// of nulls after it ends the map.
com::ObjectMapRow objectMap[] = {
    {&CLSID_Swatch, updateRegistry, com::CachedFactory::Make, CreateSwatch, nullptr, 0, com::NoDescription,
     com::NoCategories, com::NoObjectMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

// Static object that initialises the module as the library loads and terminates it as the library
// unloads; the module is identified by the address of a function that lives in it.
struct Attach {
    Attach()
    {
        swatchModule.Init(objectMap, com::ModuleOfAddress(reinterpret_cast<const void*>(&updateRegistry)),
                          &LIBID_Swatch);
    }
    ~Attach() { swatchModule.Term(); }
} attach;

} // namespace

com::ModuleBase& com::ThisModule()
{
    return swatchModule;
}

COM_EXPORT HRESULT DllCanUnloadNow()
{
    // The library may be unloaded only while the module holds no locks.
    return swatchModule.GetLockCount() == 0 ? S_OK : S_FALSE;
}
COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::Guarded([&] { return swatchModule.GetClassObject(clsid, iid, object); });
}
COM_EXPORT HRESULT DllRegisterServer()
{
    return com::Guarded([] { return swatchModule.RegisterServer(false); });
}
COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::Guarded([] { return swatchModule.UnregisterServer(false); });
}
