// GRAVIKAUX's module: its object map, its load and unload, and the four exported entry points.
// Registration writes the type library's keys first and then both classes; unregistration
// removes them in reverse order.
#include "gravikaux_com.h"
#include "molvex_object.h"

#include <com/export.h>
#include <com/library.h>
#include <com/module.h>

namespace
{

// molvexModule is the module object used throughout. ThisModule, the exported functions and the
// registry helpers all reach it through this reference.
com::LastingModule<com::ModuleBase> lastingMolvexModule;
com::ModuleBase& molvexModule = *lastingMolvexModule;

// Invisible at run time, activate when visible, set client site first, inside-out, cannot link
// inside, recompose on resize.
constexpr char16_t kMiscStatus[] = u"132497";

// The values shared by all three registry resources: the type library, dispatch and event
// interface GUIDs, written as strings.
com::Replacements common()
{
    return {{u"TypeLibUUID", com::GuidToString(LIBID_gravikaux32Lib)},
            {u"DispatchIID", com::GuidToString(_Dgravikaux::iid)},
            {u"EventsIID", com::GuidToString(DIID_DgravikauxEvents)}};
}

// Each helper fills the values for one registry resource (101 for the control, 102 for the page,
// 103 for the type library). It writes those entries when registering is true and removes them
// when it is false.
HRESULT updateControl(BOOL registering)
{
    com::Replacements r = common();
    r.insert(r.end(), {{u"ClassUUID", com::GuidToString(CLSID_gravikaux)},
                       {u"ProgID", kGravikauxProgId},
                       {u"TypeName", u"Gravik AUX Control"},
                       {u"MiscStatus", kMiscStatus}});
    return molvexModule.UpdateRegistryFromResource(101, registering != FALSE, r);
}

HRESULT updatePage(BOOL registering)
{
    com::Replacements r = common();
    r.insert(r.end(), {{u"ClassUUID", com::GuidToString(CLSID_MolvexPropPage)},
                       {u"ProgID", kMolvexPropPageProgId},
                       {u"TypeName", u"Gravik AUX Property Page"}});
    return molvexModule.UpdateRegistryFromResource(102, registering != FALSE, r);
}

HRESULT updateTypeLibrary(bool registering)
{
    return molvexModule.UpdateRegistryFromResource(103, registering, common());
}

// One row per class, giving its registry helper and creation function. The row of nulls ends the
// table.
com::ObjectMapRow objectMap[] = {
    {&CLSID_gravikaux, updateControl, com::CachedFactory::Make, CreateMolvexCtrl, nullptr, 0,
     com::NoDescription, com::NoCategories, com::NoObjectMain},
    {&CLSID_MolvexPropPage, updatePage, com::CachedFactory::Make, CreateMolvexPropPage, nullptr, 0,
     com::NoDescription, com::NoCategories, com::NoObjectMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

// The module is initialised by this static object's constructor when the library is loaded, and
// terminated by its destructor. The address of updateControl identifies this library's own module
// handle.
struct Attach {
    Attach()
    {
        molvexModule.Init(objectMap, com::ModuleOfAddress(reinterpret_cast<const void*>(&updateControl)),
                          &LIBID_gravikaux32Lib);
    }
    ~Attach() { molvexModule.Term(); }
} attach;

} // namespace

com::ModuleBase& com::ThisModule()
{
    return molvexModule;
}

COM_EXPORT HRESULT DllCanUnloadNow()
{
    // S_FALSE while any lock is held, so the library stays loaded.
    return molvexModule.GetLockCount() == 0 ? S_OK : S_FALSE;
}

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::Guarded([&] { return molvexModule.GetClassObject(clsid, iid, object); });
}

COM_EXPORT HRESULT DllRegisterServer()
{
    return com::Guarded([] {
        // A failed step stops the sequence and returns its own SELFREG code. The classes are
        // therefore never registered when the type library step has failed.
        if (FAILED(updateTypeLibrary(true)))
            return SELFREG_E_TYPELIB;
        if (FAILED(molvexModule.RegisterServer(false)))
            return SELFREG_E_CLASS;
        return S_OK;
    });
}

COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::Guarded([] {
        // If removing the classes fails, the call returns at once and the type library's keys are
        // left in place.
        if (FAILED(molvexModule.UnregisterServer(false)))
            return SELFREG_E_CLASS;
        if (FAILED(updateTypeLibrary(false)))
            return SELFREG_E_TYPELIB;
        return S_OK;
    });
}
