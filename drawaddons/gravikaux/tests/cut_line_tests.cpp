// The cut-line input: points from the engine's point input, the line options popup, the events.
#include "gravikaux/tests/test_support.h"

#include <forms/testing.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace gravikaux
{
namespace
{

using testing::EngineFixture;
using testing::Input;
using enum testing::Step;

// The inputs are scripted in order, snap is passed to DrawCutLine, result is its expected return,
// and segments are the expected cut-line records.
struct LineCase {
    const char* name;
    std::vector<Input> inputs;
    double snap;
    int result;
    std::vector<std::array<double, 4>> segments; // what stays in the work file
};

class GravikauxCutLine : public EngineFixture
{
  protected:
    // Only live line records carrying the cut-line id count, in the order liveRecords gives them,
    // as x1, y1, x2, y2.
    std::vector<std::array<double, 4>> segments() const
    {
        std::vector<std::array<double, 4>> out;
        for (const auto& r : liveRecords(CMolvexCtrl::WorkLayer))
            if (r.id == CMolvexCtrl::kCutLineId && r.is(grvocx::kind::Line))
                out.push_back({r.vx1, r.vy1, r.vx2, r.vy2});
        return out;
    }
};

TEST_F(GravikauxCutLine, DrawCutLineCases)
{
    // In these cases a cancel at the first or second point ends with kLineNotStarted and no popup.
    // Every later cancel is followed by exactly one popup answer.
    const LineCase cases[] = {
        {"first point cancelled", {{Cancel}}, 0, kLineNotStarted, {}},
        {"second point cancelled", {{Pt, 1, 1}, {Cancel}}, 0, kLineNotStarted, {}},
        {"two segments and end",
         {{Pt, 0, 0}, {Pt, 1, 0}, {Pt, 1, 1}, {Cancel}, {Popup, kCmdEnd}},
         0,
         kLineDrawn,
         {{0, 0, 1, 0}, {1, 0, 1, 1}}},
        {"take back the last segment, then go on from its start",
         {{Pt, 0, 0},
          {Pt, 1, 0},
          {Pt, 1, 1},
          {Cancel},
          {Popup, kCmdUndoSegment},
          {Pt, 2, 2},
          {Cancel},
          {Popup, kCmdEnd}},
         0,
         kLineDrawn,
         {{0, 0, 1, 0}, {1, 0, 2, 2}}},
        {"take back every segment and end",
         {{Pt, 0, 0}, {Pt, 1, 0}, {Cancel}, {Popup, kCmdUndoSegment}, {Cancel}, {Popup, kCmdEnd}},
         0,
         kLineNone,
         {}},
        {"take back with no segment changes nothing",
         {{Pt, 0, 0},
          {Pt, 1, 0},
          {Cancel},
          {Popup, kCmdUndoSegment},
          {Cancel},
          {Popup, kCmdUndoSegment},
          {Pt, 3, 3},
          {Cancel},
          {Popup, kCmdEnd}},
         0,
         kLineDrawn,
         {{0, 0, 3, 3}}},
        {"delete all after several segments",
         {{Pt, 0, 0}, {Pt, 1, 0}, {Pt, 1, 1}, {Pt, 2, 1}, {Cancel}, {Popup, kCmdDeleteAll}},
         0,
         kLineNone,
         {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 2, 1}}}, // thrown away, but left in the work file
        {"continue and a closed menu go on",
         {{Pt, 0, 0},
          {Pt, 1, 0},
          {Cancel},
          {Popup, kCmdContinue},
          {Cancel},
          {Popup, 0},
          {Pt, 1, 1},
          {Cancel},
          {Popup, kCmdEnd}},
         0,
         kLineDrawn,
         {{0, 0, 1, 0}, {1, 0, 1, 1}}},
        {"snapped points",
         {{Pt, 1.26, -0.8}, {Pt, -0.7, 0.2}, {Cancel}, {Popup, kCmdEnd}},
         0.5,
         kLineDrawn,
         {{1.5, -0.5, 0, 0}}},
    };
    for (const auto& c : cases) {
        // The scripts are reset per case so that unused answers cannot spill into the next. The
        // pending checks then prove that every scripted answer was consumed.
        input = {};
        popups = {};
        script(c.inputs);
        EXPECT_EQ(ctrl.DrawCutLine(c.snap), c.result) << c.name;
        EXPECT_EQ(segments(), c.segments) << c.name;
        EXPECT_EQ(input.pending(), 0u) << c.name;
        EXPECT_EQ(popups.pending(), 0u) << c.name;
    }
}

// Requests 0 and 1 get the two points, and request 2 is cancelled from (5,5). After the undo,
// request 3 rubber-bands from (2,3) again.
TEST_F(GravikauxCutLine, AfterTakingBackEverythingTheNextPointStartsAtTheFirst)
{
    input.point(2, 3);
    input.point(5, 5);
    input.cancel();
    popups.answer(kCmdUndoSegment);
    input.cancel();
    popups.answer(kCmdEnd);
    EXPECT_EQ(ctrl.DrawCutLine(0), kLineNone);
    const auto& asked = input.requests();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].prompt, "Dal punto:");
    EXPECT_FALSE(asked[0].base);
    for (size_t i = 1; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].prompt, "Al punto:");
        EXPECT_EQ(asked[i].band, grvocx::RubberBand::Line);
    }
    EXPECT_EQ(asked[2].base, (grvocx::Point{5, 5}));
    EXPECT_EQ(asked[3].base, (grvocx::Point{2, 3}));
}

