// The repository page against the page contract: on a repository the tool made (the real
// browser hosted as the dialog hosts it), and with a recording browser for what the page
// passes on and which browser it picks.
#include "enterprise_page_interfaces.h"
#include "enterprise_test_support.h"
#include "forms/testing.h"
#include "tests/server/recording_repository.h"
#include "user_page_interfaces.h"

#include "com/object.h"
#include "com/registry.h"
#include "uilib/control/control_host.h"
#include "uilib/control/window_handle.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <fstream>

namespace fs = std::filesystem;
using repotest::errorText;
using repotest::repotool;

namespace
{

// A listener that writes what it is told: "selection(changed)", "double", "doubleEx(title)".
class Listener : public com::ObjectRoot, public ISVaultpickUserPageListenerEx
{
  public:
    // When extended is false, the extended interface is hidden, so the page sees only the plain
    // listener and reports double clicks through OnDoubleClicked; the opening test relies on this.
    void* FindInterface(REFIID iid)
    {
        if (iid == ISVaultpickUserPageListenerEx::iid && !extended)
            return nullptr;
        return com::FindIn<Listener, ISVaultpickUserPageListener, ISVaultpickUserPageListenerEx>(this, iid);
    }
    HRESULT OnSelectionChanged(ISVaultpickUserPageInfo*, VARIANT_BOOL changed) override
    {
        // VARIANT_BOOL is tested for nonzero, so any true value is recorded as "selection(true)".
        heard.push_back(std::string("selection(") + (changed ? "true" : "false") + ")");
        return S_OK;
    }
    HRESULT OnDoubleClicked(ISVaultpickUserPageInfo*) override
    {
        heard.push_back("double");
        return S_OK;
    }
    HRESULT OnDoubleClickedEx(ISVaultpickUserPageInfo*, VARIANT item) override
    {
        // The title is read only when the item holds a non-null dispatch pointer that answers
        // IInfoObject; otherwise it stays empty and the record is "doubleEx()".
        CComPtr<IInfoObject> object;
        CComBSTR title;
        if (item.vt == VT_DISPATCH && item.pdispVal &&
            SUCCEEDED(item.pdispVal->QueryInterface(IInfoObject::iid, object.out())))
            object->GetTitle(&title);
        heard.push_back("doubleEx(" + title.utf8() + ")");
        return S_OK;
    }
    // This is read on every interface query, so MakeListener can set it after creation and still
    // decide what the page finds.
    bool extended = true;
    // Calls are kept in arrival order, and the tests compare the whole vector, so both extra calls
    // and reordered calls fail.
    std::vector<std::string> heard;
};

// The object is created through its plain listener interface and then cast back to Listener. That
// cast holds because com::Create made a Listener.
CComPtr<Listener> MakeListener(bool extended)
{
    CComPtr<ISVaultpickUserPageListener> made;
    EXPECT_EQ(com::Create<Listener>(nullptr, ISVaultpickUserPageListener::iid,
                                    reinterpret_cast<void**>(made.out())),
              S_OK);
    CComPtr<Listener> listener(static_cast<Listener*>(made.get()));
    listener->extended = extended;
    return listener;
}

// The fixture adds to EnterpriseFixture a repository holding Reports/Summary and a Locked folder.
// logon, makePage and host build a session, a page and a hosted control in that order, and
// TearDown releases them.
class enterprisePage : public EnterpriseFixture
{
  protected:
    void SetUp() override
    {
        EnterpriseFixture::SetUp();
        // The document's bytes are written locally and then stored as Summary inside Reports, so
        // every test starts with one folder that holds one document.
        const std::string file = (fs::path(folder_) / "report.rpt").string();
        std::ofstream(file) << "report bytes";
        ASSERT_EQ(repotool("put Sales " + file + " Reports/Summary"), 0);
        ASSERT_EQ(repotool("mkdir Sales Locked"), 0);
        // Denying the test user on Locked gives CheckIfFileExists its E_FAIL case and the rights
        // message that errorText returns afterwards.
        ASSERT_EQ(repotool("deny Sales Locked alice"), 0);
    }
    void TearDown() override
    {
        // The page is disposed while the host still holds its control. The host goes next, then
        // both page references, and the session last.
        if (page_)
            page_->Dispose();
        host_.reset();
        info_.Release();
        page_.Release();
        session_.Release();
        EnterpriseFixture::TearDown();
    }
    void logon()
    {
        CComPtr<ISessionManager> manager;
        // The session manager comes from the registry; the session it returns is stored so that
        // makePage can give it to the page.
        ASSERT_EQ(
            CoCreateInstance(CLSID_SessionManager, nullptr, CLSCTX_ALL, ISessionManager::iid, manager.out()),
            S_OK);
        ASSERT_EQ(manager->Logon(CComBSTR(u"alice"), CComBSTR(u"s3cret"), CComBSTR(u"Sales"), CComBSTR(u""),
                                 &session_),
                  S_OK);
    }
    void makePage()
    {
        ASSERT_EQ(CoCreateInstance(CLSID_EnterprisePageInfo, nullptr, CLSCTX_ALL, ISEnterprisePageInfo::iid,
                                   info_.out()),
                  S_OK);
        // info_ and page_ are two interfaces of one object, so a property set on one shows through
        // the other.
        ASSERT_EQ(info_.QueryInterface(page_), S_OK);
        // The session is passed on only when logon ran first; tests that skip logon therefore
        // reach the page's own logon prompt.
        if (session_) {
            ASSERT_EQ(info_->put_EnterpriseSession(session_), S_OK);
        }
    }
    // The page initialised, its control hosted and told so in `mode`.
    void host(LONG mode)
    {
        // Init has to come before get_ActiveXControl. The host is sized before the control is
        // attached, and OnControlHosted gets the host's window handle and the dialog mode.
        ASSERT_EQ(info_->Init(), S_OK);
        CComPtr<IUnknown> control;
        ASSERT_EQ(page_->get_ActiveXControl(&control), S_OK);
        host_ = std::make_unique<uilib::ControlHost>();
        host_->resize(500, 300);
        ASSERT_EQ(host_->AttachControl(control), S_OK);
        ASSERT_EQ(page_->OnControlHosted(uilib::HandleOfWindow(host_.get()), mode), S_OK);
    }
    QTreeWidget* list() const
    {
        // The browser's list is found by object name inside the hosted window, and it is searched
        // again on each call.
        return host_->ControlWindow()->findChild<QTreeWidget*>(QStringLiteral("objectList"));
    }
    int rowOf(const QString& name) const
    {
        // The search is linear over top-level rows and compares column 0 exactly.
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            if (list()->topLevelItem(i)->text(0) == name)
                return i;
        // A missing name is a non-fatal failure, and -1 is returned so that callers such as
        // ASSERT_GE can check the result themselves.
        ADD_FAILURE() << name.toStdString() << " is not listed";
        return -1;
    }
    // Making a row current is what drives the page's selection notification.
    void select(const char* name) { list()->setCurrentItem(list()->topLevelItem(rowOf(name))); }
    // itemActivated is emitted without first making the row current, so a double click here brings
    // no selection call of its own.
    void doubleClick(const char* name) { emit list()->itemActivated(list()->topLevelItem(rowOf(name)), 0); }
    std::u16string uriOf(const char16_t* name)
    {
        CComPtr<IUnknown> service;
        // The InfoStore service comes from the session, and objects are looked up by exact
        // SI_NAME.
        session_->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service);
        CComPtr<IInfoStore> store;
        service.QueryInterface(store);
        CComPtr<IInfoObjectList> found;
        store->Query(
            CComBSTR(u"SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = '" + std::u16string(name) + u"'"),
            &found);
        CComPtr<IInfoObject> object;
        // Item is one-based, so 1 is the first match. When there is no match, the result is an
        // empty string, which matches the root path.
        if (!found || FAILED(found->Item(CComVariant(LONG(1)), &object)))
            return {};
        CComBSTR cuid;
        object->GetCuid(&cuid);
        return u"vkcuid:///" + std::u16string(cuid.view());
    }
    std::u16string pathName()
    {
        CComBSTR path;
        // The expectation is non-fatal, so a failed call still returns whatever path was filled,
        // empty if none.
        EXPECT_EQ(page_->get_PathName(&path), S_OK);
        return std::u16string(path.view());
    }
    std::u16string fileName()
    {
        CComBSTR name;
        EXPECT_EQ(page_->get_FileName(&name), S_OK);
        return std::u16string(name.view());
    }

