// Anagrid's module shell: registration of its nineteen classes, creation through the
// object map, the unload check and the satellite resource libraries by locale.
#include "anagrid_fixture.h"
#include "com/tests/module_copy.h"

#include "help_manager.h"

#include "com/error_info.h"
#include "com/library.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "com/runtime.h"

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using com::registry::KeyExists;
using com::registry::ReadString;

// One class of the object map: `name` builds the ProgID through progIdOf, `clsid` is the text of
// the class's key, and `helpString` is the default value of both the class key and the ProgID key.
struct ClassRow {
    const char16_t* name;
    const char16_t* clsid;
    const char16_t* helpString;
};
// The object map as the module must register it, in map order.
const ClassRow classes[] = {
    {u"QuarzelGridControl", u"{37FDF8E3-D506-4149-AA69-6820F4239DF3}", u"QuarzelGridControl Class"},
    {u"FormatDesc", u"{0D122AB4-566D-4A71-AC3E-D0EE7993720E}", u"FormatDesc Class"},
    {u"FontDesc", u"{92F867FA-B2A7-4BDC-B0EB-65B406EB87F5}", u"FontDesc Class"},
    {u"ExcelOpenerObj", u"{C9951739-53B5-4C5D-A3B2-3181BED8BB48}", u"ExcelOpenerObj Class"},
    {u"FieldRangeEditor", u"{377FAA33-843C-4560-B670-D798BCB503B1}", u"FieldRangeEditor Class"},
    {u"LinkEditor", u"{D60E6004-3FFE-4EEF-906A-59FAB66AE72E}", u"LinkEditor Class"},
    {u"EditItems", u"{8A52A565-E550-4582-8467-324F6DA9AE96}", u"EditItems Class"},
    {u"MultiSelectTreeNodes", u"{C5790EE2-CE08-440C-A4C3-3AEE38A5651B}", u"MultiSelectTreeNodes Class"},
    {u"MultiFieldRangeEditor", u"{98C8CFA3-305A-423D-8D25-D1B7AB1C8BB5}", u"MultiFieldRangeEditor Class"},
    {u"RecentFiles", u"{7876C77D-3CE0-4393-BFA6-8179A00CD228}", u"RecentFiles Class"},
    {u"ItemEdit", u"{7C397ECA-49FC-443E-B0FD-2F8BE5A1AEA1}", u"ItemEdit Class"},
    {u"RegistryKey", u"{B5CD6366-C7E6-4625-A596-E6D795CCEE1D}", u"SRegistryKey Class"},
    {u"CIRowsetOnValueGrid", u"{640A42FD-4759-4A44-8CDD-4652D4F609EB}", u"CIRowsetOnValueGrid Class"},
    {u"ValueGridOnIRowset", u"{007F0754-F818-4562-B5B6-5AE473381EC7}", u"ValueGridOnIRowset Class"},
    {u"ValueGridControl", u"{2891A05C-F85C-4A24-87F5-E64E055F4D06}", u"ValueGridControl Class"},
    {u"CAHelpManager", u"{E844A617-714E-43F0-96A3-AC202F7EBFF8}", u"CAHelpManager Class"},
    {u"VLCollection", u"{8EB3F8E5-A094-47AF-BCA8-934A4317DB45}", u"VLCollection Class"},
    {u"DummyValueGrid", u"{658B6311-D981-4E66-8751-3A8994D2EBE0}", u"DummyValueGrid Class"},
    {u"DataObject", u"{A7498948-4833-49DE-A322-AD3760DABC49}", u"DataObject Class"},
};
// The type library that each class's TypeLib value must name, and whose key unregistration must
// remove.
constexpr const char16_t* libraryId = u"{E3B6EC49-022D-4A9A-ADC0-686DDE54050E}";
// A class id Anagrid does not make, as text and as the id.
constexpr const char16_t* unknownClassId = u"{00000000-1111-2222-3333-444444444444}";
// The same id as `unknownClassId`; the error description tests compare against the text form.
constexpr CLSID unknownClsid = com::Guid("{00000000-1111-2222-3333-444444444444}");

