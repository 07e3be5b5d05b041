// The repository server: the session manager clients log on with, the byte array they
// hand file contents over in and the browser control, under one class id per generation.
#include "browser/repository_browser.h"
#include "repository/byte_array.h"
#include "repository/session.h"

#include "com/class_factory.h"
#include "com/export.h"
#include "com/module.h"
#include "ruzo_zedu/lib/res_module.h"

namespace
{

// Every other line in this file reaches the module through the repositoryModule reference bound
// just below, never through lastingRepositoryModule directly.
com::LastingModule<com::ModuleBase> lastingRepositoryModule;
com::ModuleBase& repositoryModule = *lastingRepositoryModule;

// One registry updater serves every class in the map. Each row instantiates it with its own class
// id, description and ProgID, and the same resource (101) is filled with those three values.
// registering != FALSE turns the BOOL into a strict bool, so any nonzero value counts as
// registering.
template <const CLSID& Clsid, const char16_t* Description, const char16_t* ProgId>
HRESULT UpdateRegistry(BOOL registering)
{
    return repositoryModule.UpdateRegistryFromResource(
        101, registering != FALSE,
        {{u"ClassUUID", com::GuidToString(Clsid)}, {u"HelpString", Description}, {u"ProgID", ProgId}});
}

// These are named arrays with static storage rather than literals because a string literal cannot
// be a template argument, and UpdateRegistry takes the description and ProgID as template
// arguments.
constexpr char16_t sessionManagerDescription[] = u"Repository session manager";
constexpr char16_t sessionManagerProgId[] = u"Tesmocad.RepositorySessionManager.1";
constexpr char16_t browser1000Description[] = u"Repository browser (1000)";
constexpr char16_t browser1000ProgId[] = u"Tesmocad.RepositoryBrowser.1000";
constexpr char16_t browser900Description[] = u"Repository browser (900)";
constexpr char16_t browser900ProgId[] = u"Tesmocad.RepositoryBrowser.900";
constexpr char16_t browser800Description[] = u"Repository browser (800)";
constexpr char16_t browser800ProgId[] = u"Tesmocad.RepositoryBrowser.800";
constexpr char16_t byteArrayDescription[] = u"Repository byte array";
constexpr char16_t byteArrayProgId[] = u"Tesmocad.RepositoryByteArray.1";

// The map has one row per class id. The three browser rows differ only in the ControlClass that
// CRepositoryBrowserOf is bound to, so each id creates the same implementation with its own class
// description. The all-null last row ends the map.
com::ObjectMapRow objectMap[] = {
    {&CLSID_SessionManager,
     UpdateRegistry<CLSID_SessionManager, sessionManagerDescription, sessionManagerProgId>,
     com::CachedFactory::Make, com::CreateNotAggregatable<repository::CSessionManager>, nullptr, 0,
     com::NoDescription, com::NoCategories, com::NoObjectMain},
    {&CLSID_ByteArray, UpdateRegistry<CLSID_ByteArray, byteArrayDescription, byteArrayProgId>,
     com::CachedFactory::Make, com::CreateNotAggregatable<repository::CByteArray>, nullptr, 0,
     com::NoDescription, com::NoCategories, com::NoObjectMain},
    {&CLSID_RepositoryBrowser1000,
     UpdateRegistry<CLSID_RepositoryBrowser1000, browser1000Description, browser1000ProgId>,
     com::CachedFactory::Make,
     com::CreateNotAggregatable<
         repository::browser::CRepositoryBrowserOf<repository::browser::browser1000Class>>,
     nullptr, 0, com::NoDescription, com::NoCategories, com::NoObjectMain},
    {&CLSID_RepositoryBrowser900,
     UpdateRegistry<CLSID_RepositoryBrowser900, browser900Description, browser900ProgId>,
     com::CachedFactory::Make,
     com::CreateNotAggregatable<
         repository::browser::CRepositoryBrowserOf<repository::browser::browser900Class>>,
     nullptr, 0, com::NoDescription, com::NoCategories, com::NoObjectMain},
    {&CLSID_RepositoryBrowser800,
     UpdateRegistry<CLSID_RepositoryBrowser800, browser800Description, browser800ProgId>,
     com::CachedFactory::Make,
     com::CreateNotAggregatable<
         repository::browser::CRepositoryBrowserOf<repository::browser::browser800Class>>,
     nullptr, 0, com::NoDescription, com::NoCategories, com::NoObjectMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

// Starts the module when the library loads and ends it when the library goes.
struct Attach {
    Attach()
    {
        // The handle is looked up from the address of objectMap, which lives in this library, so
        // the module and the resources get this library's handle rather than the host process's.
        const HINSTANCE instance = com::ModuleOfAddress(reinterpret_cast<const void*>(&objectMap));
        repositoryModule.Init(objectMap, instance, nullptr);
        // Texts come from the satellite of the user's language beside the module, if any.
        _res_util::ResourceManager().Init(instance, nullptr);
    }
    // Runs as static destructors run when the library goes, so Term comes after the last use
    // through the exported functions.
    ~Attach() { repositoryModule.Term(); }
} attach;

} // namespace

// Defined here so shared com code that asks for ThisModule gets this library's module.
com::ModuleBase& com::ThisModule()
{
    return repositoryModule;
}

COM_EXPORT HRESULT DllCanUnloadNow()
{
    // S_FALSE while any lock is held keeps the library loaded; only a zero count lets the caller
    // unload it.
    return repositoryModule.GetLockCount() == 0 ? S_OK : S_FALSE;
}
COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    // The class id is looked up among the rows that Init received from objectMap.
    return com::Guarded([&] { return repositoryModule.GetClassObject(clsid, iid, object); });
}
COM_EXPORT HRESULT DllRegisterServer()
{
    // Registration goes through the module, which holds each row's UpdateRegistry from Init.
    return com::Guarded([] { return repositoryModule.RegisterServer(false); });
}
COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::Guarded([] { return repositoryModule.UnregisterServer(false); });
}