    // These are released in TearDown in the opposite order of creation.
    CComPtr<IEnterpriseSession> session_;
    CComPtr<ISEnterprisePageInfo> info_;
    CComPtr<ISVaultpickUserPageInfo> page_;
    std::unique_ptr<uilib::ControlHost> host_;
};

} // namespace

TEST_F(enterprisePage, SavingTurnsASelectedDocumentIntoItsFolderAndTitleAndChecksRights)
{
    logon();
    makePage();
    // The filter narrows the list to report objects; folders still show, since the test opens
    // Reports.
    ASSERT_EQ(info_->put_Filter(CComBSTR(u"SI_PROGID = 'QuarzelEnterprise.Report'")), S_OK);
    host(vkVaultpickModeSaveAs);
    auto listener = MakeListener(true);
    EXPECT_EQ(page_->AddListener(listener), S_OK);
    // A second AddListener of the same object answers S_FALSE, and the page records it only once.
    EXPECT_EQ(page_->AddListener(listener), S_FALSE);

    EXPECT_EQ(pathName(), u"") << "at the root nothing is current";
    // Double-clicking a folder opens it and tells the extended listener the folder's title.
    doubleClick("Reports");
    select("Summary");
    EXPECT_EQ(fileName(), u"Summary");
    // In save mode, the path is the folder holding the selection, not the document.
    EXPECT_EQ(pathName(), uriOf(u"Reports")) << "the document's folder";
    CComVariant selected;
    ASSERT_EQ(page_->get_SelectedObject(&selected), S_OK);
    EXPECT_EQ(selected.vt, VT_UNKNOWN);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"doubleEx(Reports)", "selection(true)"}))
        << "a listener added twice is told once";

    // Each row gives a folder path, a name, the expected HRESULT and the expected exists flag. The
    // first row shows that names match regardless of case, because "summary" finds Summary.
    const struct {
        std::u16string path;
        const char16_t* name;
        HRESULT result;
        VARIANT_BOOL exists;
    } checks[] = {
        {uriOf(u"Reports"), u"summary", S_OK, VARIANT_TRUE},
        {uriOf(u"Reports"), u"Other", S_OK, VARIANT_FALSE},
        {u"vkcuid:///no-such-folder", u"Summary", S_OK, VARIANT_FALSE},
        {u"Reports", u"Summary", S_OK, VARIANT_FALSE}, // no URI this page resolves
        {uriOf(u"Locked"), u"Summary", E_FAIL, VARIANT_FALSE},
    };
    for (const auto& c : checks) {
        // exists starts as VARIANT_TRUE, so a VARIANT_FALSE result proves that the page wrote it.
        VARIANT_BOOL exists = VARIANT_TRUE;
        EXPECT_EQ(page_->CheckIfFileExists(CComBSTR(c.path), CComBSTR(c.name), &exists), c.result)
            << com::ToUtf8(c.path);
        EXPECT_EQ(exists, c.exists) << com::ToUtf8(c.path);
    }
    // The error text is read after the loop and comes from the Locked row, the only one that
    // fails.
    EXPECT_EQ(errorText(),
              u"\"Add objects to the folder\" right is required to save the document to folder \"Locked\".");

    // Removing twice gives S_OK and then S_FALSE, just as adding twice does.
    EXPECT_EQ(page_->RemoveListener(listener), S_OK);
    EXPECT_EQ(page_->RemoveListener(listener), S_FALSE);
}