// Builds the versioned ProgID from a row: "RecentFiles" gives
// "QuarzelReports10.CommonControl.RecentFiles.1".
std::u16string progIdOf(const ClassRow& row)
{
    return u"QuarzelReports10.CommonControl." + std::u16string(row.name) + u".1";
}

// Linear search by name over `classes`; a name not in the table returns the value the id was
// initialised with.
CLSID clsidOf(const char16_t* name)
{
    CLSID clsid{};
    for (const ClassRow& row : classes)
        if (std::u16string(row.name) == name)
            com::GuidFromString(row.clsid, clsid);
    return clsid;
}

// A copy of the module in a folder of its own, with the satellites a test puts beside it.
class anagridModule : public ModuleCopyTest
{
  protected:
    // Places a module copy (and satellites "ita/Anagrid_RES_ITA.so", ...) in `folder`,
    // loads and registers it.
    void install(const std::string& folder, std::initializer_list<const char*> satellites)
    {
        // Each satellite is a path relative to the SATELLITES folder, keeping its own subfolder
        // name, and installCopy puts it beside the copied module.
        std::vector<std::string> besides;
        for (const char* satellite : satellites)
            besides.push_back((fs::path(SATELLITES) / satellite).string());
        installCopy(ANAGRID_MODULE, folder, besides);
    }
    // Creates a class by ProgID; answers the HRESULT and the error description.
    HRESULT create(const char16_t* name, IUnknown* outer, std::u16string* description = nullptr,
                   std::u16string* source = nullptr)
    {
        CLSID clsid{};
        // Going through CLSIDFromProgID also exercises the ProgID keys that registration wrote.
        if (HRESULT hr = CLSIDFromProgID(
                (u"QuarzelReports10.CommonControl." + std::u16string(name) + u".1").c_str(), &clsid);
            FAILED(hr))
            return hr;
        // Preset to a non-null value so the check below shows that creation cleared it; since that
        // check always expects null, this helper is used only where creation must fail.
        void* object = reinterpret_cast<void*>(1);
        const HRESULT hr = CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, IUnknown::iid, &object);
        EXPECT_EQ(object, nullptr) << "a failed creation nulls the out pointer";
        CComPtr<IErrorInfo> info;
        // GetErrorInfo hands over the thread's error object and clears it; the outputs stay
        // untouched when no error object was set.
        if (GetErrorInfo(0, &info) == S_OK && info) {
            CComBSTR text, from;
            info->GetDescription(&text);
            info->GetSource(&from);
            if (description)
                *description = text.view();
            if (source)
                *source = from.view();
        }
        return hr;
    }
    // Asks the library for the class object of a class it does not make.
    HRESULT unknownClass()
    {
        // Calls the module's export directly rather than CoGetClassObject, so the HRESULT and
        // error object come from the module itself.
        auto getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
            GetProcAddress(module_, "DllGetClassObject"));
        void* object = reinterpret_cast<void*>(1);
        const HRESULT hr = getClassObject(unknownClsid, IClassFactory::iid, &object);
        EXPECT_EQ(object, nullptr);
        return hr;
    }
    // The thread's error information: its description and its source.
    static std::pair<std::u16string, std::u16string> lastError()
    {
        CComPtr<IErrorInfo> info;
        CComBSTR text, from;
        if (GetErrorInfo(0, &info) == S_OK && info) {
            info->GetDescription(&text);
            info->GetSource(&from);
        }
        // Both strings are empty when no error object was set, so a comparison with an expected
        // text fails visibly.
        return {std::u16string(text.view()), std::u16string(from.view())};
    }
    // Reads this process's memory map from /proc/self/maps and searches it for `path`, which tells
    // whether the library at that path is currently loaded.
    bool mapped(const std::string& path)
    {
        std::ifstream maps("/proc/self/maps");
        std::stringstream text;
        text << maps.rdbuf();
        return text.str().find(path) != std::string::npos;
    }
};

// A minimal outer object for aggregation: QueryInterface answers itself for any id, and the fixed
// counts keep the stack object from ever being freed.
class Outer final : public IUnknown
{
  public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

} // namespace

