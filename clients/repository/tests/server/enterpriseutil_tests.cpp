// The repository helpers against a recording client: the queries they send, the calls they
// make and in what order, and the failures they raise.
#include "recording_repository.h"
#include "repository_test_support.h"

#include "ruzo_zedu/lib/enterpriseutil.h"
#include "ruzo_zedu/lib/error_layer.h"

#include "com/library.h"
#include "com/runtime.h"
#include "com/safearray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using recording::Repository;

namespace
{

// Fixture giving each test a fresh three-object repository, a session over it and that session's
// store, plus helpers that read the recorded call log.
class repositoryHelpers : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Root folder id 0, folder 7 under it whose CUID mixes letters, digits and punctuation,
        // and report 8 in folder 7 with one file and an apostrophe in its name; later tests depend
        // on these ids, on the file count and on the quote.
        repo_.objects = {{0, 0, u"Root", u"root", u"QuarzelEnterprise.Folder", 0},
                         {7, 0, u"Reports", u"AaF7.x_-1", u"QuarzelEnterprise.Folder", 0},
                         {8, 7, u"O'Neil", u"Cuid8", u"QuarzelEnterprise.Report", 1}};
        // MakeSession keeps a reference to repo_, so repo_ must outlive session_ and store_; it is
        // declared first and so is destroyed last.
        session_ = recording::MakeSession(repo_);
        CComPtr<IUnknown> service;
        // The recording session ignores the first argument, logs the service name and counts the
        // request in infoStoreRequests.
        session_->GetService(nullptr, CComBSTR(u"InfoStore"), &service);
        service.QueryInterface(store_);
        // Drops the GetService entry, so each test's log starts with the helper's own calls; the
        // log[0] checks below rely on this.
        repo_.log.clear();
    }
    // The HRESULT a helper throws, S_OK when it returns.
    template <class F> static HRESULT thrown(F&& call)
    {
        // Only _com_error is caught; any other exception escapes and fails the test, and a helper
        // that returns normally yields S_OK even if it produced nothing.
        try {
            call();
            return S_OK;
        } catch (const _com_error& error) {
            return error.Error();
        }
    }
    bool logged(const std::string& entry) const
    {
        // Exact match against any entry, so expected text must agree byte for byte, including
        // doubled quotes and the double space before AND.
        return std::find(repo_.log.begin(), repo_.log.end(), entry) != repo_.log.end();
    }
    long count(const std::string& prefix) const
    {
        // Prefix match, so "Report.SetRefreshOption" counts both the -1 and the 0 forms.
        return std::count_if(repo_.log.begin(), repo_.log.end(),
                             [&](const auto& e) { return e.starts_with(prefix); });
    }

    // Shared by reference with every recording object; tests change its fields between helper
    // calls to steer the answers that follow.
    Repository repo_;
    CComPtr<IEnterpriseSession> session_;
    CComPtr<IInfoStore> store_;
};

} // namespace

TEST(repositoryUris, ParseAndRecogniseCuidUris)
{
    // Each row gives the input, ParseCuidUri's expected HRESULT, the CUID it should write when
    // parsing succeeds, and IsCuidUri's answer. The two functions differ on purpose: text before
    // the prefix still parses to AbC but is not a URI, and the bare prefix is a URI whose empty
    // CUID parsing refuses. Matching is case-sensitive.
    const struct {
        const char16_t* text;
        HRESULT parsed;
        const char16_t* cuid;
        bool isUri;
    } cases[] = {
        {u"vkcuid:///AbC.1", S_OK, u"AbC.1", true},
        {u"xx vkcuid:///AbC", S_OK, u"AbC", false},
        {u"vkcuid:///", E_INVALIDARG, nullptr, true},
        {u"VKCUID:///AbC", E_INVALIDARG, nullptr, false},
        {u"plain text longer than the prefix", E_INVALIDARG, nullptr, false},
        {nullptr, E_INVALIDARG, nullptr, false},
    };
    for (const auto& c : cases) {
        CComBSTR cuid;
        EXPECT_EQ(ParseCuidUri(c.text, cuidUriPrefix, &cuid), c.parsed)
            << (c.text ? com::ToUtf8(c.text) : "null");
        // The output is only checked for rows that parse.
        if (c.cuid) {
            EXPECT_EQ(cuid.view(), c.cuid);
        }
        EXPECT_EQ(IsCuidUri(c.text), c.isUri);
    }
    // A null output pointer gives E_POINTER even for a well-formed URI.
    EXPECT_EQ(ParseCuidUri(u"vkcuid:///x", cuidUriPrefix, nullptr), E_POINTER);
}