TEST_F(enterprisePage, OpeningGivesDocumentsAndOpensFoldersOnDoubleClick)
{
    logon();
    makePage();
    host(vkVaultpickModeOpen);
    // A plain listener is used, so the double clicks below arrive as "double" and not "doubleEx".
    auto plain = MakeListener(false);
    ASSERT_EQ(page_->AddListener(plain), S_OK);
    select("Reports");
    EXPECT_EQ(fileName(), u"");
    CComVariant selected;
    ASSERT_EQ(page_->get_SelectedObject(&selected), S_OK);
    // In open mode, a folder selected at the root gives no file name and an empty selected object.
    EXPECT_EQ(selected.vt, VT_EMPTY) << "a folder alone is no selection at the root";
    doubleClick("Reports");
    ASSERT_GE(rowOf("Summary"), 0) << "the folder opened";
    select("Summary");
    EXPECT_EQ(fileName(), u"Summary");
    EXPECT_EQ(pathName(), uriOf(u"Summary")) << "opening names the document itself";
    doubleClick("Summary");
    // The calls are selection for Reports, double for Reports, selection for Summary, and double
    // for Summary.
    EXPECT_EQ(plain->heard,
              (std::vector<std::string>{"selection(true)", "double", "selection(true)", "double"}));
}

TEST_F(enterprisePage, NewFolderAsksForAName)
{
    logon();
    makePage();
    host(vkVaultpickModeSaveAs);
    // ScriptedMessageBoxes records each message box, so its prompt, title and style can be checked
    // afterwards.
    forms::testing::ScriptedMessageBoxes boxes;
    OnModal([](QDialog& dialog) {
        // The first click comes with an empty name; it raises the information box and leaves the
        // dialog open.
        Click(dialog, 1);
        ASSERT_TRUE(dialog.isVisible()) << "an empty name keeps the window";
        qobject_cast<QLineEdit*>(uilib::FindControl(&dialog, 204))->setText(QStringLiteral("Q1"));
        Click(dialog, 1);
    });
    ASSERT_EQ(page_->CreateFolder(), S_OK);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].prompt, "Please specify a folder name.");
    EXPECT_EQ(boxes.Shown()[0].title, "Create New Folder");
    EXPECT_EQ(boxes.Shown()[0].style, forms::msg::Information);
    // The new folder appears in the list without any explicit refresh.
    EXPECT_GE(rowOf("Q1"), 0) << "the browser shows the new folder";

    OnModal([](QDialog& dialog) {
        // "q1" differs from the existing Q1 only in case, and the page reports it as a clash.
        qobject_cast<QLineEdit*>(uilib::FindControl(&dialog, 204))->setText(QStringLiteral("q1"));
        Click(dialog, 1);
    });
    EXPECT_EQ(page_->CreateFolder(), HRESULT(0x80071392)) << "a folder of that name exists";
    // Closing the name dialog through control 2 still gives S_OK, with no folder made.
    OnModal([](QDialog& dialog) { Click(dialog, 2); });
    EXPECT_EQ(page_->CreateFolder(), S_OK);
}

