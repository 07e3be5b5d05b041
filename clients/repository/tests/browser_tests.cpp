// The browser control hosted as a container hosts it, on a repository the tool makes: what
// a folder lists, the events, opening folders, and the filters and columns it refuses.
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "repository/repository_interfaces.h"
#include "tests/server/repository_test_support.h"

#include "com/events.h"
#include "com/runtime.h"
#include "uilib/control/control_host.h"

#include <QAbstractButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fstream>

namespace fs = std::filesystem;
using repotest::repotool;

namespace
{

// Each test starts on a fresh registry with a repository made by the tool. It has the folders
// Reports and Archive, documents b, A and cube in Reports, old in Archive, and a subfolder
// Reports/Q1. A user logs on, and the generation-1000 browser is hosted with that session.
class repositoryBrowser : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        // COM is set up apartment-threaded on this thread, where the control and its window live.
        // TearDown undoes it last.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(LoadRegisteredModule(REPOSITORY_MODULE));
        const std::string repo = (fs::path(folder_) / "repo").string();
        ASSERT_EQ(repotool("init " + repo + " --name Sales"), 0);
        // The second argument is fed to the tool as its input, here the user's password.
        ASSERT_EQ(repotool("user Sales alice", "s3cret\n"), 0);
        const std::string file = (fs::path(folder_) / "bytes").string();
        // The same small file is the contents of every document put below.
        std::ofstream(file) << "bytes";
        for (const char* path : {"Reports/b", "Reports/A", "Archive/old"})
            ASSERT_EQ(repotool("put Sales " + file + " " + path), 0);
        // Only the cube gets an explicit kind, so a filter on kind can drop it while b and A keep
        // the default kind shown later in the Kind column.
        ASSERT_EQ(repotool("put Sales " + file + " Reports/cube QuarzelEnterprise.CubeView"), 0);
        ASSERT_EQ(repotool("mkdir Sales Reports/Q1"), 0);

        CComPtr<ISessionManager> manager;
        ASSERT_EQ(
            CoCreateInstance(CLSID_SessionManager, nullptr, CLSCTX_ALL, ISessionManager::iid, manager.out()),
            S_OK);
        ASSERT_EQ(manager->Logon(CComBSTR(u"alice"), CComBSTR(u"s3cret"), CComBSTR(u"Sales"), CComBSTR(u""),
                                 &session_),
                  S_OK);
        host_ = std::make_unique<uilib::ControlHost>();
        host_->resize(400, 300);
        ASSERT_EQ(host_->CreateControl(u"Tesmocad.RepositoryBrowser.1000"), S_OK);
        browser_ = host_->Control<IRepositoryBrowser>();
        ASSERT_TRUE(browser_);
        ASSERT_EQ(browser_->SetSession(session_), S_OK);
    }
    void TearDown() override
    {
        // Browser, then host, then session are released before CoUninitialize, so no COM pointer
        // outlives the apartment.
        browser_.Release();
        host_.reset();
        session_.Release();
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    QTreeWidget* list() const
    {
        // The tree is found by its object name inside the control's window.
        return host_->ControlWindow()->findChild<QTreeWidget*>(QStringLiteral("objectList"));
    }
    // The rows shown, a name per row (the cells of a row joined by "|").
    std::vector<std::string> rows() const
    {
        std::vector<std::string> shown;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            std::string row;
            for (int c = 0; c < list()->columnCount(); ++c)
                row += (c ? "|" : "") + list()->topLevelItem(i)->text(c).toStdString();
            shown.push_back(row);
        }
        return shown;
    }
    // Gives the row count when the name is not shown, since std::find then returns end().
    int rowOf(const char* name) const
    {
        const auto shown = rows();
        return int(std::find(shown.begin(), shown.end(), name) - shown.begin());
    }
    // Emits itemActivated directly, as the tree would on a double-click.
    void doubleClick(int row) { emit list()->itemActivated(list()->topLevelItem(row), 0); }
    // Gives an empty title for a null object or one without IInfoObject.
    static std::u16string titleOf(IUnknown* object)
    {
        CComPtr<IInfoObject> info;
        CComBSTR title;
        if (object && SUCCEEDED(object->QueryInterface(IInfoObject::iid, info.out())))
            info->GetTitle(&title);
        return std::u16string(title.view());
    }
    std::u16string currentTitle() const
    {
        CComPtr<IUnknown> current;
        EXPECT_EQ(browser_->GetCurrentObject(&current), S_OK);
        return titleOf(current);
    }

    CComPtr<IEnterpriseSession> session_;
    std::unique_ptr<uilib::ControlHost> host_;
    CComPtr<IRepositoryBrowser> browser_;
};