// The fresh registry starts empty, so the 19 keys under CLSID are exactly the rows of `classes`.
TEST_F(anagridModule, RegistrationWritesTheNineteenClassesAndUnregistrationRemovesThem)
{
    install("plain", {});
    EXPECT_EQ(com::registry::SubKeyNames(HKEY_CLASSES_ROOT, u"CLSID").size(), 19u);
    for (const ClassRow& row : classes) {
        const std::u16string key = u"CLSID\\" + std::u16string(row.clsid);
        SCOPED_TRACE(com::ToUtf8(row.name));
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key), row.helpString);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\ProgID"), progIdOf(row));
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\InprocServer32"), com::ToUtf16(modulePath_));
        // "Both" lets the classes be created from either kind of apartment, including the
        // multithreaded one the fixture enters.
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel"), u"Both");
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\TypeLib"), libraryId);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + u"\\Version"), u"10.0");
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, key + u"\\Programmable"));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key + u"\\VersionIndependentProgID"));
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, progIdOf(row)), row.helpString);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, progIdOf(row) + u"\\CLSID"), row.clsid);
        // No version-independent ProgID.
        const std::u16string id = progIdOf(row);
        // Dropping the two characters ".1" gives the version-independent ProgID, which must not be
        // registered.
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, id.substr(0, id.size() - 2)));
    }
    // The library is registered under version 10.0, locale 0 and the platform key "linux", naming
    // the copy's own path.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u"TypeLib\\" + std::u16string(libraryId) + u"\\10.0\\0\\linux"),
              com::ToUtf16(modulePath_));

    // After unregistration the CLSID key itself remains, but with no sub-keys.
    ASSERT_EQ(entry("DllUnregisterServer"), S_OK);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
    EXPECT_TRUE(com::registry::SubKeyNames(HKEY_CLASSES_ROOT, u"CLSID").empty());
    for (const ClassRow& row : classes)
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, progIdOf(row)));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"TypeLib\\" + std::u16string(libraryId)));
}

