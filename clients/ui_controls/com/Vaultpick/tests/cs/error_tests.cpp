// Error objects, the thread's current error, conversions to framework exceptions and
// back, and the error box.
#include "cs_fixture.h"

#include "cs/cs_error.h"
#include "cs/cs_module.h"
#include "cs/framework/application.h"

#include "ruzo_zedu/lib/res_module.h"

#include "forms/testing.h"
#include "testmain/without_application.h"

#include "com/locale.h"
#include "com/registry.h"

#include <functional>

#include <thread>

namespace
{
// Adds nothing to CsTest, so each test here gets a fresh temporary folder and starts with no
// current error left over from the test before it.
class csErrors : public CsTest
{
};

// Runs `body` on a thread of its own and waits for it.
template <class Body> void onThread(Body body)
{
    // The thread starts running body at once, and join blocks until body returns, so everything
    // checked on the worker has finished before the calling test reads its own thread's error
    // again.
    std::thread thread(body);
    thread.join();
}
} // namespace

// The loading thread already owns a state, so a second attach with nullptr is expected to return 1
// and keep that same object, while the FileNotFound set just before it is dropped.
TEST_F(csErrors, ASecondAttachKeepsTheStateAndClearsTheError)
{
    CS_THREAD_STATE* state = Application().GetThreadState();
    ASSERT_NE(state, nullptr) << "the loading thread has its state from InitInstance";
    cs::SetNewError(cs::FileNotFound, 0, u"");
    EXPECT_EQ(Application().AttachThreadState(nullptr), 1);
    EXPECT_EQ(Application().GetThreadState(), state);
    EXPECT_FALSE(cs::GetThreadError());
}

TEST_F(csErrors, ThreadsKeepTheirErrorsApartAndGetAStateOnTheirFirstError)
{
    // The main thread's error is set first, so the worker's checks show that errors are kept per
    // thread and not shared.
    cs::SetNewError(cs::AccessDenied, 0, u"main");
    onThread([] {
        EXPECT_EQ(Application().GetThreadState(), nullptr) << "no state before the first error";
        EXPECT_FALSE(cs::GetThreadError());
        ASSERT_NE(Application().GetThreadState(), nullptr) << "reading the error attached one";
        cs::SetNewError(cs::DiskFull, 0, u"worker");
        EXPECT_EQ(cs::GetThreadError().Code(), cs::DiskFull);
        EXPECT_EQ(Application().GetThreadState()->threadId, CurrentThreadId());
    });
    // After join the main thread still reads AccessDenied with message "main", so the worker's
    // DiskFull never replaced it.
    EXPECT_EQ(cs::GetThreadError().Code(), cs::AccessDenied);
    EXPECT_EQ(cs::GetThreadError()->message, u"main");
}

TEST_F(csErrors, LocalesOfAThreadState)
{
    CS_THREAD_STATE state(1);
    // SetLocale returns the locale it settles on: 0x0410 is kept as given, 1024 is expected to
    // become the user default, and 2048 becomes whatever ResolveLocale gives for it.
    EXPECT_EQ(state.SetLocale(0x0410), 0x0410u);
    EXPECT_EQ(state.SetLocale(1024), com::UserDefaultLocale());
    EXPECT_EQ(state.SetLocale(2048), com::ResolveLocale(2048));
}

TEST_F(csErrors, EnsureAndSetNewErrorBuildChains)
{
    // EnsureThreadError makes the current error for a code only when none exists yet, so the
    // second call with the same code returns the same object.
    const CSErrorRef first = cs::EnsureThreadError(cs::FileNotFound);
    EXPECT_EQ(cs::EnsureThreadError(cs::FileNotFound).get(), first.get())
        << "no second object for the same code";
    // A non-zero inner code wraps the current error in a new DiskFull error, so the chain becomes
    // InvalidFileHandle, then DiskFull, then the earlier FileNotFound object; SetNewError returns
    // the outer code.
    EXPECT_EQ(cs::SetNewError(cs::InvalidFileHandle, cs::DiskFull, u"x"), cs::InvalidFileHandle);
    const CSErrorRef top = cs::GetThreadError();
    ASSERT_TRUE(top.get() && top->inner && top->inner->inner);
    EXPECT_EQ(top->message, u"x");
    EXPECT_EQ(top->inner.Code(), cs::DiskFull);
    EXPECT_EQ(top->inner->inner.get(), first.get());
    EXPECT_TRUE(cs::ContainsCode(top, cs::FileNotFound));
    EXPECT_FALSE(cs::ContainsCode(top, cs::AccessDenied));
    // ContainsError is true for an AccessDenied that wraps first and false for a bare one,
    // although top holds no AccessDenied at all, so it does not match on the outer code alone.
    EXPECT_TRUE(cs::ContainsError(top, cs::NewError(cs::AccessDenied, first, {})));
    EXPECT_FALSE(cs::ContainsError(top, cs::NewError(cs::AccessDenied, {}, {})));

    cs::SetNewError(cs::AccessDenied, 0, u"");
    EXPECT_FALSE(cs::GetThreadError()->inner) << "inner code 0 discards the previous error";
    EXPECT_EQ(cs::EnsureThreadError(0).get(), nullptr);
    EXPECT_FALSE(cs::GetThreadError());
}

