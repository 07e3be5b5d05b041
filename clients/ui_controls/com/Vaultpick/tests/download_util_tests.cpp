// The repository download utility: on a repository the tool made, through the repository
// server, and against a recording client for the calls it makes.
#include "com/tests/call_out_probe.h"
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "download_util_interfaces.h"
#include "repository/repository_interfaces.h"
#include "tests/server/recording_repository.h"
#include "tests/server/repository_test_support.h"
#include "value_owner.h"

#include "com/error_info.h"
#include "com/ptr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>

namespace fs = std::filesystem;
using repotest::errorText;
using repotest::readFile;
using repotest::repotool;

namespace
{

// Gives each test a fresh registry, a single-threaded apartment, the Vaultpick and repository COM
// modules, and one download utility reached through two interfaces: ISEnterpriseDownloadUtil for
// the session and the refresh settings, ISDownloadUtil for uploads and downloads. Tests either
// make a real repository with repotool and log on through the session manager, or hand the utility
// a recording session whose repository logs every call it receives. A session has to be put before
// any transfer, and the create helper uploads local_, so tests set local_ first. TearDown releases
// both pointers before CoUninitialize, because the objects belong to the apartment.
class downloadUtil : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        // Apartment-threaded initialisation, balanced by the CoUninitialize in TearDown.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(LoadRegisteredModule(VAULTPICK_MODULE));
        ASSERT_TRUE(LoadRegisteredModule(REPOSITORY_MODULE));
        CLSID clsid{};
        // The prog id resolves only because the module loaded above registered its classes in the
        // fresh registry.
        ASSERT_EQ(CLSIDFromProgID(u"QuarzelReports.EnterpriseDownloadUtil", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ISEnterpriseDownloadUtil::iid, util_.out()),
                  S_OK);
        util_.QueryInterface(transfer_);
    }
    void TearDown() override
    {
        transfer_.Release();
        util_.Release();
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    // Uploads local_ as a new object with parent id 0 under the given display name and extension;
    // overwrite becomes VARIANT_TRUE or VARIANT_FALSE, and uri receives the new object's address.
    HRESULT create(const char16_t* display, const char16_t* extension, bool overwrite, CComVariant& uri)
    {
        return transfer_->CreateAndUploadFile(CComBSTR(com::ToUtf16(local_.string())), CComVariant(LONG(0)),
                                              CComBSTR(display), CComBSTR(extension),
                                              overwrite ? VARIANT_TRUE : VARIANT_FALSE, &uri);
    }

    CComPtr<ISEnterpriseDownloadUtil> util_;
    CComPtr<ISDownloadUtil> transfer_;
    fs::path local_;
};

} // namespace

TEST_F(downloadUtil, StoresAndFetchesDocumentsOfARepository)
{
    const fs::path repo = fs::path(folder_) / "repo";
    // repotool returns 0 on success; the second argument of the user command supplies the password
    // text.
    ASSERT_EQ(repotool("init " + repo.string() + " --name Sales"), 0);
    ASSERT_EQ(repotool("user Sales alice", "s3cret\n"), 0);
    local_ = fs::path(folder_) / "x.rpt";
    std::ofstream(local_) << "the report";

    CComPtr<ISessionManager> manager;
    ASSERT_EQ(
        CoCreateInstance(CLSID_SessionManager, nullptr, CLSCTX_ALL, ISessionManager::iid, manager.out()),
        S_OK);
    CComPtr<IEnterpriseSession> session;
    // A wrong password fails and leaves a reason in the thread's error information.
    EXPECT_TRUE(FAILED(
        manager->Logon(CComBSTR(u"alice"), CComBSTR(u"nope"), CComBSTR(u"Sales"), CComBSTR(u""), &session)));
    EXPECT_FALSE(errorText().empty());
    ASSERT_EQ(
        manager->Logon(CComBSTR(u"alice"), CComBSTR(u"s3cret"), CComBSTR(u"Sales"), CComBSTR(u""), &session),
        S_OK);
    ASSERT_EQ(util_->put_EnterpriseSession(session), S_OK);

    CComVariant uri;
    // The extension is accepted in upper case; the same display name a second time is then refused
    // without overwrite and accepted with it, even though the extension's case differs.
    ASSERT_EQ(create(u"O'Neil", u".RPT", false, uri), S_OK);
    ASSERT_EQ(uri.vt, VT_BSTR);
    EXPECT_TRUE(std::u16string_view(uri.bstrVal).starts_with(u"vkcuid:///"));
    CComVariant again;
    EXPECT_EQ(create(u"O'Neil", u".rpt", false, again), HRESULT_FROM_WIN32(80));
    EXPECT_EQ(create(u"O'Neil", u".rpt", true, again), S_OK);
    CComVariant text;
    // No plugin handles .txt, and the reason text says so.
    EXPECT_EQ(create(u"Notes", u".txt", false, text), MakeHResult(0x80004021u));
    EXPECT_EQ(errorText(), u"Can't find the corresponding SI Plugin for the given file extension.");

    const fs::path fetched = fs::path(folder_) / "fetched.rpt";
    // The address returned by create is what DownloadFile takes to find the object.
    ASSERT_EQ(transfer_->DownloadFile(uri, CComBSTR(com::ToUtf16(fetched.string()))), S_OK);
    EXPECT_EQ(readFile(fetched), "the report");

    // A folder holds no stored file; a second folder of a taken name is refused by the helpers.
    ASSERT_EQ(repotool("mkdir Sales Archive"), 0);
    CComPtr<IUnknown> service;
    // With an empty server name, the session is asked for the InfoStore service; that result goes
    // unchecked, and only the later Query is asserted.
    session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service);
    CComPtr<IInfoStore> store;
    service.QueryInterface(store);
    CComPtr<IInfoObjectList> archive;
    ASSERT_EQ(store->Query(CComBSTR(u"SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = 'Archive'"), &archive),
              S_OK);
    CComPtr<IInfoObject> folder;
    ASSERT_EQ(archive->Item(CComVariant(LONG(1)), &folder), S_OK);
    LONG folderId = 0;
    folder->GetId(&folderId);
    // The id of the Archive folder names an object that has no stored file, so the download fails.
    EXPECT_EQ(transfer_->DownloadFile(CComVariant(folderId), CComBSTR(com::ToUtf16(fetched.string()))),
              HRESULT_FROM_WIN32(2));
    EXPECT_EQ(readFile(fetched), "the report") << "a failed download leaves the file as it was";
    EXPECT_EQ(repotool("check Sales"), 0);

    ASSERT_EQ(repotool("ls Sales"), 0);
    // Status 1 because the refused .txt upload created no object named Notes.
    EXPECT_EQ(repotool("get Sales Notes " + (fs::path(folder_) / "n").string()), 1)
        << "the .txt made no object";
}