TEST_F(anagridModule, AClassNotInTheLibraryIsNamedInTheErrorInfo)
{
    install("plain", {});
    // The error object carries the class id as text, and the module's file name as its source.
    EXPECT_EQ(unknownClass(), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(lastError(), std::pair(u"The class " + std::u16string(unknownClassId) +
                                         u" is not available in this version of the library.",
                                     std::u16string(u"Anagrid.so")));
    // Passing an outer object: these three classes must refuse aggregation with
    // CLASS_E_NOAGGREGATION.
    Outer outer;
    for (const char16_t* sealed : {u"FormatDesc", u"FontDesc", u"CAHelpManager"})
        EXPECT_EQ(create(sealed, &outer), CLASS_E_NOAGGREGATION) << com::ToUtf8(sealed);
    // An aggregated creation must ask for IUnknown, so that is the interface requested here.
    CComPtr<IUnknown> innerItemEdit;
    EXPECT_EQ(CoCreateInstance(clsidOf(u"ItemEdit"), &outer, CLSCTX_INPROC_SERVER, IUnknown::iid,
                               innerItemEdit.out()),
              S_OK)
        << "aggregation is accepted";
    // The built classes are made (the descriptors alone only); the list of edit items has no
    // dispatch interface, so each is asked for IUnknown.
    for (const char16_t* made :
         {u"QuarzelGridControl", u"FormatDesc", u"FontDesc", u"ValueGridControl", u"FieldRangeEditor",
          u"MultiFieldRangeEditor", u"EditItems", u"MultiSelectTreeNodes", u"ItemEdit"}) {
        CComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(clsidOf(made), nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, object.out()),
                  S_OK)
            << com::ToUtf8(made);
    }
    // The link editor's collection is made alone and inside an outer object.
    CComPtr<IDispatch> collection;
    ASSERT_EQ(CoCreateInstance(clsidOf(u"VLCollection"), nullptr, CLSCTX_INPROC_SERVER, IDispatch::iid,
                               collection.out()),
              S_OK);
    LPOLESTR count[] = {const_cast<LPOLESTR>(u"Count")};
    DISPID id = 0;
    EXPECT_EQ(collection->GetIDsOfNames(GUID_NULL, count, 1, 0, &id), S_OK);
    // The dispatch ids found by name are fixed values, 10001 for Count and 401 below for
    // SmartLinking, which late-bound clients may keep.
    EXPECT_EQ(id, 10001);
    CComPtr<IUnknown> inner;
    EXPECT_EQ(
        CoCreateInstance(clsidOf(u"VLCollection"), &outer, CLSCTX_INPROC_SERVER, IUnknown::iid, inner.out()),
        S_OK);
    // So is the link editor, whose members are found by name.
    CComPtr<IDispatch> editor;
    ASSERT_EQ(
        CoCreateInstance(clsidOf(u"LinkEditor"), nullptr, CLSCTX_INPROC_SERVER, IDispatch::iid, editor.out()),
        S_OK);
    LPOLESTR smartLinking[] = {const_cast<LPOLESTR>(u"SmartLinking")};
    EXPECT_EQ(editor->GetIDsOfNames(GUID_NULL, smartLinking, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 401);
    CComPtr<IUnknown> innerEditor;
    EXPECT_EQ(CoCreateInstance(clsidOf(u"LinkEditor"), &outer, CLSCTX_INPROC_SERVER, IUnknown::iid,
                               innerEditor.out()),
              S_OK);
}

// DllGetClassObject clears the out pointer for an unknown class, answers E_POINTER for a null one,
// and hands out the same factory on repeated calls.
TEST_F(anagridModule, ClassObjectsOfTheMap)
{
    install("plain", {});
    auto getClassObject =
        reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module_, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(unknownClsid, IClassFactory::iid, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(getClassObject(clsidOf(u"DataObject"), IClassFactory::iid, nullptr), E_POINTER);
    CComPtr<IClassFactory> first, second;
    ASSERT_EQ(getClassObject(clsidOf(u"DataObject"), IClassFactory::iid, first.out()), S_OK);
    ASSERT_EQ(getClassObject(clsidOf(u"DataObject"), IClassFactory::iid, second.out()), S_OK);
    EXPECT_EQ(first.get(), second.get()) << "one cached factory per class";
}

TEST_F(anagridModule, UnloadCheckReleasesTheSatelliteAndALaterLockChoosesItAgain)
{
    // The locale must be set before the copy is installed and first locked, since the satellite is
    // picked from it on the first lock.
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    install("italian", {"ita/Anagrid_RES_ITA.so"});
    const std::string satellite = (fs::path(modulePath_).parent_path() / "Anagrid_RES_ITA.so").string();
    // With no objects or factories held the module may unload, and no satellite has been loaded
    // yet.
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);
    EXPECT_FALSE(mapped(satellite)) << "chosen on the first lock, not at load";
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(clsidOf(u"LinkEditor"), CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                               factory.out()),
              S_OK);
    EXPECT_TRUE(mapped(satellite));
    // A held class factory is a lock on the module, so DllCanUnloadNow answers S_FALSE until it is
    // released.
    EXPECT_EQ(entry("DllCanUnloadNow"), S_FALSE);
    factory.Release();
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);
    EXPECT_FALSE(mapped(satellite)) << "released with the last lock";
    // A later lock chooses the satellite again, and its texts are the ones the module gives.
    ASSERT_EQ(CoGetClassObject(clsidOf(u"LinkEditor"), CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                               factory.out()),
              S_OK);
    EXPECT_TRUE(mapped(satellite));
    // The Italian description shows that the satellite was loaded again by the second lock, not
    // just mapped.
    EXPECT_EQ(unknownClass(), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(lastError().first, u"La classe " + std::u16string(unknownClassId) +
                                     u" non è disponibile in questa versione della libreria.");
    factory.Release();
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);
}

