// Vaultpick's module shell: registration of its seven classes and its type library,
// creation through the object map, the unload check and the Italian satellite.
#include "com/tests/module_copy.h"
#include "com/tests/run_command.h"
#include "download_util_interfaces.h"

#include "com/error_info.h"
#include "com/library.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "com/runtime.h"
#include "com/utf.h"

#include <filesystem>

namespace
{
namespace fs = std::filesystem;
using com::registry::KeyExists;
using com::registry::ReadString;

// One row per registered class, holding what the registration test expects under its CLSID key;
// toolboxBitmap also decides whether the Control, Insertable, ToolboxBitmap32 and MiscStatus keys
// must exist, and miscStatus is checked only when toolboxBitmap is set.
struct ClassRow {
    const char16_t* name;
    const char16_t* clsid;
    const char16_t* description;
    const char16_t* toolboxBitmap; // controls only
    const char16_t* miscStatus;
    // Only rows with built false are tried by the not-available test, which expects their creation
    // to fail.
    bool built = false; // creatable in this build
};
const ClassRow classes[] = {
    {u"Vaultpick", u"{013237A9-FC69-43B5-80DA-8DEC69D867B0}", u"Vaultpick Class 10.0", u"212", u"132497",
     true},
    {u"VaultpickChildControl", u"{7C0E5A05-0C7E-485C-9C59-EBD5B13788E0}",
     u"Quarzel Vaultpick Child Control 10.0", nullptr, nullptr, true},
    {u"EnterpriseDownloadUtil", u"{D446BE98-9D92-48CB-877D-E11CE52B2AC7}",
     u"EnterpriseDownloadUtil Class 10.0", nullptr, nullptr, true},
    {u"EnterpriseLogonControl", u"{36FEFB14-BEC8-4135-987A-85AFB62ACCFA}",
     u"EnterpriseLogonControl Class 10.0", u"109", u"131473", true},
    {u"EnterpriseLogonDialog", u"{3FF9D427-2052-419D-A4B9-237EFDB8D57F}",
     u"Quarzel Enterprise Logon Dialog 10.0", nullptr, nullptr, true},
    {u"EnterprisePageInfo", u"{30A9FB85-BD2F-4F14-A968-282A2420722F}", u"EnterprisePageInfo Class 10.0",
     nullptr, nullptr, true},
    {u"WebDavDownloadUtil", u"{A6D46348-33C8-409F-A1C5-18FCCB93713E}", u"WebDavDownloadUtil Class 10.0",
     nullptr, nullptr, true},
};
constexpr const char16_t* libraryId = u"{575ABC6E-2936-44B0-BE57-3FAA5DE0FFF0}";

// Versioned ProgID: the row Vaultpick gives QuarzelReports10.Vaultpick.1, which registration must
// map to the CLSID and the CLSID back to.
std::u16string progId(const ClassRow& row)
{
    return u"QuarzelReports10." + std::u16string(row.name) + u".1";
}
// Version-independent ProgID: QuarzelReports.Vaultpick for the same row; its CurVer must name the
// versioned one, and create() resolves classes through it.
std::u16string independentProgId(const ClassRow& row)
{
    return u"QuarzelReports." + std::u16string(row.name);
}

// A copy of the module in a folder of its own (a fresh load, so a fresh start-up), with
// the Italian satellite beside it when asked.
class vaultpickModule : public ModuleCopyTest
{
  protected:
    // The satellite is copied only when the Italian test asks for it, so the other tests see the
    // module's own strings.
    void install(bool withSatellite)
    {
        installCopy(VAULTPICK_MODULE, "module",
                    withSatellite ? std::vector<std::string>{VAULTPICK_SATELLITE}
                                  : std::vector<std::string>{});
    }
    // Creates a class through its version-independent ProgID and returns the HRESULT; a failed
    // ProgID lookup returns early without touching description, which is filled only when the
    // thread holds error information.
    HRESULT create(const ClassRow& row, std::u16string* description)
    {
        CLSID clsid{};
        if (HRESULT hr = CLSIDFromProgID(independentProgId(row).c_str(), &clsid); FAILED(hr))
            return hr;
        // Seeded with a non-null value so the expectation below proves CoCreateInstance cleared
        // the out pointer instead of leaving the caller's value.
        void* object = reinterpret_cast<void*>(1);
        const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, &object);
        EXPECT_EQ(object, nullptr);
        CComPtr<IErrorInfo> info;
        // GetErrorInfo hands the thread's error object over and clears it from the thread.
        if (description && GetErrorInfo(0, &info) == S_OK && info) {
            CComBSTR text;
            info->GetDescription(&text);
            *description = text.view();
        }
        return hr;
    }
};
} // namespace