// The caller's value for the new object's address holds an object that owns that value: the
// address goes in before the object is let go, which finds it there.
TEST_F(downloadUtil, TheAddressGoesInBeforeTheObjectItReplacesIsLetGo)
{
    const fs::path repo = fs::path(folder_) / "repo";
    ASSERT_EQ(repotool("init " + repo.string() + " --name Sales"), 0);
    ASSERT_EQ(repotool("user Sales alice", "s3cret\n"), 0);
    local_ = fs::path(folder_) / "x.rpt";
    std::ofstream(local_) << "the report";
    CComPtr<ISessionManager> manager;
    ASSERT_EQ(
        CoCreateInstance(CLSID_SessionManager, nullptr, CLSCTX_ALL, ISessionManager::iid, manager.out()),
        S_OK);
    CComPtr<IEnterpriseSession> session;
    ASSERT_EQ(
        manager->Logon(CComBSTR(u"alice"), CComBSTR(u"s3cret"), CComBSTR(u"Sales"), CComBSTR(u""), &session),
        S_OK);
    ASSERT_EQ(util_->put_EnterpriseSession(session), S_OK);
    std::u16string found;
    // The owner is never deleted here; found is filled through its reference when the owner lets
    // go of its value, so the check below sees the address only if it was written in first.
    auto* owner = new ValueOwner(found);
    EXPECT_EQ(transfer_->CreateAndUploadFile(CComBSTR(com::ToUtf16(local_.string())), CComVariant(LONG(0)),
                                             CComBSTR(u"Owned"), CComBSTR(u".rpt"), VARIANT_FALSE,
                                             owner->value),
              S_OK);
    EXPECT_TRUE(found.starts_with(u"vkcuid:///")) << com::ToUtf8(found);
}

