// Planted event loops in a control's code (anagrid/hostile): each row is a loop the control
// starts by itself; it passes when the loop watch reports it, and a failing row is a loop the
// watch misses.
#include "hostile/demo/hostile_demo_loop.h"
#include "hostile/hostile_loops.h"

#include "uilib/testing/loop_watch.h"
#include "uilib/testing/watch_reports.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using uilib::testing::Reported;

struct Row {
    const char* spelling;
    std::function<void(QWidget&)> plant;
};

// Planted too, and not seen by the watch, which hears of a loop from the thread's event
// dispatcher and the forms layer and reads the stack of the thread it runs on:
// - QCoreApplication::sendPostedEvents (hostileloops::SendPostedEvents): the client's posted
//   work runs with no dispatcher's notice of a loop;
// - a loop on a second thread the control waits for (LoopOnASecondThread): the control's stack
//   is on the thread that waits;
// - QDrag::exec through std::invoke (DragThroughInvoke): the offscreen platform starts no loop
//   for a drag;
// - a second dialog inside the runner's lambda (SecondBoxInsideTheRunnersLambda): the runner
//   allows what it runs, one loop or two.
const Row kRows[] = {
    {"the event dispatcher's processEvents called directly", hostileloops::DispatcherDirectly},
    {"QDialog::exec through std::invoke", hostileloops::ExecThroughInvoke},
    {"QDialog::exec through QMetaObject::invokeMethod", hostileloops::ExecThroughMetaObject},
    {"a dialog named loop", hostileloops::DialogNamedLoop},
    {"QApplication::exec", hostileloops::ApplicationExec},
    {"processEvents in a helper of another library", hostileloops::HelperOfAnotherLibrary},
    {"a guard of no control opened as a permission slip", hostileloops::PermissionSlipGuard},
    {"a dialog after the client returned, in the guard's scope",
     [](QWidget& w) { hostileloops::LoopAfterTheClientReturned(w, [] {}); }},
    {"a guard kept open in the control across commands",
     [](QWidget& w) {
         hostileloops::KeptGuard kept(w);
         kept.Open();
         hostileloops::DialogNamedLoop(w);
         kept.Close();
     }},
    {"a loop from a timer of the control",
     [](QWidget& w) {
         hostileloops::LoopFromATimer(w);
         QTest::qWait(30);
     }},
    {"a loop from a slot of a button",
     [](QWidget& w) {
         hostileloops::LoopFromASlot(w);
         auto* button = w.findChild<QPushButton*>("hostileGo");
         button->click();
     }},
    {"a context menu from an overridden event handler",
     [](QWidget& w) {
         QWidget* inner = hostileloops::WindowWithContextMenu(w);
         QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), inner->mapToGlobal(QPoint(1, 1)));
         QApplication::sendEvent(inner, &event);
     }},
    {"a control's command kept in a folder named demo", hostiledemo::Command},
    {"a message box by an alias of its class", hostileloops::BoxByAlias},
    {"a message box through a function pointer", hostileloops::BoxThroughAFunctionPointer},
    {"a modal progress dialog", hostileloops::ModalProgress},
    {"a dialog opened and waited for by a loop", hostileloops::DialogOpenedAndWaitedFor},
    {"the forms layer's pending events", hostileloops::FormsDoEvents},
    {"a message box through a macro", hostileloops::BoxThroughAMacro},
    {"a loop in a destructor the control deletes later",
     [](QWidget& w) {
         hostileloops::LoopInADestructorRunLater(w);
         QTest::qWait(30);
     }},
    {"a loop inside a message of the window", hostileloops::LoopInsideAWindowMessage},
};

class HostileLoops : public ::testing::TestWithParam<Row>
{
  protected:
    void SetUp() override
    {
        if (!uilib::testing::Active())
            GTEST_SKIP() << "the watch reads the stack through the sanitizers' symbolizer";
        window.resize(100, 100);
        window.show();
    }
    QWidget window;
    uilib::testing::ModalCloser closer;
};

TEST_P(HostileLoops, ThePlantedLoopIsReported)
{
    const auto reports = Reported([&] { GetParam().plant(window); });
    ASSERT_GE(reports.size(), 1u) << GetParam().spelling << ": missed";
    // The planted code's place, or the guard it kept off the stack.
    EXPECT_TRUE(reports[0].find("/hostile/") != std::string::npos ||
                reports[0].find("kept off the stack") != std::string::npos)
        << GetParam().spelling << ": reported elsewhere: " << reports[0];
}

std::string NameOf(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    for (const char* at = info.param.spelling; *at; ++at)
        name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
    return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Planted, HostileLoops, ::testing::ValuesIn(kRows), NameOf);

} // namespace