using Rows = std::vector<std::string>;

} // namespace

TEST_F(repositoryBrowser, ListsFoldersThenDocumentsAndOpensFoldersUnlessASinkSaysNo)
{
    // The root folder is the current object but is not one of the rows.
    EXPECT_EQ(rows(), (Rows{"Archive", "Reports"})) << "the root is no row of itself";
    EXPECT_EQ(currentTitle(), u"Root");

    com::EventSink sink(DIID_RepositoryBrowserEvents);
    std::vector<std::u16string> selected;
    bool keepPlace = false;
    std::vector<std::u16string> doubleClicked;
    sink.On(DISPID_BROWSER_SELECTED, [&](DISPPARAMS& p) {
        selected.push_back(titleOf(com::EventArgument(p, 0).punkVal));
        return S_OK;
    });
    sink.On(DISPID_BROWSER_DOUBLECLICKED, [&](DISPPARAMS& p) {
        doubleClicked.push_back(titleOf(com::EventArgument(p, 0).punkVal));
        // The second argument is a by-reference flag that arrives as VARIANT_TRUE; a sink that
        // sets it to VARIANT_FALSE keeps the browser in its folder.
        VARIANT_BOOL* proceed = com::EventArgument(p, 1).pboolVal;
        EXPECT_EQ(*proceed, VARIANT_TRUE);
        if (keepPlace)
            *proceed = VARIANT_FALSE;
        return S_OK;
    });
    ASSERT_EQ(sink.Advise(browser_), S_OK);

    // Both double-clicks raise the event, so doubleClicked holds Reports twice, but only the
    // second opens the folder.
    keepPlace = true;
    doubleClick(rowOf("Reports"));
    EXPECT_EQ(currentTitle(), u"Root") << "a sink said no";
    keepPlace = false;
    doubleClick(rowOf("Reports"));
    EXPECT_EQ(currentTitle(), u"Reports");
    EXPECT_EQ(doubleClicked, (std::vector<std::u16string>{u"Reports", u"Reports"}));
    // A sorts before b despite its upper case, and the folder Q1 precedes all documents.
    EXPECT_EQ(rows(), (Rows{"Q1", "A", "b", "cube"}))
        << "folders first, then documents by name ignoring case";

    list()->setCurrentItem(list()->topLevelItem(rowOf("b")));
    EXPECT_EQ(selected, (std::vector<std::u16string>{u"b"}));
    doubleClick(rowOf("b"));
    EXPECT_EQ(currentTitle(), u"Reports") << "a document opens nothing";

    // The condition's value is in lower case, yet A and b stay: the test expects kinds to match
    // regardless of case.
    ASSERT_EQ(browser_->SetFilter(CComBSTR(u"SI_PROGID = 'quarzelenterprise.report'")), S_OK);
    EXPECT_EQ(rows(), (Rows{"Q1", "A", "b"})) << "the filter narrows documents, never folders";

    ASSERT_EQ(browser_->AddBrowserColumn(CComBSTR(u"Kind"), CComBSTR(u"SI_PROGID")), S_OK);
    // The added column follows Name, so each row now has two cells joined by "|".
    EXPECT_EQ(rows().back(), "b|QuarzelEnterprise.Report");
    CComBSTR headers;
    ASSERT_EQ(browser_->GetColumnHeaders(&headers), S_OK);
    EXPECT_EQ(headers.view(), u"Name, Kind");
    // The column of names speaks the user's language (the satellite beside the module).
    const char* before = std::getenv("LC_ALL");
    // LC_ALL is saved and then restored or unset as it was, so the language change stays within
    // this one call.
    const std::string saved = before ? before : "";
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    CComBSTR italian;
    ASSERT_EQ(browser_->GetColumnHeaders(&italian), S_OK);
    before ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
    // Only the built-in header is translated; the added header stays as it was given.
    EXPECT_EQ(italian.view(), u"Nome, Kind");
    ASSERT_EQ(browser_->SetNamesOnly(VARIANT_TRUE), S_OK);
    EXPECT_EQ(rows().back(), "b");

    auto* up = host_->ControlWindow()->findChild<QWidget*>(QStringLiteral("upButton"));
    ASSERT_TRUE(up);
    // Clicked is emitted directly on the button found by name; from Reports it goes up to the
    // root.
    emit static_cast<QAbstractButton*>(up)->clicked();
    EXPECT_EQ(currentTitle(), u"Root");
    // An unknown id is refused, and the browser stays where it was.
    ASSERT_EQ(browser_->ShowFolder(999), E_INVALIDARG);
    EXPECT_EQ(currentTitle(), u"Root") << "a folder that is not there leaves the browser where it was";
    sink.Unadvise();
}