TEST_F(repositoryHelpers, QueriesQuoteNamesAndWriteNumbersUnsigned)
{
    CComPtr<IInfoObject> parent, child, none;
    // Finding by id 7 is the first store call, so its query is log[0].
    ASSERT_TRUE(FindInfoObjectById(store_, 7, &parent));
    // The apostrophe must reach the query doubled; the recording store matches names only in that
    // doubled form.
    ASSERT_TRUE(FindChildInfoObjectByName(store_, parent, u"O'Neil", &child));
    // The id is written as an unsigned 32-bit number, so -1 becomes 4294967295, which matches no
    // object.
    EXPECT_FALSE(FindInfoObjectById(store_, -1, &none));
    EXPECT_EQ(repo_.log[0], "Store.Query(SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = 7)");
    EXPECT_TRUE(
        logged("Store.Query(SELECT * FROM CI_INFOOBJECTS WHERE SI_PARENTID = 7  AND SI_NAME = 'O''Neil')"));
    EXPECT_TRUE(logged("Store.Query(SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = 4294967295)"));
}

TEST_F(repositoryHelpers, ReferencesResolveByNumberUriOrObject)
{
    CComPtr<IInfoObject> found;
    // A VT_UI2 id of 8 must produce the same SI_ID query a VT_I4 would.
    VARIANT small;
    VariantInit(&small);
    small.vt = VT_UI2;
    small.uiVal = 8;
    InfoObjectFromVariant(session_, nullptr, store_, small, &found);
    ASSERT_TRUE(found);
    EXPECT_TRUE(logged("Store.Query(SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = 8)"))
        << "VT_UI2 is read like VT_I4";

    CComPtr<IInfoObject> byUri;
    // A CUID URI becomes an SI_CUID query with the CUID quoted; the store matches it to folder 7.
    InfoObjectFromVariant(session_, nullptr, store_, CComVariant(u"vkcuid:///AaF7.x_-1"), &byUri);
    ASSERT_TRUE(byUri);
    EXPECT_TRUE(logged("Store.Query(SELECT * FROM CI_INFOOBJECTS WHERE SI_CUID = 'AaF7.x_-1')"));

    CComPtr<IInfoObject> itself;
    // An object passed as IDispatch must come back as the very same pointer.
    InfoObjectFromVariant(session_, nullptr, store_, CComVariant(static_cast<IDispatch*>(found.get())),
                          &itself);
    EXPECT_EQ(itself.get(), found.get());

    // All five must throw E_INVALIDARG: a CUID carrying a quote and OR text, one with a space, an
    // unknown CUID, a URL of another scheme, and a double.
    const size_t queries = repo_.log.size();
    const struct {
        CComVariant reference;
        HRESULT expected;
    } refused[] = {
        {CComVariant(u"vkcuid:///x' OR SI_ID = '0"), E_INVALIDARG},
        {CComVariant(u"vkcuid:///a b"), E_INVALIDARG},
        {CComVariant(u"vkcuid:///unknown"), E_INVALIDARG},
        {CComVariant(u"http://elsewhere/x"), E_INVALIDARG},
        {CComVariant(2.5), E_INVALIDARG},
    };
    for (const auto& r : refused) {
        CComPtr<IInfoObject> object;
        EXPECT_EQ(thrown([&] { InfoObjectFromVariant(session_, nullptr, store_, r.reference, &object); }),
                  r.expected);
    }
    // No SI_CUID query for the CUID with the quote may appear, so that text is refused before any
    // query is built from it.
    EXPECT_EQ(count("Store.Query(SELECT * FROM CI_INFOOBJECTS WHERE SI_CUID = 'x"), 0)
        << "no injected text is sent";
    // Only GE: a well-formed but unknown CUID may still be queried before the helper refuses it.
    EXPECT_GE(repo_.log.size(), queries);
}

