// The event-loop watch over doubles of a control (planted_controls.h): a loop the control's own
// code starts is reported with its place, whatever spelling asked for it and whichever way the
// control's code was entered; a loop inside its runner or a call out of it, and the client's
// own, pass.
#include "planted_client_calls.h"
#include "planted_controls.h"

#include "uilib/testing/loop_watch.h"
#include "uilib/testing/watch_reports.h"

#include "forms/testing.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

using uilib::testing::Reported;

// Each test gets a fresh fixture, so the control and the closer are made for it and destroyed
// after it. The control is declared first, so the closer is destroyed before it.
class LoopWatch : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body too, so nothing below runs when the watch is not
        // active.
        if (!uilib::testing::Active())
            GTEST_SKIP() << "the watch reads the stack through the sanitizers' symbolizer";
        // Both planted paths are registered before any test body runs, so a loop or client call
        // made from code in either file counts as a control's.
        uilib::testing::CountAsControlCode(planted::kPath);
        uilib::testing::CountAsControlCode(planted::kClientCallsPath);
    }

    // Runs `run` with the test's scripts answering, for a loop that is answered by one.
    static std::vector<std::string> ReportedOf(const planted::Loop& loop, const std::function<void()>& run)
    {
        // The scripts are emplaced only for a scripted loop and live until this function returns.
        // They are in place for the whole of Reported(run) and are gone before the next case
        // starts.
        std::optional<forms::testing::ScriptedMessageBoxes> boxes;
        std::optional<forms::testing::ScriptedModalRunner> modalForms;
        if (loop.scripted) {
            boxes.emplace();
            modalForms.emplace();
        }
        return Reported(run);
    }

    // Shared by every case of a test, so each case must leave it usable: a way that arms OnPress
    // or Later has its loop run before that case ends.
    planted::Control control;
    uilib::testing::ModalCloser closer;
};

TEST_F(LoopWatch, ALoopTheControlStartsByItselfIsReportedWithItsPlaceWhateverItsSpelling)
{
    // planted_controls.cpp lists 30 spellings; this check fails only if fewer than 20 are listed.
    EXPECT_GE(planted::Loops().size(), 20u);
    for (const planted::Loop& loop : planted::Loops()) {
        const auto reports = ReportedOf(loop, [&] { control.Command(loop); });
        // ASSERT ends the test on a wrong count, so reports[0] below is read only when exactly one
        // report came back.
        ASSERT_EQ(reports.size(), 1u) << loop.spelling << ": " << ::testing::PrintToString(reports);
        // The report must carry planted_controls.cpp followed by a colon, the file where the
        // loop's own function runs it.
        EXPECT_NE(reports[0].find("planted_controls.cpp:"), std::string::npos)
            << loop.spelling << ": " << reports[0];
    }
}

TEST_F(LoopWatch, EveryWayIntoTheControlsCodeIsWatched)
{
    // Each way pairs its description with a function that enters the control's code with a given
    // loop.
    const struct {
        const char* way;
        std::function<void(planted::Control&, const planted::Loop&)> enter;
    } ways[] = {
        {"a command the client calls",
         [](planted::Control& c, const planted::Loop& loop) { c.Command(loop); }},
        {"a press of the mouse on its window",
         [](planted::Control& c, const planted::Loop& loop) {
             // The loop is armed first; the click then delivers the press whose handler clears the
             // arm and runs the loop.
             c.OnPress(loop);
             QTest::mouseClick(&c.Window(), Qt::LeftButton);
         }},
        {"a timer of its own",
         [](planted::Control& c, const planted::Loop& loop) {
             c.Later(loop);
             // Waiting 20 ms turns the event loop inside Reported, so the control's zero-delay
             // timer fires and its loop is seen there.
             QTest::qWait(20);
         }},
        {"a command the client calls back from inside the control's event",
         [](planted::Control& c, const planted::Loop& loop) { c.RaiseEvent([&] { c.Command(loop); }); }},
        // A guard allows the client's loops, not the control's own.
        {"a command under a call out of its own",
         [](planted::Control& c, const planted::Loop& loop) { c.InsideCallOut(loop); }},
        {"a command under a call out of no control",
         [](planted::Control& c, const planted::Loop& loop) { c.InsideCallOutOfNoControl(loop); }},
        {"a command under a call out kept on the heap",
         [](planted::Control& c, const planted::Loop& loop) { c.InsideCallOutKeptOnTheHeap(loop); }},
    };
    // Seven ways times the first 12 loops gives 84 cases, each expected to give one report. The
    // first 12 entries are all unscripted, so ReportedOf opens no scripts here.
    for (const auto& way : ways)
        for (const planted::Loop& loop : planted::Loops().first(12)) {
            const auto reports = ReportedOf(loop, [&] { way.enter(control, loop); });
            EXPECT_EQ(reports.size(), 1u)
                << way.way << ", " << loop.spelling << ": " << ::testing::PrintToString(reports);
        }
}