TEST_F(enterprisePage, WithoutSessionItAsksForALogon)
{
    makePage();
    // Init succeeds without a session; the name and icon are available before any logon.
    ASSERT_EQ(info_->Init(), S_OK);
    CComBSTR name;
    ASSERT_EQ(page_->get_PageName(&name), S_OK);
    EXPECT_EQ(name.view(), u"Enterprise");
    CComPtr<IPictureDisp> icon;
    ASSERT_EQ(page_->get_Icon(&icon), S_OK);
    EXPECT_TRUE(icon);

    // The handler is registered before the call that shows the logon dialog. Dismissing it through
    // control 2 gives S_FALSE and no control.
    OnModal([](QDialog& dialog) { Click(dialog, 2); });
    CComPtr<IUnknown> control;
    EXPECT_EQ(page_->get_ActiveXControl(&control), S_FALSE);
    EXPECT_FALSE(control);
    // The second attempt fills the system, user, password and account kind, then accepts. This
    // creates the control and a session that the page keeps.
    OnModal([](QDialog& dialog) {
        qobject_cast<QComboBox*>(uilib::FindControl(&dialog, 1003))->setEditText(QStringLiteral("Sales"));
        qobject_cast<QLineEdit*>(uilib::FindControl(&dialog, 1005))->setText(QStringLiteral("alice"));
        qobject_cast<QLineEdit*>(uilib::FindControl(&dialog, 1006))->setText(QStringLiteral("s3cret"));
        auto* kinds = qobject_cast<QComboBox*>(uilib::FindControl(&dialog, 1004));
        kinds->setCurrentIndex(kinds->findText(QStringLiteral("Repository account")));
        Click(dialog, 1);
    });
    ASSERT_EQ(page_->get_ActiveXControl(&control), S_OK);
    EXPECT_TRUE(control);
    CComPtr<IUnknown> session;
    ASSERT_EQ(info_->get_EnterpriseSession(&session), S_OK);
    EXPECT_TRUE(session);
}