TEST_F(anagridModule, SatelliteChosenByLocaleAndVersion)
{
    // The help manager's message when it knows no help for a dialog: a text of the module
    // that every satellite translates.
    const std::u16string english = u"Failed to find the help content for the given component.";
    const std::u16string italian = u"Impossibile trovare la guida per il componente indicato.";
    // Each case gives the locale, the satellites placed beside the module, the description
    // ShowHelp must leave, and a label for failure messages. A satellite in a version-suffixed
    // folder or for another language leaves the English text; with "xx" and "ita" both present
    // under an Italian locale, the "xx" text is the one expected.
    const struct {
        const char* locale;
        std::vector<const char*> satellites;
        std::u16string description;
        const char* why;
    } cases[] = {
        {"it_IT.UTF-8", {"ita/Anagrid_RES_ITA.so"}, italian, "three letters"},
        {"it_IT.UTF-8", {"it/Anagrid_RES_IT.so"}, italian, "two letters"},
        {"it_IT.UTF-8", {"ita_v10/Anagrid_RES_ITA.so"}, english, "wrong version"},
        {"it_IT.UTF-8", {"deu/Anagrid_RES_DEU.so"}, english, "wrong language"},
        {"de_DE.UTF-8",
         {"deu/Anagrid_RES_DEU.so", "ita/Anagrid_RES_ITA.so"},
         u"Die Hilfe für die angegebene Komponente wurde nicht gefunden.",
         "German"},
        {"it_IT.UTF-8",
         {"xx/Anagrid_RES_xx.so", "ita/Anagrid_RES_ITA.so"},
         u"[xx] help",
         "every language first"},
        {"C", {"ita/Anagrid_RES_ITA.so"}, english, "English locale"},
    };
    // Numbers the install folders, giving "case0" to "case6" so no case reuses a copy whose
    // satellite was already chosen.
    int folder = 0;
    const GUID component = com::Guid("{0A1B2C3D-0000-4000-8000-000000000001}");
    for (const auto& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        // Each case its own module copy: the satellite is chosen once per first lock.
        std::vector<std::string> besides;
        for (const char* satellite : c.satellites)
            besides.push_back((fs::path(SATELLITES) / satellite).string());
        installCopy(ANAGRID_MODULE, "case" + std::to_string(folder++), besides);
        CComPtr<ISAHelpManager> manager;
        ASSERT_EQ(CoCreateInstance(clsidOf(u"CAHelpManager"), nullptr, CLSCTX_INPROC_SERVER,
                                   ISAHelpManager::iid, manager.out()),
                  S_OK)
            << c.why;
        // An unknown component makes ShowHelp fail with E_FAIL, and its error object carries the
        // description from whichever resources were chosen.
        EXPECT_EQ(manager->ShowHelp(0, &component, 100), E_FAIL) << c.why;
        CComPtr<IErrorInfo> info;
        CComBSTR description;
        if (GetErrorInfo(0, &info) == S_OK && info)
            info->GetDescription(&description);
        EXPECT_EQ(std::u16string(description.view()), c.description) << c.why;
    }
}

TEST_F(anagridModule, ProbeShowsTheContract)
{
    install("plain", {});
    auto run = [](const std::string& arguments) {
        return RunCommand(std::string(COMPROBE) + " " + arguments);
    };
    // A class id the registry gives to the library, which does not make it.
    ASSERT_EQ(com::registry::WriteString(HKEY_CLASSES_ROOT,
                                         u"CLSID\\" + std::u16string(unknownClassId) + u"\\InprocServer32",
                                         u"", com::ToUtf16(modulePath_)),
              0);
    std::string out = run(com::ToUtf8(unknownClassId));
    EXPECT_NE(out.find("CLASS_E_CLASSNOTAVAILABLE"), std::string::npos) << out;
    EXPECT_NE(out.find("source: Anagrid.so"), std::string::npos) << out;
    // Steps are joined by "+"; putting -1, the automation value of true, must read back as True.
    out = run("QuarzelReports10.CommonControl.ItemEdit.1 put ReadOnly -1 + get ReadOnly");
    EXPECT_NE(out.find("class: {7C397ECA-49FC-443E-B0FD-2F8BE5A1AEA1}"), std::string::npos) << out;
    EXPECT_NE(out.find("result: True"), std::string::npos) << out;
    out = run("QuarzelReports10.CommonControl.FormatDesc.1 put FormatCode 514 + get FormatCode");
    EXPECT_NE(out.find("class: {0D122AB4-566D-4A71-AC3E-D0EE7993720E}"), std::string::npos) << out;
    EXPECT_NE(out.find("result: 514"), std::string::npos) << out;
    out = run("QuarzelReports10.CommonControl.FontDesc.1 put Size 14 + get Size");
    EXPECT_NE(out.find("result: 14"), std::string::npos) << out;
    out = run("--outer QuarzelReports10.CommonControl.FontDesc.1");
    EXPECT_NE(out.find("CLASS_E_NOAGGREGATION"), std::string::npos) << out;
    // The probe reports DllCanUnloadNow while a DataObject lives and after its release, expecting
    // S_FALSE and then S_OK.
    out = run("--unload-check QuarzelReports10.CommonControl.DataObject.1");
    EXPECT_NE(out.find("DllCanUnloadNow while the object lives: S_FALSE"), std::string::npos) << out;
    EXPECT_NE(out.find("DllCanUnloadNow after release: S_OK"), std::string::npos) << out;
    // Controls are made in a process without windows; what needs the window says so.
    for (const char* control : {"LinkEditor", "QuarzelGridControl"}) {
        // Preset to -1 so that a status RunCommand never wrote cannot pass as 0.
        int status = -1;
        out =
            RunCommand(std::string(COMPROBE) + " QuarzelReports10.CommonControl." + control + ".1", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("class: {"), std::string::npos) << out;
    }
    // Reading Rows without a host window must fail with a message naming the window.
    out = run("QuarzelReports10.CommonControl.QuarzelGridControl.1 get Rows");
    EXPECT_NE(out.find("needs a window"), std::string::npos) << out;
}

