// Modules' objects, made by class id as a client makes them, against clients whose code runs
// inside the objects' members: a client that owns the object's last reference and lets it go
// there, and one that leaves an error of its own behind in a call that succeeds.
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "download_util_interfaces.h"
#include "enterprise_page_interfaces.h"
#include "repository/repository_interfaces.h"
#include "tests/server/repository_test_support.h"

#include "com/error_info.h"
#include "com/object.h"
#include "com/ptr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

#define NO_TYPE_INFO                                                                                         \
    HRESULT GetTypeInfoCount(UINT* count) override                                                           \
    {                                                                                                        \
        return count ? (*count = 0, S_OK) : E_POINTER;                                                       \
    }                                                                                                        \
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override                                                    \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override                                   \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override            \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }

// Leaves an error of the client's own on the thread.
void SetClientError()
{
    CComPtr<ICreateErrorInfo> created;
    ASSERT_EQ(CreateErrorInfo(&created), S_OK);
    created->SetDescription(const_cast<LPOLESTR>(u"the client's own error"));
    CComPtr<IErrorInfo> info;
    created.QueryInterface(info);
    SetErrorInfo(0, info);
}

bool ErrorLeft()
{
    CComPtr<IErrorInfo> info;
    return GetErrorInfo(0, &info) == S_OK && info;
}

// A session that is its own object store. It owns `owned` and lets it go when asked for
// its store: the caller's object then lives on only through what holds it for the call.
class DroppingSession : public com::ObjectRoot, public IEnterpriseSession, public IInfoStore
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<DroppingSession, IEnterpriseSession, com::Via<IDispatch, IEnterpriseSession>,
                           IInfoStore>(this, iid);
    }
    NO_TYPE_INFO
    HRESULT GetService(BSTR, BSTR, IUnknown** object) override
    {
        owned.Release();
        return static_cast<IEnterpriseSession*>(this)->QueryInterface(IUnknown::iid,
                                                                      reinterpret_cast<void**>(object));
    }
    HRESULT GetLocale(LONG* locale) override { return locale ? (*locale = 1033, S_OK) : E_POINTER; }
    HRESULT GetPluginCatalog(IPluginCatalog**) override { return E_NOTIMPL; }
    HRESULT GetVersion(LONG*) override { return E_NOTIMPL; }
    HRESULT Query(BSTR, IInfoObjectList**) override { return E_FAIL; }
    HRESULT Commit(IDispatch*) override { return E_FAIL; }
    HRESULT NewInfoObjects(IInfoObjectList**) override { return E_FAIL; }

    CComPtr<IUnknown> owned;
};

// A session whose code runs `whenCalled` the first time it is asked whether it has a version
// or for its store; it has no store to give.
class VersionSession : public com::ObjectRoot, public IEnterpriseSession
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<VersionSession, IEnterpriseSession, com::Via<IDispatch, IEnterpriseSession>>(this,
                                                                                                        iid);
    }
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* id) override
    {
        if (auto act = std::exchange(whenCalled, nullptr))
            act();
        *id = 1;
        return S_OK;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetService(BSTR, BSTR, IUnknown** object) override
    {
        if (object)
            *object = nullptr;
        if (auto act = std::exchange(whenCalled, nullptr))
            act();
        return E_NOTIMPL;
    }
    HRESULT GetLocale(LONG* locale) override { return locale ? (*locale = 1033, S_OK) : E_POINTER; }
    HRESULT GetPluginCatalog(IPluginCatalog**) override { return E_NOTIMPL; }
    HRESULT GetVersion(LONG* version) override { return version ? (*version = 800, S_OK) : E_POINTER; }

    std::function<void()> whenCalled;
};

// A client's list that stands for a list of the session's own: it answers every interface
// it does not carry with the real list's, after running `beforeLending`.
class LendingList : public IDispatch
{
  public:
    NO_TYPE_INFO
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IUnknown::iid || iid == IDispatch::iid) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        if (beforeLending)
            beforeLending();
        return real->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    std::function<void()> beforeLending;
    CComPtr<IInfoObjectList> real;

  private:
    ULONG refs_ = 0;
};

template <class T> CComPtr<com::Object<T>> Make()
{
    com::Object<T>* made = nullptr;
    EXPECT_EQ(com::Object<T>::Make(&made), S_OK);
    return CComPtr<com::Object<T>>(made);
}

