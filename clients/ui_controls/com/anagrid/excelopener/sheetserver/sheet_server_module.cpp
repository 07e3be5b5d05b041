// The spreadsheet server: an in-process server registered under the spreadsheet program's
// ProgID, so that clients automating a spreadsheet get workbooks written as .xlsx files and
// opened with the desktop's spreadsheet program.
#include "sheet_objects.h"

#include "com/class_factory.h"
#include "com/export.h"
#include "com/module.h"

namespace
{

com::ModuleBase sheetModule;

HRESULT UpdateRegistry(BOOL registering)
{
    return sheetModule.UpdateRegistryFromResource(
        101, registering != FALSE,
        {{u"ClassUUID", com::GuidToString(sheets::CLSID_SheetApplication)},
         {u"HelpString", u"Spreadsheet server"},
         {u"ProgID", u"Excel.Application"}});
}

com::ObjectMapRow objectMap[] = {
    {&sheets::CLSID_SheetApplication, UpdateRegistry, com::CachedFactory::Make, sheets::CreateApplication,
     nullptr, 0, com::NoDescription, com::NoCategories, com::NoObjectMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

// Starts the module when the library loads and ends it when the library goes.
struct Attach {
    Attach()
    {
        sheetModule.Init(objectMap, com::ModuleOfAddress(reinterpret_cast<const void*>(&UpdateRegistry)),
                         nullptr);
    }
    ~Attach() { sheetModule.Term(); }
} attach;

} // namespace

com::ModuleBase& com::ThisModule()
{
    return sheetModule;
}

COM_EXPORT HRESULT DllCanUnloadNow()
{
    return sheetModule.GetLockCount() == 0 ? S_OK : S_FALSE;
}
COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::Guarded([&] { return sheetModule.GetClassObject(clsid, iid, object); });
}
COM_EXPORT HRESULT DllRegisterServer()
{
    return com::Guarded([] { return sheetModule.RegisterServer(false); });
}
COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::Guarded([] { return sheetModule.UnregisterServer(false); });
}