TEST_F(csErrors, SharedErrorsAreNeverDeletedAndCountsSurviveManyThreads)
{
    const CSErrorRef memory = cs::StaticError(cs::MemoryFull);
    // This is the baseline. Four threads each take and drop 20000 references, so any increment or
    // decrement lost to a race would leave the count off by that many.
    const uint32_t before = memory->RefCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 20000; ++i)
                CSErrorRef copy = cs::StaticError(cs::MemoryFull);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(memory->RefCount(), before) << "every reference given back, none lost to a race or a wrap";
    EXPECT_EQ(cs::StaticError(cs::FileNotFound).get(), nullptr);
}

TEST_F(csErrors, FrameworkExceptionsBecomeCodesAndAreRaisedAgain)
{
    // File cause 2: 14531 and back to cause 2 with operating-system error -1.
    EXPECT_EQ(cs::ErrorFromException(CFileException(CFileException::fileNotFound, 2)), cs::FileNotFound);
    try {
        cs::RaiseThreadError();
        // Reached only if RaiseThreadError returned without throwing the current FileNotFound.
        FAIL() << "nothing raised";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.cause, CFileException::fileNotFound);
        EXPECT_EQ(e.osError, -1);
    }

    const struct {
        std::function<void()> raise;
        cs::Code code;
        const char* why;
    } cases[] = {
        {[] { throw CMemoryException(); }, cs::MemoryFull, "memory"},
        {[] { throw CResourceException(); }, cs::NoResources, "resources"},
        {[] { throw CNotSupportedException(); }, cs::NotImplemented, "not supported"},
        {[] { throw CArchiveException(CArchiveException::badClass); }, 14663, "archive cause 6"},
        {[] { throw CFileException(CFileException::endOfFile); }, cs::EndOfFile, "file cause 14"},
        {[] { throw COleException(E_FAIL); }, cs::OleError, "OLE status"},
        {[] { throw CSReturnException(cs::NewError(29000, {}, u"own")); }, 29000, "an error of its own"},
        {[] { throw CException(); }, 0, "unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        cs::ClearThreadError();
        // 12345 is a marker: if a case's lambda fails to throw, code keeps 12345 and the
        // comparison with the expected code fails.
        cs::Code code = 12345;
        try {
            c.raise();
        } catch (const CException& e) {
            code = cs::ErrorFromException(e);
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(cs::GetThreadError().Code(), c.code);
        // The unknown CException maps to 0 and leaves no current error to raise, so the round trip
        // is skipped for it.
        if (code == 0)
            continue;
        // And back: the same code again after a round through RaiseError.
        cs::Code again = 0;
        try {
            cs::RaiseThreadError();
        } catch (const CException& e) {
            again = cs::ErrorFromException(e);
        }
        EXPECT_EQ(again, c.code);
    }

    // The return value is dropped; only the current error that the conversion sets is inspected
    // below.
    cs::ErrorFromException(COleException(E_FAIL));
    EXPECT_EQ(cs::GetThreadError()->message, u"OLE Error 0x80004005");
    // The OLE case is expected to store a CSOleErrorInfo, whose status keeps E_FAIL, the same
    // value the message shows in hex.
    EXPECT_EQ(static_cast<CSOleErrorInfo*>(cs::GetThreadError().get())->status, E_FAIL);
}

TEST_F(csErrors, AMemoryErrorDeepInTheChainIsRaisedAsAMemoryException)
{
    // The chain is FileNotFound, then DiskFull, then MemoryFull. A CMemoryException is expected
    // even though the outer code is FileNotFound, so the whole chain is searched for MemoryFull.
    const CSErrorRef top =
        cs::NewError(cs::FileNotFound, cs::NewError(cs::DiskFull, cs::StaticError(cs::MemoryFull), {}), {});
    EXPECT_THROW(cs::RaiseError(top), CMemoryException);
    // An empty reference raises nothing.
    EXPECT_NO_THROW(cs::RaiseError({}));
}

TEST_F(csErrors, TheErrorBoxShowsTheCategoryAndTheText)
{
    // Code 14411 with two inserts gets its full text, but with one insert it falls back to "Error
    // code 14411". Code 29833 gets the bare caption "Error".
    const struct {
        cs::Code code;
        std::initializer_list<CSInsert> inserts;
        QString caption;
        QString text;
    } cases[] = {
        {14531, {}, "Quarzel Reports: File Manager Error", "File not found."},
        {14700, {}, "Quarzel Reports: MFC Error", "Error code 14700"},
        {14411, {u"A", u"B"}, "Quarzel Reports: Font Error", "Internal error - A B."},
        {14411, {u"A"}, "Quarzel Reports: Font Error", "Error code 14411"},
        {29833, {}, "Error", "Error code 29833"},
    };
    // The scripted boxes record each box instead of showing it, and they are cleared per case so
    // that Shown()[0] is always this case's box.
    forms::testing::ScriptedMessageBoxes boxes;
    for (const auto& c : cases) {
        boxes.Clear();
        EXPECT_EQ(cs::ShowErrorBox(c.code, c.inserts), forms::msg::Ok);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].title, c.caption);
        EXPECT_EQ(boxes.Shown()[0].prompt, c.text);
        // Only the bits under 0x70 are compared, so the other style bits may differ without
        // failing the test.
        EXPECT_EQ(boxes.Shown()[0].style & 0x70, forms::msg::Exclamation);
    }
}