TEST_F(enterprisePage, TheBrowserFollowsTheServerVersion)
{
    // Each case gives the server version to set, the browser class expected for it, and what
    // put_MoreProperties("*") must return.
    const struct {
        const char* version; // none: the repository has none
        const char16_t* browser;
        HRESULT refusedProperties; // "*" is no property list: only a browser told of it refuses it
    } cases[] = {
        {nullptr, u"{21123694-DC1F-11D2-BDB7-0010A4F29E70}", S_OK},
        {"850", u"{21123694-DC1F-11D2-BDB7-0010A4F29E70}", S_OK},
        {"900", u"{BC0A93F3-5872-4026-A96E-0094A89F4C99}", E_INVALIDARG},
        {"1100", u"{AA8AA192-3439-4714-8390-BD4C112A384C}", E_INVALIDARG},
    };
    for (const auto& c : cases) {
        if (c.version) {
            // The version stays set in the repository, so the cases run from no version upwards.
            ASSERT_EQ(repotool(std::string("version Sales ") + c.version), 0);
        }
        // A new session and page are made for each case, because the browser is chosen at Init
        // from the logged-on session.
        session_.Release();
        info_.Release();
        page_.Release();
        logon();
        makePage();
        ASSERT_EQ(info_->Init(), S_OK);
        CComPtr<IUnknown> control;
        ASSERT_EQ(page_->get_ActiveXControl(&control), S_OK);
        CComPtr<IPersist> persist;
        ASSERT_EQ(control.QueryInterface(persist), S_OK);
        CLSID clsid{};
        persist->GetClassID(&clsid);
        EXPECT_EQ(com::GuidToString(clsid), c.browser) << (c.version ? c.version : "none");
        EXPECT_EQ(info_->put_MoreProperties(CComBSTR(u"*")), c.refusedProperties)
            << (c.version ? c.version : "none");
        // Each page is disposed before the next case releases it.
        page_->Dispose();
    }
}