class moduleClient : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        // A member that never returns fails the run instead of stalling it.
        alarm(120);
        FreshRegistry::SetUp();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(LoadRegisteredModule(VAULTPICK_MODULE));
        ASSERT_TRUE(LoadRegisteredModule(REPOSITORY_MODULE));
    }
    void TearDown() override
    {
        CoUninitialize();
        FreshRegistry::TearDown();
        alarm(0);
    }

    // The object store of a session logged on to a repository the tool made.
    CComPtr<IInfoStore> RepositoryStore()
    {
        const fs::path repo = fs::path(folder_) / "repo";
        EXPECT_EQ(repotest::repotool("init " + repo.string() + " --name Sales"), 0);
        EXPECT_EQ(repotest::repotool("user Sales alice", "s3cret\n"), 0);
        CComPtr<ISessionManager> manager;
        EXPECT_EQ(
            CoCreateInstance(CLSID_SessionManager, nullptr, CLSCTX_ALL, ISessionManager::iid, manager.out()),
            S_OK);
        CComPtr<IEnterpriseSession> session;
        EXPECT_EQ(manager->Logon(CComBSTR(u"alice"), CComBSTR(u"s3cret"), CComBSTR(u"Sales"), CComBSTR(u""),
                                 &session),
                  S_OK);
        CComPtr<IUnknown> service;
        EXPECT_EQ(session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service), S_OK);
        CComPtr<IInfoStore> store;
        service.QueryInterface(store);
        return store;
    }
};

} // namespace

// Every transfer member asks the session for its store first; a session that owns the utility
// lets it go there, and the member must still end on a whole object.
struct TransferRow {
    const char* member;
    std::function<void(ISDownloadUtil*)> call;
};

const TransferRow transferRows[] = {
    {"DownloadFile",
     [](ISDownloadUtil* u) {
         u->DownloadFile(CComVariant(u"vkcuid:///nothing"), CComBSTR(u"/nonexistent/x.rpt"));
     }},
    {"UploadFile",
     [](ISDownloadUtil* u) {
         u->UploadFile(CComBSTR(u"/nonexistent/x.rpt"), CComVariant(u"vkcuid:///nothing"));
     }},
    {"CreateAndUploadFile",
     [](ISDownloadUtil* u) {
         CComVariant made;
         u->CreateAndUploadFile(CComBSTR(u"/nonexistent/x.rpt"), CComVariant(u"vkcuid:///nothing"),
                                CComBSTR(u"x"), CComBSTR(u".rpt"), VARIANT_FALSE, &made);
     }},
    {"DownloadInfoObject",
     [](ISDownloadUtil* u) {
         CComPtr<ISEnterpriseDownloadUtil> util;
         u->QueryInterface(ISEnterpriseDownloadUtil::iid, util.out());
         CComVariant file(u"/nonexistent/x.rpt");
         ISEnterpriseDownloadUtil* raw = util.get();
         util.Release();
         raw->DownloadInfoObject(CComBSTR(u"vkcuid:///nothing"), &file);
     }},
    {"UploadInfoObject",
     [](ISDownloadUtil* u) {
         CComPtr<ISEnterpriseDownloadUtil> util;
         u->QueryInterface(ISEnterpriseDownloadUtil::iid, util.out());
         ISEnterpriseDownloadUtil* raw = util.get();
         util.Release();
         raw->UploadInfoObject(CComVariant(u"/nonexistent/x.rpt"), CComBSTR(u"vkcuid:///nothing"));
     }},
    {"CreateAndUploadInfoObject",
     [](ISDownloadUtil* u) {
         CComPtr<ISEnterpriseDownloadUtil> util;
         u->QueryInterface(ISEnterpriseDownloadUtil::iid, util.out());
         ISEnterpriseDownloadUtil* raw = util.get();
         util.Release();
         CComBSTR uri;
         raw->CreateAndUploadInfoObject(CComVariant(u"/nonexistent/x.rpt"), CComVariant(u"vkcuid:///nothing"),
                                        CComBSTR(u"x"), CComVariant(u"QuarzelEnterprise.Report"),
                                        VARIANT_FALSE, &uri);
     }},
};

class utilityTransfer : public moduleClient, public testing::WithParamInterface<TransferRow>
{
};