TEST_F(repositoryHelpers, RefreshOptionCallsFollowTheValue)
{
    // 65535 leaves the refresh option alone. 1 and 0 each set it once, as VARIANT_TRUE (-1) and
    // VARIANT_FALSE (0), and then apply it once.
    const struct {
        LONG option;
        int calls;
        const char* set;
    } cases[] = {
        {65535, 0, nullptr}, {1, 1, "Report.SetRefreshOption(-1)"}, {0, 1, "Report.SetRefreshOption(0)"}};
    for (const auto& c : cases) {
        // Cleared per case, so the counts cover a single upload.
        repo_.log.clear();
        // Report 8 already holds one file, so the expected path is File.Replace rather than
        // Files.Add.
        UploadInfoObjectFile(session_, nullptr, store_, CComVariant(u"/tmp/x.rpt"), CComVariant(LONG(8)),
                             c.option, true, false);
        EXPECT_EQ(count("Report.SetRefreshOption"), c.calls) << c.option;
        EXPECT_EQ(count("Report.ApplyRefreshOption"), c.calls) << c.option;
        if (c.set) {
            EXPECT_TRUE(logged(c.set));
        }
        EXPECT_TRUE(logged("File.Replace('/tmp/x.rpt')"));
        EXPECT_TRUE(logged("Report.RefreshProperties"));
        // Commit must come last, after the replace and the property refresh.
        EXPECT_EQ(repo_.log.back(), "Store.Commit");
    }
}

TEST_F(repositoryHelpers, NewDocumentsAndFoldersAreMadeOnlyOnce)
{
    CComBSTR uri;
    // The recording list's Add gives every new object the CUID NEWCUID, which must come back as a
    // vkcuid URI.
    CreateAndUploadInfoObjectFile(session_, nullptr, store_, CComVariant(u"QuarzelEnterprise.Report"),
                                  CComVariant(LONG(7)), u"New", CComVariant(u"/tmp/n.rpt"), false, 65535,
                                  true, false, &uri);
    EXPECT_EQ(uri.view(), u"vkcuid:///NEWCUID");
    EXPECT_TRUE(logged("Object.SetProperty(SI_PARENTID, 7)"));
    EXPECT_TRUE(logged("Object.SetProperty(SI_NAME, 'New')"));
    // Files.Add logs any BSTR source as "path", so this entry shows that a path was added with
    // kind 1.
    EXPECT_TRUE(logged("Files.Add(path, 1)"));

    CComBSTR again;
    // O'Neil already sits in folder 7, so a second document of that name is refused with this
    // HRESULT.
    EXPECT_EQ(thrown([&] {
                  CreateAndUploadInfoObjectFile(session_, nullptr, store_,
                                                CComVariant(u"QuarzelEnterprise.Report"),
                                                CComVariant(LONG(7)), u"O'Neil", CComVariant(u"/tmp/n.rpt"),
                                                false, 65535, true, false, &again);
              }),
              HRESULT_FROM_WIN32(80));

    CComPtr<IInfoObject> root, folder;
    FindInfoObjectById(store_, 0, &root);
    // Makes the first FindPlugin fail, so the helper must load the folder plugin and then look it
    // up again.
    repo_.pluginNeedsLoading = true;
    repo_.log.clear();
    CreateRepositoryFolder(session_, store_, root, u"Archive", &folder);
    EXPECT_TRUE(folder);
    // Entries 1 to 3 must be find, load, find; entry 0 is whatever the helper logs first.
    const std::vector<std::string> plugin(repo_.log.begin() + 1, repo_.log.begin() + 4);
    EXPECT_EQ(plugin, (std::vector<std::string>{"Catalog.FindPlugin('QuarzelEnterprise.Folder')",
                                                "Catalog.LoadPlugin('QuarzelEnterprise.Folder')",
                                                "Catalog.FindPlugin('QuarzelEnterprise.Folder')"}));
    // Parent id 0 must be passed as a VT_I4; SetParent appends " as I4" only for that type.
    EXPECT_TRUE(logged("Object.SetParent(0, -2, 0 as I4)"));
    CComPtr<IInfoObject> twice;
    // Root already has a child named Reports, so a second folder of that name is refused.
    EXPECT_EQ(thrown([&] { CreateRepositoryFolder(session_, store_, root, u"Reports", &twice); }),
              HRESULT_FROM_WIN32(5010));
}