TEST_F(enterprisePage, WithoutSessionTheNewestBrowserOrAnOlderOneWhenAllowed)
{
    // The registry entry for the newest browser class is removed, so only older browsers remain
    // registered.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{AA8AA192-3439-4714-8390-BD4C112A384C}"),
              ERROR_SUCCESS);
    // VARIANT_TRUE runs first; there Init must fail because the newest browser is missing.
    for (VARIANT_BOOL latestOnly : {VARIANT_TRUE, VARIANT_FALSE}) {
        info_.Release();
        page_.Release();
        makePage();
        ASSERT_EQ(info_->put_LatestVersionVKOnly(latestOnly), S_OK);
        const HRESULT hr = info_->Init();
        if (latestOnly) {
            EXPECT_TRUE(FAILED(hr)) << "the newest browser is not registered";
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        // With older browsers allowed, the page falls back to one that refuses "*", as the newer
        // browsers do in the version test.
        ASSERT_EQ(info_->put_MoreProperties(CComBSTR(u"*")), E_INVALIDARG) << "900 takes the properties";
    }
}

namespace
{
// A browser that writes each call the page makes and answers it; it has no events, so the
// page's connecting to them fails last.
class RecordingBrowser : public com::ObjectRoot, public recording::NoDispatch<IRepositoryBrowser>
{
  public:
    void* FindInterface(REFIID iid)
    {
        // The object answers IRepositoryBrowser and IDispatch through it, and nothing else, so the
        // page has no event source to connect to.
        return com::FindIn<RecordingBrowser, IRepositoryBrowser, com::Via<IDispatch, IRepositoryBrowser>>(
            this, iid);
    }
    HRESULT SetSession(IUnknown* session) override
    {
        return note(session ? "SetSession(session)" : "SetSession()");
    }
    HRESULT SetMultipleSelection(VARIANT_BOOL allowed) override
    {
        // VARIANT_BOOL is printed as a number, so true is recorded as -1 and false as 0.
        return note("SetMultipleSelection(" + std::to_string(allowed) + ")");
    }
    HRESULT SetUpButtonShown(VARIANT_BOOL shown) override
    {
        return note("SetUpButtonShown(" + std::to_string(shown) + ")");
    }
    HRESULT SetFilter(BSTR condition) override
    {
        return note("SetFilter(" + CComBSTR(condition).utf8() + ")");
    }
    HRESULT SetMoreProperties(BSTR names) override
    {
        return note("SetMoreProperties(" + CComBSTR(names).utf8() + ")");
    }
    HRESULT ShowRoot() override { return note("ShowRoot"); }
    HRESULT Refresh() override { return note("Refresh"); }
    HRESULT GetColumnHeaders(BSTR* headers) override
    {
        *headers = CComBSTR(u"Name").Detach();
        return note("GetColumnHeaders");
    }
    HRESULT SetNamesOnly(VARIANT_BOOL namesOnly) override
    {
        return note("SetNamesOnly(" + std::to_string(namesOnly) + ")");
    }
    HRESULT AddBrowserColumn(BSTR header, BSTR property) override
    {
        return note("AddBrowserColumn(" + CComBSTR(header).utf8() + "," + CComBSTR(property).utf8() + ")");
    }
    HRESULT ShowFolder(LONG folderId) override
    {
        return note("ShowFolder(" + std::to_string(folderId) + ")");
    }
    HRESULT GetCurrentObject(IUnknown** object) override
    {
        *object = nullptr;
        return note("GetCurrentObject");
    }

    // The log is function-static and shared by every instance for the whole run, so the test
    // clears it before each recorded hosting.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }

  private:
    // Every call is recorded and answered with S_OK, so the page never takes an error path before
    // connecting to events.
    static HRESULT note(const std::string& call)
    {
        Log().push_back(call);
        return S_OK;
    }
};

class RecordingBrowserFactory : public com::ObjectRoot, public IClassFactory
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<RecordingBrowserFactory, IClassFactory>(this, iid); }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        // Aggregation is refused; without an outer object a RecordingBrowser is made for each
        // request.
        return com::CreateNotAggregatable<RecordingBrowser>(outer, iid, object);
    }
    // Lock counts are ignored; the object's lifetime is left to its reference count.
    HRESULT LockServer(BOOL) override { return S_OK; }
};
} // namespace