// The grid control as a user's container runs it: made by ProgID in a window, filled and
// clicked by a script, its events logged with their arguments and a picture written.
TEST_F(anagridModule, ProbeHostsTheGridControl)
{
    install("plain", {});
    const std::string shot = (fs::path(modulePath_).parent_path() / "grid.png").string();
    // One script for both runs: sizes the grid, turns on events, cell notifications and custom
    // drawing, writes and reads back a cell, clicks, and saves a picture to `shot`.
    const std::string steps =
        " QuarzelReports10.CommonControl.QuarzelGridControl.1 put Rows 10 + put Cols 4 + put FixedRows 1 + "
        "put FixedCols 1 + put WindowsEventMask 1 + put CellNotifyEnable -1 + put CustomDrawEnable -1 + "
        "call SetCellValue 2 1 s:hello + call GetCellValue 2 1 + click 150 47 + shot " +
        shot;
    struct Case {
        const char* userMode;
        bool drawAndNotify;
    } cases[] = {{"1", true}, {"0", false}};
    for (const Case& c : cases) {
        int status = -1;
        const std::string out = RunCommand(
            std::string(COMPROBE) + " --host --size 400x200 --user-mode " + c.userMode + steps, &status);
        SCOPED_TRACE(out);
        EXPECT_EQ(status, 0);
        EXPECT_NE(out.find("result: hello"), std::string::npos);
        // The click: the cell's notification (in user mode), then the mouse's own events.
        const size_t notified = out.find("event 2003(2, 1, 1, False)");
        const size_t down = out.find("event -605(1, 0, 148, 45)");
        const size_t up = out.find("event -607(1, 0, 148, 45)");
        // The presence of each event is compared with the case's flag, so a run with user mode "0"
        // fails if these events appear.
        EXPECT_EQ(notified != std::string::npos, c.drawAndNotify);
        EXPECT_EQ(out.find("event 2002(") != std::string::npos, c.drawAndNotify);
        ASSERT_NE(down, std::string::npos);
        EXPECT_LT(down, up);
        // In user mode the cell's notification is logged before the mouse-down event.
        if (c.drawAndNotify)
            EXPECT_LT(notified, down);
        // Painting: false then true, in turns.
        std::string painting;
        // "event 2001(" is 11 characters long, so out[at + 11] is the first letter of the first
        // argument: "event 2001(False" adds 'F'.
        for (size_t at = out.find("event 2001("); at != std::string::npos;
             at = out.find("event 2001(", at + 1))
            painting += out[at + 11];
        EXPECT_GE(painting.size(), 2u);
        // Painting events must alternate, starting with False: index 0 is 'F', index 1 'T', and so
        // on.
        for (size_t i = 0; i < painting.size(); ++i)
            EXPECT_EQ(painting[i], i % 2 ? 'T' : 'F') << i;
        // The saved picture must have the window size given by --size 400x200.
        EXPECT_EQ(QImage(QString::fromStdString(shot)).size(), QSize(400, 200));
    }
}
