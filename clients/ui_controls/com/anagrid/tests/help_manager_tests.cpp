// The help manager created from Anagrid, driving a recording help engine.
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "com/tests/self_factory.h"

#include "help_manager.h"
#include "testmain/without_application.h"
#include "uilib/clipboard/excel_opener.h"

#include "com/error_info.h"
#include "com/library.h"
#include "com/runtime.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Records every call the manager makes.
class RecordingEngine final : public SelfFactory<IHelpEngine>
{
  public:
    // One line of text per engine call, in call order; the tests compare it whole and clear it
    // between phases.
    std::vector<std::string> calls;

    // Counts every creation asked of this factory before passing it on; the first test expects 1
    // after two Init calls.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        ++created;
        return SelfFactory::CreateInstance(outer, iid, object);
    }
    // Every setter answers S_OK through record, so the manager never sees the engine fail.
    HRESULT SetFormat(LONG format) override { return record("SetFormat " + std::to_string(format)); }
    HRESULT SetLanguageFile(BSTR file) override
    {
        // A null BSTR is recorded as an empty name.
        return record("SetLanguageFile " + com::ToUtf8(file ? file : u""));
    }
    HRESULT SetBaseName(BSTR name) override
    {
        return record("SetBaseName " + com::ToUtf8(name ? name : u""));
    }
    // The first argument is not recorded, only the command and its data.
    HRESULT ShowTopic(LONG, LONG command, LONG data) override
    {
        return record("ShowTopic " + std::to_string(command) + " " + std::to_string(data));
    }
    HRESULT SetFlags(LONG flags) override { return record("SetFlags " + std::to_string(flags)); }
    int created = 0;

  private:
    HRESULT record(std::string call)
    {
        calls.push_back(std::move(call));
        return S_OK;
    }
};

class helpManager : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        unsetenv("LANG");
        unsetenv("LC_MESSAGES");
        // LC_ALL outranks LANG and LC_MESSAGES, and it is set before the module is loaded, so the
        // module's choice of language can see an Italian locale.
        setenv("LC_ALL", "it_IT.UTF-8", 1);
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        module_ = LoadRegisteredModule(ANAGRID_MODULE);
        ASSERT_NE(module_, nullptr);
        // The recording engine is registered under CLSID_HelpEngine after COM is initialised, so
        // the manager's creation of its engine reaches engine_; engine_ is a member and outlives
        // the registration.
        ASSERT_EQ(CoRegisterClassObject(CLSID_HelpEngine, static_cast<IClassFactory*>(&engine_),
                                        CLSCTX_INPROC_SERVER, 0, &cookie_),
                  S_OK);
    }
    void TearDown() override
    {
        // Revoked before CoUninitialize, the reverse of the order in SetUp.
        CoRevokeClassObject(cookie_);
        CoUninitialize();
        unsetenv("LC_ALL");
        FreshRegistry::TearDown();
    }
    // The ProgID is "QuarzelReports10.CommonControl." + name + ".1"; failures are EXPECT, so the
    // caller may get a null pointer.
    template <class I> CComPtr<I> create(const char16_t* name)
    {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID((u"QuarzelReports10.CommonControl." + std::u16string(name) + u".1").c_str(),
                                  &clsid),
                  S_OK);
        CComPtr<I> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.out()), S_OK);
        return object;
    }
    // Reads the error object the last failing call left on this thread; GetErrorInfo also clears
    // it, and with no error object the text is empty.
    static std::u16string lastError()
    {
        CComPtr<IErrorInfo> info;
        CComBSTR text;
        if (GetErrorInfo(0, &info) == S_OK && info)
            info->GetDescription(&text);
        return std::u16string(text.view());
    }

    RecordingEngine engine_;
    DWORD cookie_ = 0;
    HINSTANCE module_ = nullptr;
};

// Only a key for AddComponent and ShowHelp.
constexpr GUID component = com::Guid("{0A1B2C3D-0000-4000-8000-000000000001}");
} // namespace