TEST_P(utilityTransfer, OutlivesASessionThatDropsTheUtilityWhenAskedForItsStore)
{
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"QuarzelReports.EnterpriseDownloadUtil", &clsid), S_OK);
    CComPtr<ISDownloadUtil> transfer;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ISDownloadUtil::iid, transfer.out()), S_OK);
    CComPtr<ISEnterpriseDownloadUtil> util;
    transfer.QueryInterface(util);
    auto session = Make<DroppingSession>();
    ASSERT_EQ(util->put_EnterpriseSession(static_cast<IEnterpriseSession*>(session.get())), S_OK);
    util.Release();
    ISDownloadUtil* raw = transfer.get();
    session->owned.Attach(transfer.Detach());
    GetParam().call(raw);
}

INSTANTIATE_TEST_SUITE_P(everyTransfer, utilityTransfer, testing::ValuesIn(transferRows),
                         [](const testing::TestParamInfo<TransferRow>& row) {
                             return std::string(row.param.member);
                         });

// The store asks the list it commits for the session's own interface: the list's code runs.
TEST_F(moduleClient, TheStoreOutlivesAListThatDropsItWhileItIsAskedForItsObjects)
{
    CComPtr<IInfoStore> store = RepositoryStore();
    ASSERT_TRUE(store);
    CComPtr<LendingList> list(new LendingList);
    ASSERT_EQ(store->NewInfoObjects(&list->real), S_OK);
    IInfoStore* raw = store.get();
    CComPtr<IUnknown> owner;
    owner.Attach(store.Detach());
    list->beforeLending = [&] { owner.Release(); };
    EXPECT_EQ(raw->Commit(list), S_OK);
}

TEST_F(moduleClient, ACommitThatSucceedsLeavesNoErrorTheListSet)
{
    CComPtr<IInfoStore> store = RepositoryStore();
    ASSERT_TRUE(store);
    CComPtr<LendingList> list(new LendingList);
    ASSERT_EQ(store->NewInfoObjects(&list->real), S_OK);
    list->beforeLending = [] { SetClientError(); };
    SetErrorInfo(0, nullptr);
    ASSERT_EQ(store->Commit(list), S_OK);
    EXPECT_FALSE(ErrorLeft());
}

// The page asks its session for the server's version as it starts, and for its store (or hands
// it to the browser) in the members that look into the repository: the session's code may let
// the page go, or hand the page another session, which lets go of the one being asked.
enum class SessionAct { dropThePage, replaceTheSession };

struct PageRow {
    const char* member;
    // Whether the session acts as the page starts; else it acts in the member, after the start.
    bool actsAsThePageStarts;
    std::function<void(ISEnterprisePageInfo*)> call;
};

const PageRow pageRows[] = {
    {"Init", true, [](ISEnterprisePageInfo* page) { page->Init(); }},
};

class pageMember : public moduleClient, public testing::WithParamInterface<std::tuple<PageRow, SessionAct>>
{
};

// The session answers neither its version nor its store: the page is started on the oldest
// browser, and members that need the store fail, but on a whole page.
TEST_P(pageMember, EndsOnAWholePageWhateverTheSessionDoesInside)
{
    const auto& [row, act] = GetParam();
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"QuarzelReports.EnterprisePageInfo", &clsid), S_OK);
    CComPtr<ISEnterprisePageInfo> page;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ISEnterprisePageInfo::iid, page.out()), S_OK);
    ISEnterprisePageInfo* raw = page.get();
    VersionSession* asked = nullptr;
    {
        auto session = Make<VersionSession>();
        asked = session.get();
        ASSERT_EQ(raw->put_EnterpriseSession(static_cast<IEnterpriseSession*>(session.get())), S_OK);
    }
    const auto arm = [&] {
        if (act == SessionAct::dropThePage)
            asked->whenCalled = [&page] { page.Release(); };
        else
            asked->whenCalled = [raw] { raw->put_EnterpriseSession(nullptr); };
    };
    CComPtr<ISEnterprisePageInfo> keep = act == SessionAct::dropThePage ? nullptr : page;
    if (row.actsAsThePageStarts)
        arm();
    else {
        raw->Init();
        arm();
    }
    row.call(raw);
}

INSTANTIATE_TEST_SUITE_P(
    membersUsingTheSession, pageMember,
    testing::Combine(testing::ValuesIn(pageRows),
                     testing::Values(SessionAct::dropThePage, SessionAct::replaceTheSession)),
    [](const testing::TestParamInfo<std::tuple<PageRow, SessionAct>>& info) {
        return std::string(std::get<0>(info.param).member) +
               (std::get<1>(info.param) == SessionAct::dropThePage ? "_dropThePage" : "_replaceTheSession");
    });