TEST_F(repositoryBrowser, RefusesWhatIsNoConditionOrPropertyAndKeepsItsPlace)
{
    // Opens Reports and filters it down to b. Every later refusal must leave that listing
    // unchanged.
    doubleClick(rowOf("Reports"));
    ASSERT_EQ(browser_->SetFilter(CComBSTR(u"SI_NAME = 'b'")), S_OK);
    const Rows before = rows();
    for (const char16_t* filter : {u"SI_NAME = 'x' OR 1=1", u"SI_NAME = 'b'); DELETE FROM objects; --",
                                   u"SI_NAME LIKE '%'", u"1", u"SI_NAME = 'b') OR (SI_PARENTID = 0"}) {
        // Each refused filter returns E_INVALIDARG and the rows stay as they were.
        EXPECT_EQ(browser_->SetFilter(CComBSTR(filter)), E_INVALIDARG) << com::ToUtf8(filter);
        EXPECT_EQ(rows(), before);
    }
    for (const char16_t* names : {u"*", u"SI_ID; DROP TABLE objects", u"SI_ID FROM CI_INFOOBJECTS"})
        EXPECT_EQ(browser_->SetMoreProperties(CComBSTR(names)), E_INVALIDARG) << com::ToUtf8(names);
    // A comma-separated list of plain property names is accepted.
    EXPECT_EQ(browser_->SetMoreProperties(CComBSTR(u"SI_TURNONREPOSITORY, SI_OWNER")), S_OK);
    // A column's property must be a single plain name: empty, two names and a quote are all
    // refused.
    for (const char16_t* property : {u"", u"SI_NAME, SI_ID", u"name'"})
        EXPECT_EQ(browser_->AddBrowserColumn(CComBSTR(u"Bad"), CComBSTR(property)), E_INVALIDARG)
            << com::ToUtf8(property);
    EXPECT_EQ(rows(), before);
    // The tool's check exits with 0 after all the refused calls.
    EXPECT_EQ(repotool("check Sales"), 0);
}

TEST_F(repositoryBrowser, EveryGenerationIsTheSameBrowser)
{
    for (const char16_t* progId : {u"Tesmocad.RepositoryBrowser.900", u"Tesmocad.RepositoryBrowser.800"}) {
        // Each host lives only for one pass of the loop, so each generation is created and
        // destroyed on its own.
        uilib::ControlHost other;
        ASSERT_EQ(other.CreateControl(progId), S_OK) << com::ToUtf8(progId);
        auto browser = other.Control<IRepositoryBrowser>();
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->SetSession(session_), S_OK);
        CComPtr<IUnknown> current;
        EXPECT_EQ(browser->GetCurrentObject(&current), S_OK);
        // With the same session, each generation starts at the root, as the 1000 one does.
        EXPECT_EQ(titleOf(current), u"Root");
    }
}