// A step of zero or below leaves the point alone. NaN and huge coordinates pass through while the
// other coordinate is still snapped (2.4 to 2, 2.6 to 3).
TEST(GravikauxSnap, SnapPointCases)
{
    struct Case {
        double x, y, step, ex, ey;
    };
    const Case cases[] = {
        {1.26, -0.8, 0.5, 1.5, -0.5}, {-0.7, 0.2, 0.5, 0, 0},    {1.26, -0.8, 0, 1.26, -0.8},
        {1.26, -0.8, -1, 1.26, -0.8}, {1e300, 2.4, 1, 1e300, 2}, {NAN, 2.6, 1, NAN, 3},
    };
    for (const auto& c : cases) {
        double x = c.x, y = c.y;
        CMolvexCtrl::SnapPoint(x, y, c.step);
        if (std::isnan(c.ex))
            EXPECT_TRUE(std::isnan(x));
        else
            EXPECT_DOUBLE_EQ(x, c.ex) << c.x << " step " << c.step;
        EXPECT_DOUBLE_EQ(y, c.ey) << c.y << " step " << c.step;
    }
}

// Each event becomes a string so that the whole sequence can be compared at once; drag coordinates
// are truncated to integers.
struct RecordedEvents : MolvexEvents {
    std::vector<std::string> log;
    void EnableAll(bool enabled) override { log.push_back(enabled ? "enable" : "disable"); }
    void SetStatusText(const std::string& v) override { log.push_back("status:" + v); }
    void DragStart(double x, double y) override
    {
        log.push_back("drag:" + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void DragEnd() override { log.push_back("dragend"); }
};

TEST_F(GravikauxCutLine, EventsAroundEachPointInput)
{
    RecordedEvents events;
    ctrl.SetEventSink(&events);
    CMolvexCtrl::setGetPointStrings("From:", "To:");
    input.point(1, 2);
    input.cancel();
    EXPECT_EQ(ctrl.DrawCutLine(0), kLineNotStarted);
    // Each point request is wrapped in disable, prompt, cleared status and enable. The second
    // request also drags from the first point (1,2) and ends with dragend.
    const std::vector<std::string> expected = {"disable",  "status:From:", "status:", "enable",  "disable",
                                               "drag:1,2", "status:To:",   "status:", "dragend", "enable"};
    EXPECT_EQ(events.log, expected);
    ctrl.SetEventSink(nullptr);
}

// An input that fails (the engine's own error) still ends as an input the user ended does: the
// host gets its commands and its cursor back, and the failure reaches the caller.
TEST_F(GravikauxCutLine, AFailingPointInputEndsItsEventsAsAnyOther)
{
    // Answers points until the request numbered `failAt` (from 0), which fails.
    class FailingInput : public grvocx::PointInput
    {
      public:
        explicit FailingInput(int failAt) : left_(failAt) {}
        grvocx::PointAnswer getPoint(const std::string&, std::optional<grvocx::Point>,
                                     grvocx::RubberBand) override
        {
            // The post-decrement compares before counting down, so request number failAt is the
            // one that throws.
            if (left_-- == 0)
                throw grvocx::GrvocxError("the device went away");
            return {grvocx::kInputAccepted, {1, 2}};
        }

      private:
        int left_;
    };
    // With failAt 0 the first request fails, and only its own wrapping events appear. With failAt
    // 1 the first answers (1,2), and the failing second request still closes with dragend and
    // enable.
    const struct Case {
        int failAt;
        std::vector<std::string> events;
    } cases[] = {
        {0, {"disable", "status:From:", "status:", "enable"}},
        {1,
         {"disable", "status:From:", "status:", "enable", "disable", "drag:1,2",
          "status:To:", "status:", "dragend", "enable"}},
    };
    CMolvexCtrl::setGetPointStrings("From:", "To:");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        RecordedEvents events;
        FailingInput failing(c.failAt);
        engine.setPointInput(&failing);
        ctrl.SetEventSink(&events);
        EXPECT_THROW(ctrl.DrawCutLine(0), grvocx::GrvocxError);
        EXPECT_EQ(events.log, c.events);
        ctrl.SetEventSink(nullptr);
    }
    // Points the engine back at the fixture's input, since failing is about to go out of scope.
    engine.setPointInput(&input);
}

// Texts set through a second instance reach MenuWithTexts and the menu shown by ctrl. Empty
// strings keep the caption already there, and the four texts skip the separator.
TEST_F(GravikauxCutLine, MenuTextsAreSharedByEveryInstance)
{
    auto captions = [] {
        std::vector<std::string> out;
        for (const auto& item : CMolvexCtrl::MenuWithTexts(kDrawLineOptions).items)
            out.push_back(item.caption);
        return out;
    };
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"Fine", "Annulla Tratto", "Elimina Tutto", "", "Continua"}));
    CMolvexCtrl other;
    other.setMenuItems("End", "", "Delete all", "");
    EXPECT_EQ(captions(), (std::vector<std::string>{"End", "Annulla Tratto", "Delete all", "", "Continua"}));
    // The other popup keeps its own captions whatever the texts.
    EXPECT_EQ(CMolvexCtrl::MenuWithTexts(kNotStartedOptions).items[2].caption, "Annulla l'operazione");

    input.point(0, 0);
    input.point(1, 0);
    input.cancel();
    popups.answer(kCmdEnd);
    EXPECT_EQ(ctrl.DrawCutLine(0), kLineDrawn);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].items[0].caption, "End");
}

