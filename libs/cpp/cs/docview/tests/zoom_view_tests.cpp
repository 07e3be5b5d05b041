// Zoom steps, wheel notches, zoom to fit and the scroll view that uses them.
#include "cs/docview/cs_scroll_view.h"
#include "cs/docview/zoom.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace
{
TEST(Zoom, CtrlWheelStepsByATenthBetween25And400)
{
    struct Case {
        int percent;
        bool zoomIn;
        std::optional<int> want;
    };
    // Worked steps: 390 + 39 = 429 is capped to 400. 30 - 3 = 27, and 27 - 2 = 25. 26 - 2 = 24 is
    // raised to 25. 400 in and 25 out give none.
    for (const Case& c :
         {Case{100, true, 110}, Case{110, true, 121}, Case{390, true, 400}, Case{399, true, 400},
          Case{400, true, std::nullopt}, Case{30, false, 27}, Case{27, false, 25}, Case{26, false, 25},
          Case{25, false, std::nullopt}, Case{100, false, 90}})
        EXPECT_EQ(cs::zoom::Step(c.percent, c.zoomIn), c.want) << c.percent << (c.zoomIn ? " in" : " out");
}

TEST(Zoom, WheelDistanceMakesNotches)
{
    struct Case {
        std::vector<int> deltas;
        int steps;
    };
    // A notch is 120. Two halves make one step, and 60 - 60 + 60 never reaches 120. -120 steps and
    // clears, then -40 and -80 make a second -120. A single 240 clears after one step.
    for (const Case& c : {Case{{60, 60}, 1}, Case{{120}, 1}, Case{{60, -60, 60}, 0},
                          Case{{-120, -40, -80}, 2}, Case{{240}, 1}}) {
        cs::zoom::Wheel wheel;
        int steps = 0;
        for (int delta : c.deltas)
            steps += wheel.Add(delta);
        EXPECT_EQ(steps, c.steps) << c.deltas.size();
    }
}

TEST(Zoom, FitNeverExceedsAHundred)
{
    struct Case {
        int mode;
        int clientW, clientH, docW, docH;
        std::optional<int> want;
    };
    // 500 / 1000 = 50 % by width and 400 / 1000 = 40 % by height: one side takes 50, the whole
    // takes 40. 3000 against 1000 is 300, capped to 100. 1 against 100000 truncates to 0 and is
    // raised to 1.
    for (const Case& c : {Case{1, 500, 400, 1000, 1000, 50}, Case{2, 500, 400, 1000, 1000, 40},
                          Case{2, 3000, 3000, 1000, 1000, 100}, Case{1, 300, 3000, 1000, 1000, 100},
                          Case{0, 500, 400, 1000, 1000, std::nullopt},
                          Case{1, 0, 400, 1000, 1000, std::nullopt}, Case{2, 1, 1, 100000, 100000, 1}})
        EXPECT_EQ(cs::zoom::Fit(c.mode, c.clientW, c.clientH, c.docW, c.docH), c.want) << c.mode;
}

class View : public CSScrollView
{
  public:
    std::vector<QPoint> actions;

  protected:
    void OnPointAction(QPoint at) override { actions.push_back(at); }
};

// A window that answers messages and notes them.
class Listener : public QWidget, public uilib::MessageWindow
{
  public:
    // Every message is answered with 1.
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t) override
    {
        heard.push_back({message, wParam});
        return 1;
    }
    std::vector<std::pair<UINT, uintptr_t>> heard;
};