// A client without a widget application (a late-bound one) gets no box and no answer
// instead of an aborted process.
TEST_F(csErrors, WithoutAnApplicationTheErrorBoxShowsNothing)
{
    // A run that has an application delegates this check to a run without one, through
    // ExpectPassedWithoutApplication.
    if (!testmain::WithoutApplication())
        return testmain::ExpectPassedWithoutApplication(
            "csErrors.WithoutAnApplicationTheErrorBoxShowsNothing");
    EXPECT_EQ(cs::ShowErrorBox(cs::FileNotFound), 0);
}

TEST_F(csErrors, TheErrorBoxSpeaksItalianFromTheSatellite)
{
    // LC_ALL is Italian only around FindResourceDllForUserDefault, which picks the satellite by
    // the user default locale; it is set back to C at once for the rest of the run.
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    const HINSTANCE satellite = FindResourceDllForUserDefault(VaultpickModule());
    setenv("LC_ALL", "C", 1);
    ASSERT_NE(satellite, nullptr) << "Vaultpick_RES_ITA.so beside the module";
    // While the satellite is the resource handle, the box takes its strings from it. The handle is
    // set back to the module before FreeLibrary, so it never names a freed library.
    framework::SetResourceHandle(satellite);
    forms::testing::ScriptedMessageBoxes boxes;
    cs::ShowErrorBox(cs::FileNotFound);
    framework::SetResourceHandle(VaultpickModule());
    FreeLibrary(satellite);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Quarzel Reports: errore di gestione file");
    EXPECT_EQ(boxes.Shown()[0].prompt, "File non trovato.");
}

TEST_F(csErrors, LanguageValuesByTheUsersLanguage)
{
    // A TestApplication without a languageKey fails the lookup and leaves value as it was.
    TestApplication none;
    std::u16string value = u"untouched";
    EXPECT_FALSE(none.LookUpLanguageValue(value)) << "no key, no registry";
    EXPECT_EQ(value, u"untouched");

    const std::u16string key = u"SOFTWARE\\Quarzel Group\\Languages";
    // These writes go to the test run's own registry. ENU is the entry that locales without an
    // entry of their own are expected to fall back to.
    ASSERT_EQ(com::registry::WriteString(HKEY_LOCAL_MACHINE, key, u"ENU", u"english"), ERROR_SUCCESS);
    ASSERT_EQ(com::registry::WriteString(HKEY_LOCAL_MACHINE, key, u"IT", u"italiano"), ERROR_SUCCESS);
    TestApplication keyed;
    keyed.languageKey = key;
    const struct {
        const char* locale;
        const char16_t* value;
    } cases[] = {{"it_IT.UTF-8", u"italiano"}, {"de_DE.UTF-8", u"english"}, {"C", u"english"}};
    for (const auto& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_TRUE(keyed.LookUpLanguageValue(value)) << c.locale;
        EXPECT_EQ(value, c.value) << c.locale;
    }
    setenv("LC_ALL", "C", 1);
    // The key is removed so that no later test sees these language values.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
}