TEST_F(downloadUtil, SettingsAndTheStoreItObtains)
{
    // The dispatch ids each transfer method must report when looked up by name.
    const std::pair<const char16_t*, DISPID> dispids[] = {
        {u"DownloadFile", 1}, {u"UploadFile", 2}, {u"CreateAndUploadFile", 3}};
    for (const auto& [name, expected] : dispids) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        // A single name is asked for, with IID{} as the reserved interface id.
        EXPECT_EQ(transfer_->GetIDsOfNames(IID{}, names, 1, 0x400, &id), S_OK);
        EXPECT_EQ(id, expected);
    }

    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_EQ(util_->get_RefreshRepositoryOnUpload(&flag), S_OK);
    // A fresh utility reports the refresh-on-upload setting as off.
    EXPECT_EQ(flag, VARIANT_FALSE) << "leave-as-stored reads false";
    EXPECT_EQ(util_->get_RefreshInfoObjectProperties(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);

    CComVariant uri;
    // A path that need not exist, since the call fails before the file is touched.
    local_ = "/tmp/none.rpt";
    // Without a session the call fails with E_POINTER and the session reason rather than the
    // plugin error, which shows the session is checked first.
    EXPECT_EQ(create(u"x", u".txt", false, uri), E_POINTER)
        << "no session fails before the extension is looked at";
    EXPECT_EQ(errorText(),
              u"Cannot look the InfoObject with the given information because no Enterprise Logon "
              u"Session is provided.");

    // With silentService set, the session yields no store, which DownloadFile reports as E_POINTER
    // with the store reason.
    recording::Repository silent;
    silent.silentService = true;
    util_->put_EnterpriseSession(recording::MakeSession(silent));
    EXPECT_EQ(transfer_->DownloadFile(CComVariant(LONG(1)), CComBSTR(u"/tmp/o")), E_POINTER);
    EXPECT_EQ(errorText(), u"Cannot retrieve Info Store.");

    recording::Repository repo;
    // One report object with id 8, which both transfers below address.
    repo.objects = {{8, 0, u"Doc", u"C8", u"QuarzelEnterprise.Report", 1}};
    CComPtr<IEnterpriseSession> session = recording::MakeSession(repo);
    util_->put_EnterpriseSession(session);
    EXPECT_EQ(transfer_->UploadFile(CComBSTR(u"/tmp/a.rpt"), CComVariant(LONG(8))), S_OK);
    EXPECT_EQ(transfer_->DownloadFile(CComVariant(LONG(8)), CComBSTR(u"/tmp/b.rpt")), S_OK);
    // The store obtained for the upload is reused by the download on the same session.
    EXPECT_EQ(repo.infoStoreRequests, 1) << "two transfers ask for the store once";
    // While the setting is off, an upload never touches the report's refresh option.
    for (const auto& entry : repo.log)
        EXPECT_FALSE(entry.starts_with("Report.SetRefreshOption"))
            << "a fresh utility leaves the refresh as stored";
    CComPtr<IUnknown> held;
    EXPECT_EQ(util_->get_EnterpriseSession(&held), S_OK);
    EXPECT_TRUE(held);

    // Once the setting is on, an upload sets the refresh option to -1, the value of VARIANT_TRUE.
    util_->put_RefreshRepositoryOnUpload(VARIANT_TRUE);
    util_->get_RefreshRepositoryOnUpload(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    repo.log.clear();
    EXPECT_EQ(transfer_->UploadFile(CComBSTR(u"/tmp/a.rpt"), CComVariant(LONG(8))), S_OK);
    EXPECT_NE(std::find(repo.log.begin(), repo.log.end(), "Report.SetRefreshOption(-1)"), repo.log.end());
}

namespace
{
// A client's session that forwards to a recording one; each of its calls fails the test when
// it runs while the utility holds a lock (lock_rule.h).
class CheckedSession : public probe::Probe<IEnterpriseSession>
{
  public:
    // Each session call first goes through out_, which counts it and checks the utility's lock,
    // and is then forwarded to the inner session.
    CheckedSession(probe::CallOut& out, CComPtr<IEnterpriseSession> inner)
        : Probe(out), inner_(std::move(inner))
    {
    }
    // The dispatch methods are neither recorded nor forwarded; only the four session calls below
    // reach inner_.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetService(BSTR server, BSTR service, IUnknown** object) override
    {
        out_("GetService");
        return inner_->GetService(server, service, object);
    }
    HRESULT GetLocale(LONG* locale) override
    {
        out_("GetLocale");
        return inner_->GetLocale(locale);
    }
    HRESULT GetPluginCatalog(IPluginCatalog** catalog) override
    {
        out_("GetPluginCatalog");
        return inner_->GetPluginCatalog(catalog);
    }
    HRESULT GetVersion(LONG* version) override
    {
        out_("GetVersion");
        return inner_->GetVersion(version);
    }

  private:
    // The recording session that does the real work, held until this probe is destroyed.
    CComPtr<IEnterpriseSession> inner_;
};
} // namespace

// The session a client hands the utility is the client's: it is asked for its interfaces and
// its store, AddRef'd, released and handed back with no lock of the utility held. Fault: the
// utility held its plain mutex while it copied, replaced or asked the session, which the count
// reports from inside the session's call (a session that came back into the utility on this
// thread would block for ever).
TEST_F(downloadUtil, TheClientsSessionRunsWithNoLockOfTheUtilityHeld)
{
    const probe::Watchdog watchdog("the download utility called the session under its lock");
    probe::CallOut out;
    recording::Repository repo;
    repo.objects = {{8, 0, u"Doc", u"C8", u"QuarzelEnterprise.Report", 1}};
    // Lives on the stack; Probe counts the references handed out, so the count below shows whether
    // the utility still holds any.
    CheckedSession session(out, recording::MakeSession(repo));
    ASSERT_EQ(util_->put_EnterpriseSession(session.unknown()), S_OK);
    EXPECT_EQ(transfer_->DownloadFile(CComVariant(LONG(8)), CComBSTR(u"/tmp/b.rpt")), S_OK);
    CComPtr<IUnknown> held;
    EXPECT_EQ(util_->get_EnterpriseSession(&held), S_OK);
    // The getter hands back the very object that was put, not a wrapper around it.
    EXPECT_EQ(held.get(), session.unknown());
    held.Release();
    // Putting null makes the utility let go of the session.
    EXPECT_EQ(util_->put_EnterpriseSession(nullptr), S_OK);
    // At least one session call passed through out_, so the lock check actually ran.
    EXPECT_GT(out.calls.load(), 0);
    // One reference is left, the stack object's own: the utility holds none once it has been given
    // null and held has been released.
    EXPECT_EQ(session.refs.load(), 1);
}
