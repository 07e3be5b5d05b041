/*
 * Builds the module's class table: each creatable class gets a registration record, a registry
 * updater made from that record and its class id, and a row pairing the updater with a factory
 * maker and a creator. Registration fills placeholders of the class's registry script from the
 * record and hands them to the module. The table ends with an all-null row, and VaultpickObjectMap
 * hands the table itself to the module.
 */
#include "object_map.h"

#include "enterprise/senterpriselogoncontrol.h"
#include "enterprise/senterpriselogondialog.h"
#include "enterprise/senterprisepageinfo.h"
#include "senterprisedownloadutil.h"
#include "vaultpick_child_control.h"
#include "vaultpick_control.h"
#include "vaultpick_module.h"
#include "webdav_download_util.h"

#include "ruzo_zedu/lib/class_not_available.h"

namespace
{
constexpr UINT IDS_CLASS_NOT_AVAILABLE = 2001;

// How a class registers: its script, ProgIDs, description and, for controls, the toolbox
// bitmap and the misc-status of aspect 1.
struct Registration {
    UINT script;
    const char16_t* name;
    const char16_t* helpString;
    const char16_t* toolboxBitmap;
    const char16_t* miscStatus;
};

// Instantiated once per class with that class's record and id, so each row's updater takes only
// the registering flag. An empty string from either id conversion is reported as out of memory
// before any script runs.
template <const Registration& R, const CLSID& Clsid> HRESULT UpdateRegistry(BOOL registering)
{
    const std::u16string classId = com::GuidToString(Clsid);
    const std::u16string libraryId = com::GuidToString(LIBID_Vaultpick);
    if (classId.empty() || libraryId.empty())
        return E_OUTOFMEMORY;
    // Both ProgIDs are built from the record's name: the versioned one puts a versioned prefix
    // before it and ".1" after it, the version-independent one only the plain prefix. The type
    // library version is fixed at 10.0 for every class.
    com::Replacements replacements = {{u"ClassUUID", classId},
                                      {u"HelpString", R.helpString},
                                      {u"TypeLibVersion", u"10.0"},
                                      {u"TypeLibUUID", libraryId},
                                      {u"ProgID", u"QuarzelReports10." + std::u16string(R.name) + u".1"},
                                      {u"viProgID", u"QuarzelReports." + std::u16string(R.name)}};
    // A record with a toolbox bitmap also supplies the misc status, which is added only alongside
    // the bitmap; of the records here, Vaultpick and EnterpriseLogonControl take this path.
    if (R.toolboxBitmap) {
        replacements.push_back({u"ToolboxBitmap", R.toolboxBitmap});
        replacements.push_back({u"MiscStatus", R.miscStatus});
    }
    // The flag becomes a bool, so any non-zero BOOL counts as registering and only FALSE as
    // unregistering.
    return _Module.UpdateRegistryFromResource(R.script, registering != FALSE, replacements);
}

// Defines the name text, the class id and the registration record of one class; u## #name pastes
// the u prefix onto the stringized name, so EnterpriseDownloadUtil yields
// u"EnterpriseDownloadUtil".
#define VAULTPICK_CLASS(name, clsid, script, helpString, bitmap, misc)                                       \
    constexpr char16_t name##Name[] = u## #name;                                                             \
    constexpr CLSID CLSID_##name = com::Guid(clsid);                                                         \
    constexpr Registration name##Registration = {script, name##Name, helpString, bitmap, misc};

VAULTPICK_CLASS(EnterpriseDownloadUtil, "{D446BE98-9D92-48CB-877D-E11CE52B2AC7}", 107,
                u"EnterpriseDownloadUtil Class 10.0", nullptr, nullptr)
// Classes whose class identifiers their own headers declare.
constexpr char16_t VaultpickName[] = u"Vaultpick";
// The first number of each record is its registry script resource; the bitmap and misc-status
// texts are put into the script as they stand.
constexpr Registration VaultpickRegistration = {104, VaultpickName, u"Vaultpick Class 10.0", u"212",
                                                u"132497"};
constexpr char16_t VaultpickChildControlName[] = u"VaultpickChildControl";
constexpr Registration VaultpickChildControlRegistration = {
    105, VaultpickChildControlName, u"Quarzel Vaultpick Child Control 10.0", nullptr, nullptr};
constexpr char16_t WebDavDownloadUtilName[] = u"WebDavDownloadUtil";
constexpr Registration WebDavDownloadUtilRegistration = {106, WebDavDownloadUtilName,
                                                         u"WebDavDownloadUtil Class 10.0", nullptr, nullptr};
constexpr char16_t EnterpriseLogonControlName[] = u"EnterpriseLogonControl";
constexpr Registration EnterpriseLogonControlRegistration = {
    110, EnterpriseLogonControlName, u"EnterpriseLogonControl Class 10.0", u"109", u"131473"};
constexpr char16_t EnterprisePageInfoName[] = u"EnterprisePageInfo";
constexpr Registration EnterprisePageInfoRegistration = {108, EnterprisePageInfoName,
                                                         u"EnterprisePageInfo Class 10.0", nullptr, nullptr};
constexpr char16_t EnterpriseLogonDialogName[] = u"EnterpriseLogonDialog";
constexpr Registration EnterpriseLogonDialogRegistration = {
    113, EnterpriseLogonDialogName, u"Quarzel Enterprise Logon Dialog 10.0", nullptr, nullptr};

// A row of a class still to come.
#define VAULTPICK_ROW(name)                                                                                  \
    {                                                                                                        \
        &CLSID_##name, UpdateRegistry<name##Registration, CLSID_##name>, com::CachedFactory::Make,           \
            ClassNotAvailable<name##Name, IDS_CLASS_NOT_AVAILABLE, true>, nullptr, 0, com::NoDescription,    \
            com::NoCategories, com::NoObjectMain                                                             \
    }

// Each row gives the class id, its registry updater, the factory maker and the creator. Every row
// uses the cached factory, only the logon control is created through CreateNotAggregatable instead
// of Create, and the remaining fields hold the same null, zero and No defaults in every row. The
// last row is all null and marks the end.
com::ObjectMapRow objectMap[] = {
    {&CLSID_Vaultpick, UpdateRegistry<VaultpickRegistration, CLSID_Vaultpick>, com::CachedFactory::Make,
     com::Create<CSSVaultpick>, nullptr, 0, com::NoDescription, com::NoCategories, com::NoObjectMain},
    {&CLSID_VaultpickChildControl,
     UpdateRegistry<VaultpickChildControlRegistration, CLSID_VaultpickChildControl>, com::CachedFactory::Make,
     com::Create<CVaultpickChildControl>, nullptr, 0, com::NoDescription, com::NoCategories,
     com::NoObjectMain},
    {&CLSID_EnterpriseDownloadUtil,
     UpdateRegistry<EnterpriseDownloadUtilRegistration, CLSID_EnterpriseDownloadUtil>,
     com::CachedFactory::Make, com::Create<CSEnterpriseDownloadUtil>, nullptr, 0, com::NoDescription,
     com::NoCategories, com::NoObjectMain},
    {&CLSID_EnterpriseLogonControl,
     UpdateRegistry<EnterpriseLogonControlRegistration, CLSID_EnterpriseLogonControl>,
     com::CachedFactory::Make, com::CreateNotAggregatable<CSEnterpriseLogonControl>, nullptr, 0,
     com::NoDescription, com::NoCategories, com::NoObjectMain},
    {&CLSID_EnterpriseLogonDialog,
     UpdateRegistry<EnterpriseLogonDialogRegistration, CLSID_EnterpriseLogonDialog>, com::CachedFactory::Make,
     com::Create<CSEnterpriseLogonDialog>, nullptr, 0, com::NoDescription, com::NoCategories,
     com::NoObjectMain},
    {&CLSID_EnterprisePageInfo, UpdateRegistry<EnterprisePageInfoRegistration, CLSID_EnterprisePageInfo>,
     com::CachedFactory::Make, com::Create<CSEnterprisePageInfo>, nullptr, 0, com::NoDescription,
     com::NoCategories, com::NoObjectMain},
    {&CLSID_WebDavDownloadUtil, UpdateRegistry<WebDavDownloadUtilRegistration, CLSID_WebDavDownloadUtil>,
     com::CachedFactory::Make, com::Create<CSDAVUtil>, nullptr, 0, com::NoDescription, com::NoCategories,
     com::NoObjectMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

} // namespace

// Returns the first row of the static table, which lives for the whole program; callers walk it up
// to the row whose class id is null.
com::ObjectMapRow* VaultpickObjectMap()
{
    return objectMap;
}