TEST_F(repositoryHelpers, DownloadNeedsAStoredFile)
{
    // Report 8 has a file, so it is copied out; folder 7 has none, and the download fails.
    DownloadInfoObjectFile(session_, nullptr, store_, CComVariant(LONG(8)), CComVariant(u"/tmp/out.rpt"));
    EXPECT_EQ(repo_.log.back(), "File.CopyTo('/tmp/out.rpt')");
    EXPECT_EQ(thrown([&] {
                  DownloadInfoObjectFile(session_, nullptr, store_, CComVariant(LONG(7)),
                                         CComVariant(u"/tmp/o"));
              }),
              HRESULT_FROM_WIN32(2));
}

TEST_F(repositoryHelpers, ServerVersionIs800UnlessTheSessionKnowsIt)
{
    // knowsVersion is false, so GetIDsOfNames answers DISP_E_UNKNOWNNAME; the helper must answer
    // 800 without calling GetVersion.
    EXPECT_EQ(GetServerVersion(session_), 800);
    EXPECT_FALSE(logged("Session.GetVersion"));
    repo_.knowsVersion = true;
    repo_.version = 1100;
    EXPECT_EQ(GetServerVersion(session_), 1100);
}

// The bytes go through a "~sa" file of a private temporary folder that is gone afterwards,
// whether the add succeeded or not.
TEST_F(repositoryHelpers, ByteUploadsLeaveNoTemporaryFile)
{
    // TMPDIR points at a per-process folder so the test can see that the helper leaves no
    // temporary file; the old value is restored at the end.
    const fs::path temporary = fs::temp_directory_path() / ("repohelpers-" + std::to_string(getpid()));
    fs::create_directories(temporary);
    const std::string previous = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(com::LoadModule(REPOSITORY_MODULE));
    auto getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
        GetProcAddress(com::LoadModule(REPOSITORY_MODULE), "DllGetClassObject"));
    CComPtr<IUnknown> factory;
    // Registering the module's class object lets CoCreateInstance of CLSID_ByteArray succeed in
    // this process.
    ASSERT_EQ(getClassObject(CLSID_ByteArray, IUnknown::iid, factory.out()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(
        CoRegisterClassObject(CLSID_ByteArray, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
        S_OK);

    CComVariant bytes;
    bytes.vt = VT_ARRAY | VT_UI1;
    // A four-byte array is the upload source instead of a path.
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
    // With no files on report 8, the upload must go through Files.Add, which records the path in
    // addedPaths.
    repo_.objects[2].files = 0;
    // Once with Add succeeding and once with E_ACCESSDENIED: the helper must throw that same
    // HRESULT, and in both cases the folder must end up empty.
    for (HRESULT addResult : {S_OK, E_ACCESSDENIED}) {
        repo_.filesAddResult = addResult;
        repo_.addedPaths.clear();
        EXPECT_EQ(thrown([&] {
                      UploadInfoObjectFile(session_, nullptr, store_, bytes, CComVariant(LONG(8)), 65535,
                                           true, false);
                  }),
                  addResult);
        ASSERT_EQ(repo_.addedPaths.size(), 1u);
        EXPECT_TRUE(fs::path(com::ToUtf8(repo_.addedPaths[0])).filename().string().starts_with("~sa"));
        EXPECT_TRUE(fs::is_empty(temporary));
    }
    CoRevokeClassObject(cookie);
    factory.Release();
    CoUninitialize();
    // setenv and then unsetenv restore the old value, or remove the variable if it was unset or
    // empty.
    setenv("TMPDIR", previous.c_str(), 1);
    if (previous.empty())
        unsetenv("TMPDIR");
    fs::remove_all(temporary);
}

// The helpers on a repository the tool made, through the repository server.
TEST(repositoryHelpersOnARepository, FoldersAndDocumentsByName)
{
    // mkdtemp fills in the XXXXXX in place, so pattern then names the new folder.
    std::string pattern = (fs::temp_directory_path() / "repohelpers.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path base = pattern;
    // Keeps the registry inside the test folder, so DllRegisterServer writes nothing outside it.
    setenv("TESMOCAD_REGISTRY_DIR", (base / "registry").c_str(), 1);
    ASSERT_EQ(repotest::repotool("init " + (base / "repo").string() + " --host-logon"), 0);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        HINSTANCE module = com::LoadModule(REPOSITORY_MODULE);
        ASSERT_TRUE(module);
        auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
        ASSERT_EQ(registerServer(), S_OK);
        CComPtr<ISessionManager> manager;
        ASSERT_EQ(CreateSessionManager(&manager), S_OK);
        CComPtr<IEnterpriseSession> session;
        ASSERT_EQ(manager->Logon(CComBSTR(u""), CComBSTR(u""),
                                 CComBSTR(com::ToUtf16((base / "repo").string())), CComBSTR(hostUserLogon),
                                 &session),
                  S_OK);
        CComPtr<IUnknown> service;
        ASSERT_EQ(session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service), S_OK);
        CComPtr<IInfoStore> store;
        service.QueryInterface(store);

        CComPtr<IInfoObject> folder, again;
        // A null parent puts the folder at the top level of the repository.
        CreateRepositoryFolder(session, store, nullptr, u"Reports", &folder);
        ASSERT_TRUE(folder);
        try {
            // Folder names are expected to collide regardless of case.
            CreateRepositoryFolder(session, store, nullptr, u"reports", &again);
            ADD_FAILURE() << "a second folder of the name";
        } catch (const _com_error& error) {
            EXPECT_EQ(error.Error(), MakeHResult(0x80071392u));
        }

        const fs::path local = base / "x.rpt";
        std::ofstream(local) << "bytes";
        CComBSTR uri;
        // A refresh option of 1 must be stored as SI_REFRESH_OPTION of type VT_I4 with value 1.
        CreateAndUploadInfoObjectFile(session, nullptr, store, CComVariant(u"QuarzelEnterprise.Report"),
                                      CComVariant(static_cast<IDispatch*>(folder.get())), u"O'Neil",
                                      CComVariant(com::ToUtf16(local.string())), false, 1, true, false, &uri);
        CComPtr<IInfoObject> stored;
        ASSERT_TRUE(FindInfoObjectByCuid(session, uri, &stored));
        CComVariant kind, refresh;
        stored->GetProperty(CComBSTR(u"SI_PROGID"), &kind);
        EXPECT_EQ(std::u16string_view(kind.bstrVal), u"QuarzelEnterprise.Report");
        stored->GetProperty(CComBSTR(u"SI_REFRESH_OPTION"), &refresh);
        EXPECT_EQ(refresh.vt, VT_I4);
        EXPECT_EQ(refresh.lVal, 1);
        CComPtr<IInfoObject> byName;
        // Lookup by name is expected to ignore case, here matching O'Neil.
        EXPECT_TRUE(FindChildInfoObjectByName(store, folder, u"o'neil", &byName));
        EXPECT_EQ(GetServerVersion(session), 800);
    }
    CoUninitialize();
    EXPECT_EQ(repotest::repotool("check " + (base / "repo").string()), 0);
    unsetenv("TESMOCAD_REGISTRY_DIR");
    fs::remove_all(base);
}