// The numeric field reads back as "1.5", and the trailing blanks of a text field are cut.
TEST_F(GravikauxCutLine, GetFieldValueTrimsTrailingBlanks)
{
    engine.SetCurrentLayer(CMolvexCtrl::WorkLayer);
    engine.CreateLayerFile(ctrl.TempBase(), 0);
    engine.AddLine("TEMP", 1.5, 2, 3, 4);
    EXPECT_EQ(ctrl.GetFieldValue("VX1"), "1.5");
    engine.SetField("TEXT", "label   ");
    EXPECT_EQ(ctrl.GetFieldValue("TEXT"), "label");
}

// The Qt menus, answered with the keyboard the way a user would.
TEST(GravikauxQtPopup, ChoosesAndCloses)
{
    struct Case {
        const char* name;
        // With a single Down the first item is chosen. Four presses reach "Continua" because the
        // separator is skipped.
        int downs; // arrow-down presses before Return; -1 closes with Escape
        int expected;
    };
    const Case cases[] = {
        {"first item", 1, kCmdEnd},
        {"third item", 3, kCmdDeleteAll},
        {"after the separator", 4, kCmdContinue},
        {"closed without a choice", -1, 0},
    };
    QWidget owner;
    owner.show();
    // The owner is passed as its window id, so the parent check proves that TrackPopup found the
    // widget again through QWidget::find.
    const auto ownerId = static_cast<int32_t>(owner.winId());
    for (const auto& c : cases) {
        QString shownName;
        QWidget* parent = nullptr;
        // The zero-delay timer fires inside the menu's own event loop, when the menu is the active
        // popup. The key events are sent synchronously to it.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shownName = menu->objectName();
            parent = menu->parentWidget();
            auto press = [menu](int key) {
                QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &down);
            };
            if (c.downs < 0) {
                press(Qt::Key_Escape);
                return;
            }
            for (int i = 0; i < c.downs; ++i)
                press(Qt::Key_Down);
            press(Qt::Key_Return);
        });
        QtPopupMenus menus;
        EXPECT_EQ(menus.TrackPopup(LoadMenuPopup(kDrawLineOptions), ownerId), c.expected) << c.name;
        EXPECT_EQ(shownName, "DrawLineOptions") << c.name;
        EXPECT_EQ(parent, &owner) << c.name;
    }
}

TEST(GravikauxAbout, ShowsTheAboutBox)
{
    // The scripted boxes record each message box instead of showing it.
    forms::testing::ScriptedMessageBoxes boxes;
    CMolvexCtrl ctrl;
    ctrl.AboutBox();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].prompt, "Gravik Auxiliary Control, Version 1.0");
    EXPECT_EQ(boxes.Shown()[0].title, "About Gravik Auxiliary Control");
    EXPECT_EQ(boxes.Shown()[0].style, forms::msg::OkOnly);
}

TEST(GravikauxControl, WorkFilesAndProperties)
{
    std::string base;
    {
        CMolvexCtrl ctrl;
        base = ctrl.TempBase();
        // rfind with position 0 finds only a prefix, so this checks that the file name starts with
        // "FGO".
        EXPECT_NE(std::filesystem::path(base).filename().string().rfind("FGO", 0), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(base + ".tmp"));
        EXPECT_EQ(ctrl.GetTolerance(), 1e-6);
        EXPECT_FALSE(ctrl.IsModified());
        ctrl.SetChildLayer("0");
        EXPECT_TRUE(ctrl.IsModified());
        std::ofstream(base + ".dbf") << "x";
    }
    // Destroying the control removes its .tmp file and the .dbf the test wrote beside it.
    EXPECT_FALSE(std::filesystem::exists(base + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(base + ".dbf"));
}

} // namespace
} // namespace gravikaux