TEST_F(enterprisePage, WhatTheBrowserIsToldWhenHosted)
{
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(com::Create<RecordingBrowserFactory>(nullptr, IClassFactory::iid,
                                                   reinterpret_cast<void**>(factory.out())),
              S_OK);
    std::vector<DWORD> cookies;
    // The factory is registered for all three browser classes, so whichever class the page picks,
    // a RecordingBrowser answers.
    for (const CLSID& clsid :
         {CLSID_RepositoryBrowser1000, CLSID_RepositoryBrowser900, CLSID_RepositoryBrowser800}) {
        // A zero slot is pushed first, then its address is passed to receive the cookie for the
        // later revoke.
        cookies.push_back(0);
        ASSERT_EQ(
            CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookies.back()),
            S_OK);
    }
    using Log = std::vector<std::string>;
    // These calls come first for every version: the session, single selection, the up button, and
    // the filter.
    const Log start = {"SetSession(session)", "SetMultipleSelection(0)", "SetUpButtonShown(-1)",
                       "SetFilter(SI_NAME = 'x')"};
    // Each case gives the version to set, whether multi-column is on, and the calls expected after
    // the start. The versions run in the order 800, 1000, 900.
    const struct {
        const char* version;
        bool multiColumn;
        Log after; // after the start
    } cases[] = {
        {"800", false, {"ShowRoot", "Refresh", "GetColumnHeaders", "SetNamesOnly(-1)"}},
        {"1000",
         false,
         {"SetMoreProperties(SI_SIZE, SI_TURNONREPOSITORY, SI_TURNONREPOSITORY)", "ShowRoot", "Refresh",
          "GetColumnHeaders", "SetNamesOnly(-1)"}},
        {"900",
         true,
         {"SetMoreProperties(SI_SIZE, SI_TURNONREPOSITORY, SI_TURNONREPOSITORY)", "ShowRoot", "Refresh",
          "GetColumnHeaders", "AddBrowserColumn(Kind,SI_PROGID)", "AddBrowserColumn(Owner,SI_OWNER)",
          "GetColumnHeaders"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(repotool(std::string("version Sales ") + c.version), 0);
        session_.Release();
        info_.Release();
        page_.Release();
        logon();
        makePage();
        ASSERT_EQ(info_->put_Filter(CComBSTR(u"SI_NAME = 'x'")), S_OK);
        ASSERT_EQ(info_->put_MoreProperties(CComBSTR(u"SI_SIZE")), S_OK);
        ASSERT_EQ(info_->put_MultiColumn(c.multiColumn ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        ASSERT_EQ(info_->AddColumn(CComBSTR(u"Kind"), CComBSTR(u"SI_PROGID")), S_OK);
        ASSERT_EQ(info_->AddColumn(CComBSTR(u"Owner"), CComBSTR(u"SI_OWNER")), S_OK);
        ASSERT_EQ(info_->Init(), S_OK);
        ASSERT_EQ(info_->Init(), S_OK) << "a second Init adds the repository's property again";
        CComPtr<IUnknown> control;
        ASSERT_EQ(page_->get_ActiveXControl(&control), S_OK);
        // The log is cleared after the control is created, so only the calls made during hosting
        // are compared.
        RecordingBrowser::Log().clear();
        // Hosting is done with a zero window handle; the call fails at the event connection, after
        // all the recorded calls.
        EXPECT_TRUE(FAILED(page_->OnControlHosted(0, vkVaultpickModeSaveAs)))
            << "the recording browser has no events";
        Log expected = start;
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(RecordingBrowser::Log(), expected) << c.version;
        page_->Dispose();
    }
    // The class objects are revoked so that later tests get the registered browsers back.
    for (DWORD cookie : cookies)
        CoRevokeClassObject(cookie);
}