TEST_F(helpManager, InitAddComponentAndShowHelpReachTheEngine)
{
    CComPtr<ISAHelpManager> manager = create<ISAHelpManager>(u"CAHelpManager");
    CComPtr<ISAHelpManager> same = create<ISAHelpManager>(u"CAHelpManager");
    EXPECT_EQ(manager.get(), same.get()) << "one manager per process";

    // Before Init and AddComponent the component is unknown, so ShowHelp fails and leaves a
    // description.
    EXPECT_EQ(manager->ShowHelp(0, &component, 100), E_FAIL);
    // In the module's language: Italian when the module chose its Italian satellite on its
    // first lock in this process, English when an earlier test locked it in another locale.
    const std::u16string noContent = lastError();
    EXPECT_TRUE(noContent == u"Failed to find the help content for the given component." ||
                noContent == u"Impossibile trovare il contenuto della guida per il componente indicato.")
        << com::ToUtf8(noContent);
    // A null settings key is refused with E_POINTER before any engine call.
    EXPECT_EQ(manager->Init(nullptr), E_POINTER);

    CComPtr<ISRegistryKey> settings = create<ISRegistryKey>(u"RegistryKey");
    settings->put_StringValue(CComBSTR(u"BaseName"), CComBSTR(u"/usr/share/help/tesmocad"));
    settings->put_LongValue(CComBSTR(u"Format"), 2);
    settings->put_StringValue(CComBSTR(u"En"), CComBSTR(u"english.html"));
    ASSERT_EQ(manager->Init(settings), S_OK);
    // No Flags value was written, so SetFlags gets 0.
    EXPECT_EQ(engine_.calls, (std::vector<std::string>{"SetFormat 2", "SetLanguageFile english.html",
                                                       "SetBaseName /usr/share/help/tesmocad", "SetFlags 0"}))
        << "no IT value on an Italian locale: the En file";
    // A second Init on the same settings reuses the engine: created stays 1.
    ASSERT_EQ(manager->Init(settings), S_OK);
    EXPECT_EQ(engine_.created, 1);

    // Pairs of help id and topic; id 100 appears twice, and the recorded "ShowTopic 1 4001" shows
    // the 4001 entry is the one shown.
    const HelpEntry entries[] = {{100, 4001}, {101, 0}, {100, 9}};
    EXPECT_EQ(manager->AddComponent(&component, 3, entries), S_OK);
    // The same component added again answers S_FALSE.
    EXPECT_EQ(manager->AddComponent(&component, 1, entries + 2), S_FALSE);
    engine_.calls.clear();
    EXPECT_EQ(manager->ShowHelp(0, &component, 100), S_OK);
    // GUID_NULL with 3 passes the command through with data 0, the "ShowTopic 3 0" below.
    EXPECT_EQ(manager->ShowHelp(0, &GUID_NULL, 3), S_OK);
    EXPECT_EQ(manager->ShowHelp(0, &component, 101), E_FAIL) << "help identifier 0";
    // An unknown id also fails; neither failure reaches the engine's record.
    EXPECT_EQ(manager->ShowHelp(0, &component, 555), E_FAIL);
    EXPECT_EQ(engine_.calls, (std::vector<std::string>{"ShowTopic 1 4001", "ShowTopic 3 0"}));

    // Two Init, two Free: the engine goes with the second.
    EXPECT_EQ(manager->Free(), S_OK);
    // One Free after two Init calls still leaves the engine usable.
    EXPECT_EQ(manager->ShowHelp(0, &component, 100), S_OK);
    EXPECT_EQ(manager->Free(), S_OK);
    // After the second Free the engine is gone and help fails; a third Free still answers S_OK.
    EXPECT_EQ(manager->ShowHelp(0, &component, 100), E_FAIL);
    EXPECT_EQ(manager->Free(), S_OK);
}

namespace
{
// Stands in for the desktop: records the pages it is asked to open.
class OpenedPages : public QObject
{
    Q_OBJECT
  public:
    // Appended in the order the pages are opened.
    QList<QUrl> urls;
  public slots:
    // The slot's name must match the "open" passed to setUrlHandler.
    void open(const QUrl& url) { urls << url; }
};
constexpr GUID browsed = com::Guid("{0A1B2C3D-0000-4000-8000-000000000002}");
} // namespace