TEST_F(vaultpickModule, RegistrationWritesTheSevenClassesAndTheTypeLibraryAndUnregistrationRemovesThem)
{
    install(false);
    // Exactly seven CLSID subkeys, one per row of classes, so registration adds no class beyond
    // the table.
    EXPECT_EQ(com::registry::SubKeyNames(HKEY_CLASSES_ROOT, u"CLSID").size(), 7u);
    const std::u16string module = com::ToUtf16(modulePath_);
    for (const ClassRow& row : classes) {
        SCOPED_TRACE(com::ToUtf8(row.name));
        const std::u16string key = u"CLSID\\" + std::u16string(row.clsid);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key), row.description);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\ProgID"), progId(row));
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\VersionIndependentProgID"), independentProgId(row));
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\InprocServer32"), module);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\TypeLib"), libraryId);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\Version"), u"10.0");
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, key + u"\\Programmable"));
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, progId(row) + u"\\CLSID"), row.clsid);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, independentProgId(row) + u"\\CurVer"), progId(row));
        // The Control key must exist exactly for the rows with a toolbox bitmap, Vaultpick and
        // EnterpriseLogonControl, and be absent for the other five.
        EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, key + u"\\Control"), row.toolboxBitmap != nullptr);
        if (row.toolboxBitmap) {
            EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, key + u"\\Insertable"));
            EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\ToolboxBitmap32"),
                      module + u", " + row.toolboxBitmap);
            // MiscStatus itself holds 0 while its aspect subkey 1 holds the row's value.
            EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\MiscStatus"), u"0");
            EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\MiscStatus\\1"), row.miscStatus);
        }
    }
    // The type library is registered under version 10.0, locale 0 and the platform key linux,
    // pointing at the copied module.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u"TypeLib\\" + std::u16string(libraryId) + u"\\10.0\\0\\linux"),
              module);

    // Unregistration must undo every key checked above: the CLSID tree empties, both ProgIDs of
    // each row go, and so does the type library key.
    ASSERT_EQ(entry("DllUnregisterServer"), S_OK);
    EXPECT_TRUE(com::registry::SubKeyNames(HKEY_CLASSES_ROOT, u"CLSID").empty());
    for (const ClassRow& row : classes) {
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, progId(row)));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, independentProgId(row)));
    }
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"TypeLib\\" + std::u16string(libraryId)));
}

TEST_F(vaultpickModule, ClassesStillToComeAnswerClassNotAvailableAndHoldNoLock)
{
    install(false);
    for (const ClassRow& row : classes) {
        if (row.built)
            continue;
        std::u16string description;
        EXPECT_EQ(create(row, &description), CLASS_E_CLASSNOTAVAILABLE) << com::ToUtf8(row.name);
        EXPECT_EQ(description, u"The class " + std::u16string(row.name) +
                                   u" is not available in this version of the library.");
    }
    // With no object or class object outstanding the module may unload; holding the first class's
    // factory must turn the answer to S_FALSE, and releasing it must turn it back.
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);
    CComPtr<IClassFactory> factory;
    CLSID clsid{};
    com::GuidFromString(classes[0].clsid, clsid);
    ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid, factory.out()),
              S_OK);
    EXPECT_EQ(entry("DllCanUnloadNow"), S_FALSE) << "a held class object locks the module";
    factory.Release();
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);
}

TEST_F(vaultpickModule, TheItalianSatelliteSpeaksForTheModule)
{
    // The locale is set before the copy is installed and loaded, so the module starts up under it.
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    install(true);
    CComPtr<ISDownloadUtil> util;
    ASSERT_EQ(CoCreateInstance(com::Guid("{D446BE98-9D92-48CB-877D-E11CE52B2AC7}"), nullptr,
                               CLSCTX_INPROC_SERVER, ISDownloadUtil::iid,
                               reinterpret_cast<void**>(util.out())),
              S_OK);
    CComVariant uri;
    // Given no logon session, the call fails with E_POINTER, and the description checked below
    // must come from the Italian satellite.
    EXPECT_EQ(util->CreateAndUploadFile(CComBSTR(u"x.rpt"), CComVariant(LONG(0)), CComBSTR(u"x"),
                                        CComBSTR(u".rpt"), VARIANT_FALSE, &uri),
              E_POINTER);
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    CComBSTR description;
    info->GetDescription(&description);
    EXPECT_EQ(description.view(),
              u"Impossibile cercare l'InfoObject con le informazioni indicate perché non è stata "
              u"fornita una sessione di accesso Enterprise.");
}

TEST_F(vaultpickModule, RegisteredAndProbedFromTheCommandLine)
{
    // The variable prefix makes the command-line registrar and prober use the test folder as their
    // registry.
    const std::string registry = "TESMOCAD_REGISTRY_DIR='" + folder_ + "' ";
    int status = -1;
    const std::string registered = RunCommand(registry + COMREG " register " VAULTPICK_MODULE, &status);
    EXPECT_EQ(status, 0) << registered;
    // Commands are chained with +; the first get must print its result and the second must fail,
    // printing its error code and making the prober exit nonzero.
    const std::string probed = RunCommand(
        registry + COMPROBE " QuarzelReports.Vaultpick get SelectedPageID + get ChildControl 0", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(probed.find("result: 65536"), std::string::npos) << probed;
    EXPECT_NE(probed.find("error: 0x80004001"), std::string::npos) << probed;
    // The logon classes by their ProgIDs, their members by dispatch id and by name.
    const struct {
        const char* command;
        const char* printed;
    } probes[] = {
        {" QuarzelReports.EnterpriseLogonControl put 2 s:bob + get UserName + put -501 255 + get BackColor",
         "result: bob\nresult: (none)\nresult: 255"},
        {" QuarzelReports.EnterpriseLogonDialog put ZrsName s:Sales + get 4 + put Title s:Reports",
         "result: Sales"},
        {" QuarzelReports.EnterprisePageInfo", "create: S_OK"},
    };
    for (const auto& probe : probes) {
        const std::string answer = RunCommand(registry + COMPROBE + probe.command, &status);
        EXPECT_EQ(status, 0) << probe.command << "\n" << answer;
        EXPECT_NE(answer.find(probe.printed), std::string::npos) << answer;
    }
}