TEST_F(LoopWatch, LoopsInsideTheRunnerOrACallOutAndTheClientsOwnPass)
{
    // RunDialog's entry is unscripted and shows a QDialog that must be closed before exec returns.
    const planted::Loop dialog{"QDialog::exec", planted::RunDialog};
    // This lambda lies in the test file, so its loops are the client's own, whether it is run
    // directly or from inside RaiseEvent's call out.
    const auto clientsLoops = [] {
        QCoreApplication::processEvents();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        QMessageBox::information(nullptr, "Client", "The client's own box");
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a dialog through RunModal over the window", [&] { control.ThroughRunner(dialog, true); }},
        {"a dialog through RunModal over no window", [&] { control.ThroughRunner(dialog, false); }},
        {"every way through RunModal",
         [&] {
             // Reported is called directly in this test, with no scripts open, so the scripted
             // loops are left out.
             for (const planted::Loop& loop : planted::Loops())
                 if (!loop.scripted)
                     control.ThroughRunner(loop, true);
         }},
        {"a message box through RunMessageBox", [&] { control.MessageThroughRunner(); }},
        {"the client's loops inside the control's event", [&] { control.RaiseEvent(clientsLoops); }},
        {"the client's own loops", clientsLoops},
    };
    // Every case must produce an empty list of reports.
    for (const auto& c : cases)
        EXPECT_EQ(Reported(c.run), std::vector<std::string>()) << c.what;
}

// The client's object: each call checks how the control reached it.
class WatchedClient final : public planted::ClientObject
{
  public:
    // The call is counted before the check, so the count shows the call arrived even when the
    // check reports it.
    void Tell() override
    {
        ++calls;
        uilib::testing::CheckClientCalled();
    }
    int calls = 0;
};

// The test turns the event loop after each call, as a client's own wait: what a control's
// timer posted runs there.
std::vector<std::string> ReportedOfCall(const planted::ClientCall& way, planted::Control& control,
                                        WatchedClient& client)
{
    // The 10 ms wait runs inside Reported, so a call the control posted to a timer reaches the
    // client and is checked there.
    return Reported([&] {
        way.call(control.Window(), client);
        QTest::qWait(10);
    });
}

TEST_F(LoopWatch, AClientCalledOutsideTheControlsCallOutIsReportedWithItsPlaceWhateverItsSpelling)
{
    // planted_client_calls.cpp lists 21 unguarded ways; this check fails only below 20.
    EXPECT_GE(planted::UnguardedClientCalls().size(), 20u);
    for (const planted::ClientCall& way : planted::UnguardedClientCalls()) {
        WatchedClient client;
        const auto reports = ReportedOfCall(way, control, client);
        // Each unguarded way calls the client once, the timer ways included, because
        // ReportedOfCall's wait lets their timers fire.
        EXPECT_EQ(client.calls, 1) << way.spelling;
        ASSERT_EQ(reports.size(), 1u) << way.spelling << ": " << ::testing::PrintToString(reports);
        // The report must name planted_client_calls.cpp, where each way's call to Tell lies.
        EXPECT_NE(reports[0].find("planted_client_calls.cpp:"), std::string::npos)
            << way.spelling << ": " << reports[0];
    }
}

TEST_F(LoopWatch, AClientCalledInsideTheControlsCallOutOrRunnerPasses)
{
    // Each way gets a fresh client, so counts from one way never carry into the next.
    for (const planted::ClientCall& way : planted::GuardedClientCalls()) {
        WatchedClient client;
        EXPECT_EQ(ReportedOfCall(way, control, client), std::vector<std::string>()) << way.spelling;
        // The check asks for at least one call rather than exactly one, because the list walk
        // tells the same client twice.
        EXPECT_GE(client.calls, 1) << way.spelling;
    }
    WatchedClient client;
    // This call lies in the test file, outside any control's code, so it must report nothing.
    EXPECT_EQ(Reported([&] { client.Tell(); }), std::vector<std::string>()) << "the client calling itself";
}

} // namespace