TEST_F(helpManager, WithoutARegisteredEngineTheDesktopOpensThePage)
{
    // With the recording factory revoked no engine is registered here, and the page goes to
    // QDesktopServices, whose "file" handler is pages.
    CoRevokeClassObject(cookie_);
    OpenedPages pages;
    QDesktopServices::setUrlHandler("file", &pages, "open");
    CComPtr<ISAHelpManager> manager = create<ISAHelpManager>(u"CAHelpManager");
    CComPtr<ISRegistryKey> settings = create<ISRegistryKey>(u"RegistryKey");
    settings->put_StringValue(CComBSTR(u"BaseName"), CComBSTR(u"/usr/share/help/tesmocad"));
    settings->put_StringValue(CComBSTR(u"En"), CComBSTR(u"english.html"));
    ASSERT_EQ(manager->Init(settings), S_OK);
    const HelpEntry entries[] = {{200, 4002}};
    ASSERT_EQ(manager->AddComponent(&browsed, 1, entries), S_OK);
    EXPECT_EQ(manager->ShowHelp(0, &browsed, 200), S_OK);
    EXPECT_EQ(manager->ShowHelp(0, &GUID_NULL, 3), S_OK);
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(manager->Free(), S_OK);
    // The topic 4002 becomes the fragment of BaseName joined with the En file; the contents call
    // opens the same page without a fragment.
    EXPECT_EQ(pages.urls, (QList<QUrl>{QUrl(u"file:///usr/share/help/tesmocad/english.html#4002"_qs),
                                       QUrl(u"file:///usr/share/help/tesmocad/english.html"_qs)}));
}

// A client without a Qt application (a late-bound client has none) is told E_UNEXPECTED by every
// member that would show a window or start the help browser, instead of being aborted.
TEST_F(helpManager, MembersThatShowWindowsAnswerUnexpectedWithoutAnApplication)
{
    // In a process with an application the test defers to ExpectPassedWithoutApplication under its
    // full name.
    if (!testmain::WithoutApplication())
        return testmain::ExpectPassedWithoutApplication(
            "helpManager.MembersThatShowWindowsAnswerUnexpectedWithoutAnApplication");
    CoRevokeClassObject(cookie_); // the built-in browser engine
    CComPtr<ISAHelpManager> manager = create<ISAHelpManager>(u"CAHelpManager");
    CComPtr<ISRegistryKey> settings = create<ISRegistryKey>(u"RegistryKey");
    // No BaseName is given; the members below still refuse.
    settings->put_StringValue(CComBSTR(u"En"), CComBSTR(u"english.html"));
    ASSERT_EQ(manager->Init(settings), S_OK);
    const HelpEntry entries[] = {{200, 4002}};
    ASSERT_EQ(manager->AddComponent(&browsed, 1, entries), S_OK);
    // The opener's report file dialogs are the members here that would show a window.
    CComPtr<IExcelOpenerObj> opener = create<IExcelOpenerObj>(u"ExcelOpenerObj");
    ASSERT_TRUE(opener);
    CComBSTR name;
    const CComBSTR folder(u"/tmp"), filters(u"Reports|*.rpt"), title(u"Open");
    const struct {
        const char* member;
        std::function<HRESULT()> call;
    } cases[] = {
        {"help of a dialog", [&] { return manager->ShowHelp(0, &browsed, 200); }},
        {"help contents", [&] { return manager->ShowHelp(0, &GUID_NULL, 3); }},
        {"report file dialog", [&] { return opener->GetOpenReportName(0, folder, filters, title, &name); }},
        {"report file dialog with an owner",
         [&] { return opener->GetOpenReportNameEx(0, 0, folder, filters, title, 0, &name); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), E_UNEXPECTED) << c.member;
    // Free still answers S_OK after every refused call.
    EXPECT_EQ(manager->Free(), S_OK);
}

#include "help_manager_tests.moc"