TEST(ScrollView, TheWheelZoomsWithCtrlActsWithShiftAndScrollsOtherwise)
{
    View view;
    view.resize(400, 300);
    view.show();
    view.SetDocumentSize({14400, 28800}, {1440, 1440}, {240, 240});
    std::vector<int> told; // what a status bar showing the zoom hears
    view.zoomChanged = [&](int percent) { told.push_back(percent); };
    // The first 60 is half a notch and leaves the zoom alone. The second completes the notch, so
    // the zoom callback hears a single 110.
    view.HandleWheel(60, uilib::MK_CONTROL, {});
    EXPECT_EQ(view.ZoomPercent(), 100) << "half a notch";
    view.HandleWheel(60, uilib::MK_CONTROL, {});
    EXPECT_EQ(view.ZoomPercent(), 110);
    EXPECT_EQ(told, std::vector<int>{110});
    view.HandleWheel(-120, uilib::MK_CONTROL | uilib::MK_LBUTTON, {});
    EXPECT_EQ(view.ZoomPercent(), 110) << "Ctrl with a button is not a zoom";
    EXPECT_GT(view.verticalScrollBar()->value(), 0) << "it scrolled instead";
    // 14400 x 28800 twips is 10 x 20 inches, and 10 x 96 x 1.1 = 1056.
    EXPECT_EQ(view.DocumentDeviceSize(), QSize(1056, 2112)) << "10 x 20 inches at 110 % on 96 dpi";

    // Shift with the wheel passes the given point to OnPointAction, and nothing else happens.
    view.HandleWheel(120, uilib::MK_SHIFT, {7, 8});
    ASSERT_EQ(view.actions.size(), 1u);
    EXPECT_EQ(view.actions[0], QPoint(7, 8));

    const int before = view.verticalScrollBar()->value();
    view.HandleWheel(-120, 0, {});
    EXPECT_GT(view.verticalScrollBar()->value(), before) << "towards the user scrolls down";
    view.HandleWheel(120, 0, {});
    EXPECT_EQ(view.verticalScrollBar()->value(), before) << "away from the user scrolls up";
}

TEST(ScrollView, FitsOnResizeAndWindowsAreRegistered)
{
    View view;
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(480, 960);
    view.show();
    // With the scroll bars off and no frame, the viewport is the whole 480 x 960 widget: 50 % by
    // width and 100 % by height.
    view.SetDocumentSize({14400, 14400}, {1440, 1440}, {240, 240}); // 960 pixels square at 100 %
    std::vector<int> told;
    view.zoomChanged = [&](int percent) { told.push_back(percent); };
    view.SetFitMode(cs::zoom::FitWhole);
    EXPECT_EQ(view.ZoomPercent(), 50) << "the width decides";
    // At 960 x 1920 both ratios are 100. At 2000 x 2000 they would be 208, capped to 100.
    view.resize(960, 1920);
    EXPECT_EQ(view.ZoomPercent(), 100) << "fitted again on resize";
    EXPECT_EQ(told, (std::vector<int>{50, 100}));
    view.resize(2000, 2000);
    EXPECT_EQ(view.ZoomPercent(), 100) << "never enlarged by fitting";
    view.resize(1920, 480);
    // At 1920 x 480 the width gives 200, capped to 100, and the height gives 50. One side takes
    // the larger.
    view.SetFitMode(cs::zoom::FitOneSide);
    EXPECT_EQ(view.ZoomPercent(), 100) << "one side fits: the larger ratio";

    Listener a;
    Listener b;
    view.RegisterWindow(1, &a);
    view.RegisterWindow(2, &b);
    // Only window 1 is checked here: it hears the refresh message with 1 as its argument.
    view.Broadcast(true, false);
    EXPECT_EQ(a.heard, (std::vector<std::pair<UINT, uintptr_t>>{{CSScrollView::RefreshMessage, 1}}));
    view.HandleMessage(CSScrollView::RemoveWindowMessage, 1, 0);
    EXPECT_EQ(view.RegisteredWindow(1), nullptr);
    View other;
    // The last parameter names the view that broadcast. Another view's broadcast reaches window 2
    // again, and the view's own is ignored.
    view.HandleMessage(CSScrollView::BroadcastMessage, 0, reinterpret_cast<intptr_t>(&other));
    EXPECT_EQ(b.heard.size(), 2u) << "a broadcast of another view reaches the windows";
    view.HandleMessage(CSScrollView::BroadcastMessage, 0, reinterpret_cast<intptr_t>(&view));
    EXPECT_EQ(b.heard.size(), 2u) << "its own does not";
}
} // namespace
