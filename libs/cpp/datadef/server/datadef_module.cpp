// The stand-in of the outside data-definition library: "RowsetMetaData", a field list
// that keeps the fields given to it (the metadata face of an in-memory rowset), and the
// property bag of field attributes.
#include "datadef/server/property_bag.h"
#include "datadef/simple_model.h"

#include "com/class_factory.h"
#include "com/export.h"
#include "com/module.h"

namespace
{

// Every export, UpdateRegistry and Attach reach the module through this reference.
com::LastingModule<com::ModuleBase> lastingDataDefModule;
com::ModuleBase& dataDefModule = *lastingDataDefModule;

// Builds a whole simple rowset and hands out its metadata object. The rowset and its rowset
// interface are released on return, so the result lives on its own references. A null out pointer
// gives E_POINTER, and any failure along the way is returned as it came, leaving object null.
HRESULT CreateRowsetMetaData(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Aggregation is refused here, as CreateNotAggregatable does for the bag class.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    CComPtr<IDispatch> rowset;
    if (const HRESULT hr = datadef::CreateSimpleRowset(&rowset); FAILED(hr))
        return hr;
    CComPtr<IQZXRowset> faces;
    if (const HRESULT hr = rowset->QueryInterface(IQZXRowset::iid, faces.out()); FAILED(hr))
        return hr;
    CComPtr<IQZXRowsetMetaData> metaData;
    if (const HRESULT hr = faces->get_MetaData(&metaData); FAILED(hr))
        return hr;
    return metaData->QueryInterface(iid, object);
}

// Each class gets its own instance, which fills the registry resource's ClassUUID and HelpString
// replacements with that class's identifier and help text.
template <const CLSID& Clsid, const char16_t* Help> HRESULT UpdateRegistry(BOOL registering)
{
    return dataDefModule.UpdateRegistryFromResource(
        101, registering != FALSE, {{u"ClassUUID", com::GuidToString(Clsid)}, {u"HelpString", Help}});
}

constexpr char16_t metaDataHelp[] = u"RowsetMetaData";
constexpr char16_t propertyBagHelp[] = u"PropertyBag";

// The all-null last row ends the table.
com::ObjectMapRow objectMap[] = {
    {&CLSID_RowsetMetaData, UpdateRegistry<CLSID_RowsetMetaData, metaDataHelp>, com::CachedFactory::Make,
     CreateRowsetMetaData, nullptr, 0, com::NoDescription, com::NoCategories, com::NoObjectMain},
    {&CLSID_QZXPropertyBag, UpdateRegistry<CLSID_QZXPropertyBag, propertyBagHelp>, com::CachedFactory::Make,
     com::CreateNotAggregatable<datadef::CPropertyBag>, nullptr, 0, com::NoDescription, com::NoCategories,
     com::NoObjectMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

// Starts the module when the library loads and ends it when the library goes.
struct Attach {
    Attach()
    {
        // The address of a function in this library tells Init which loaded binary holds the
        // object map.
        dataDefModule.Init(objectMap,
                           com::ModuleOfAddress(reinterpret_cast<const void*>(&CreateRowsetMetaData)),
                           &LIBID_QuarzelReportsDataDefModelLib);
    }
    ~Attach() { dataDefModule.Term(); }
} attach;

} // namespace

com::ModuleBase& com::ThisModule()
{
    return dataDefModule;
}

COM_EXPORT HRESULT DllCanUnloadNow()
{
    // S_FALSE keeps the library loaded while any module lock is held.
    return dataDefModule.GetLockCount() == 0 ? S_OK : S_FALSE;
}
COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::Guarded([&] { return dataDefModule.GetClassObject(clsid, iid, object); });
}
COM_EXPORT HRESULT DllRegisterServer()
{
    return com::Guarded([] { return dataDefModule.RegisterServer(false); });
}
COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::Guarded([] { return dataDefModule.UnregisterServer(false); });
}
