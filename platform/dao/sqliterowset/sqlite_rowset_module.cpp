// The server of the SQLite rowset: one class, registered under "Tesmocad.SQLiteRowset.1".
#include "sqlite_rowset.h"

#include "com/class_factory.h"
#include "com/export.h"
#include "com/module.h"

namespace
{

// The module object is kept in a LastingModule and reached only through the rowsetModule
// reference, which ThisModule and every exported function use.
com::LastingModule<com::ModuleBase> lastingRowsetModule;
com::ModuleBase& rowsetModule = *lastingRowsetModule;

// Registers or unregisters the one class, filling the registration resource's ClassUUID,
// HelpString and ProgID replacements from the class id and the fixed names.
HRESULT UpdateRegistry(BOOL registering)
{
    return rowsetModule.UpdateRegistryFromResource(101, registering != FALSE,
                                                   {{u"ClassUUID", com::GuidToString(CLSID_SQLiteRowset)},
                                                    {u"HelpString", u"SQLite rowset"},
                                                    {u"ProgID", u"Tesmocad.SQLiteRowset.1"}});
}

// One row for CSQLiteRowset, made through a cached class factory and refusing aggregation; the
// all-null row ends the map.
com::ObjectMapRow objectMap[] = {
    {&CLSID_SQLiteRowset, UpdateRegistry, com::CachedFactory::Make, com::CreateNotAggregatable<CSQLiteRowset>,
     nullptr, 0, com::NoDescription, com::NoCategories, com::NoObjectMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

// Starts the module when the library loads and ends it when the library goes.
struct Attach {
    Attach()
    {
        // The module handle is found from the address of a function in this library, so it names
        // this library and not the process that loaded it.
        rowsetModule.Init(objectMap, com::ModuleOfAddress(reinterpret_cast<const void*>(&UpdateRegistry)),
                          nullptr);
    }
    ~Attach() { rowsetModule.Term(); }
} attach;

} // namespace

com::ModuleBase& com::ThisModule()
{
    return rowsetModule;
}

COM_EXPORT HRESULT DllCanUnloadNow()
{
    // The library may go only while the module holds no locks.
    return rowsetModule.GetLockCount() == 0 ? S_OK : S_FALSE;
}
COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::Guarded([&] { return rowsetModule.GetClassObject(clsid, iid, object); });
}
COM_EXPORT HRESULT DllRegisterServer()
{
    return com::Guarded([] { return rowsetModule.RegisterServer(false); });
}
COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::Guarded([] { return rowsetModule.UnregisterServer(false); });
}
