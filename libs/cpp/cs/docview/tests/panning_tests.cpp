// Middle-button panning: its arithmetic, then a view panned with the ticks driven by the
// test (the clock) and the mouse where the test puts it.
#include "checkerboard.h"
#include "cs/docview/cs_scroll_view.h"
#include "cs/docview/panning_art.h"
#include "cs/docview/panning_mark_window.h"
#include "cs/docview/panning_state.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(PanningState, DoesNotStartWhenTheDocumentFits)
{
    cs::PanningState state;
    // The client is 500 x 500. A document of 500 x 400 fits both ways. One pixel wider makes only
    // the horizontal axis pan.
    EXPECT_FALSE(state.Start({50, 50}, {500, 500}, {500, 400}));
    EXPECT_TRUE(state.Start({50, 50}, {500, 500}, {501, 400}));
    EXPECT_TRUE(state.horizontal.pans);
    EXPECT_FALSE(state.vertical.pans);
    EXPECT_STREQ(state.StartCursorName(), "PAN");
}

TEST(PanningState, TheMarkIsClippedAtTheClientsEdges)
{
    struct Case {
        QPoint at;
        int left, top, right, bottom;
        QRect mark;
    };
    // The mark reaches 14 pixels each way from the click. At (5, 100) its left edge is at -9, so 9
    // columns are cut and it is 19 wide. At (495, 2) the top is at -12 and the right edge at 509,
    // 9 past 500. At y 486 the bottom edge is at exactly 500, so nothing is cut. At y 490 it is at
    // 504, which cuts 4 rows.
    for (const Case& c : {Case{{5, 100}, 9, 0, 0, 0, QRect(0, 86, 19, 28)},
                          Case{{100, 100}, 0, 0, 0, 0, QRect(86, 86, 28, 28)},
                          Case{{495, 2}, 0, 12, 9, 0, QRect(481, 0, 19, 16)},
                          Case{{100, 486}, 0, 0, 0, 0, QRect(86, 472, 28, 28)},
                          Case{{100, 490}, 0, 0, 0, 4, QRect(86, 476, 28, 24)}}) {
        cs::PanningState state;
        ASSERT_TRUE(state.Start(c.at, {500, 500}, {1000, 1000}));
        EXPECT_EQ(state.clipLeft, c.left) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(state.clipTop, c.top);
        EXPECT_EQ(state.clipRight, c.right);
        EXPECT_EQ(state.clipBottom, c.bottom);
        EXPECT_EQ(state.MarkRect(), c.mark);
    }
}

TEST(PanningState, CountdownsScrollFasterFartherFromTheOrigin)
{
    cs::PanningState state;
    ASSERT_TRUE(state.Start({250, 250}, {500, 500}, {1000, 1000}));
    for (int tick = 0; tick < 4; ++tick)
        EXPECT_FALSE(state.Step({250, 254}).scroll) << "4 pixels is the dead zone";
    EXPECT_FALSE(state.moved);

    // 5 pixels down in 500: c = 3 e^-0.25, a one-pixel line every third tick.
    const double c = 3 * std::exp(-0.25);
    // The third and sixth ticks scroll and leave the countdown at 0, so their expected entries are
    // never compared.
    const double expected[] = {c, c - 1, c - 2, c, c - 1, c - 2};
    const bool scrolls[] = {false, false, true, false, false, true};
    for (int tick = 0; tick < 6; ++tick) {
        const cs::PanningState::Tick step = state.Step({250, 255});
        EXPECT_EQ(step.scroll, scrolls[tick]) << tick;
        if (!step.scroll)
            EXPECT_NEAR(state.vertical.countdown, expected[tick], 1e-9) << tick;
        else {
            EXPECT_EQ(step.lineY, 1);
            EXPECT_EQ(step.stepY, 1);
            EXPECT_EQ(state.vertical.countdown, 0);
        }
    }
    EXPECT_TRUE(state.moved);
    EXPECT_NEAR(c, 2.34, 0.005);

    // Half the extent up-left: every tick scrolls, by trunc(1 / c) pixels.
    const cs::PanningState::Tick far = state.Step({0, 0});
    EXPECT_TRUE(far.scroll);
    EXPECT_EQ(far.lineY, -1);
    EXPECT_EQ(far.lineX, -1);
    // The cursor is 250 pixels away here against 5 before. Fifty times the offset gives fifty
    // times the exponent (12.5 against 0.25), so c is tiny and the step is large.
    EXPECT_EQ(far.stepY, int(1 / (3 * std::exp(-12.5))));
}

TEST(PanningState, TheCursorShowsTheDirection)
{
    struct Case {
        QPoint at;
        const char* name;
    };
    // (104, 96) is 4 pixels off on each axis, inside the dead zone both ways. Five pixels on one
    // axis gives a compass direction, and five on both a diagonal.
    cs::PanningState both;
    ASSERT_TRUE(both.Start({100, 100}, {200, 200}, {400, 400}));
    for (const Case& c :
         {Case{{100, 100}, "2DPAN"}, Case{{104, 96}, "2DPAN"}, Case{{100, 105}, "SOUTH"},
          Case{{100, 95}, "NORTH"}, Case{{105, 100}, "EAST"}, Case{{95, 100}, "WEST"}, Case{{110, 90}, "NE"},
          Case{{90, 90}, "NW"}, Case{{110, 110}, "SE"}, Case{{90, 110}, "SW"}})
        EXPECT_STREQ(both.CursorName(c.at), c.name) << c.at.x() << "," << c.at.y();
    cs::PanningState vertical;
    ASSERT_TRUE(vertical.Start({100, 100}, {200, 200}, {100, 400}));
    // A 100-wide document fits the 200-wide client, so only the vertical axis pans. A diagonal
    // then reads as straight down, and a purely horizontal offset gives the start cursor.
    EXPECT_STREQ(vertical.CursorName({150, 150}), "SOUTH") << "only axes that pan";
    EXPECT_STREQ(vertical.CursorName({150, 100}), "SCROLL");
}

TEST(PanningArt, MarksAreTwentyEightPixelsWithRedAsTheBackground)
{
    // Of the six marks, the first three have red in the corner and the last three black. Each must
    // differ at its centre from its corner.
    for (int id = 4354; id <= 4359; ++id) {
        const QImage mark = cs::panning_art::Mark(id);
        ASSERT_EQ(mark.size(), QSize(28, 28)) << id;
        EXPECT_EQ(mark.pixel(0, 0) & 0xFFFFFF, id < 4357 ? 0xFF0000u : 0u) << id;
        EXPECT_NE(mark.pixel(14, 14) & 0xFFFFFF, mark.pixel(0, 0) & 0xFFFFFF)
            << "something drawn at the centre";
    }
    EXPECT_TRUE(cs::panning_art::Mark(4360).isNull());
    // Cursor returns a reference. The same address on two calls shows the cursor is built once and
    // kept.
    EXPECT_EQ(&cs::panning_art::Cursor("NE"), &cs::panning_art::Cursor("NE")) << "made once";
}

// A view of a 2000 x 2000 pixel document whose mouse the test places.
class PannedView : public CSScrollView
{
  public:
    explicit PannedView(bool snapshot) : snapshot_(snapshot)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        resize(500, 500);
        // 30000 twips at 1440 per inch and 96 dpi is 2000 pixels a side. That is four times the
        // 500-pixel client, so both axes pan.
        SetDocumentSize({30000, 30000}, {7200, 7200}, {240, 240});
    }
    QPoint mouse;

  protected:
    // Panning reads the cursor through this override, so tests steer it without moving the real
    // mouse.
    QPoint PanningCursor() const override { return mouse; }
    std::optional<QImage> PanningSnapshot() override
    {
        if (!snapshot_)
            return std::nullopt;
        // The whole document is plain green, so any green in the mark window came from the
        // snapshot.
        QImage content(DocumentDeviceSize(), QImage::Format_RGB32);
        content.fill(Qt::green);
        return content;
    }

  private:
    bool snapshot_;
};

TEST(Panning, AClickNearTheEdgeShowsAClippedMarkWindow)
{
    PannedView view(true);
    view.show();
    view.mouse = {5, 100};
    ASSERT_TRUE(view.StartPanning({5, 100}));
    EXPECT_EQ(view.Panning().clipLeft, 9);
    ASSERT_NE(view.MarkWindow(), nullptr);
    // The click is 5 pixels from the left edge, so 9 columns are cut as in the state test. The
    // window is placed at the clipped rectangle's origin, mapped to the screen.
    EXPECT_EQ(view.MarkWindow()->size(), QSize(19, 28));
    EXPECT_EQ(view.MarkWindow()->pos(), view.viewport()->mapToGlobal(QPoint(0, 86)));
    EXPECT_TRUE(view.PanningTimerActive());
    EXPECT_EQ(QWidget::mouseGrabber(), view.viewport());
    EXPECT_STREQ(view.PanningCursorName(), "2DPAN");
    // The snapshot shows through the red; the mark's own pixels stay.
    const QImage shown = view.MarkWindow()->Picture();
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(shown.pixel(5, 14) & 0xFFFFFF, 0x00FF00u);
    view.StopPanning();
}

// Five pixels below the origin scrolls one pixel on every third tick, so the scroll bar moves
// after ticks 3 and 6.
TEST(Panning, TicksScrollOneLineEveryThirdTickNearTheOrigin)
{
    PannedView view(true);
    ASSERT_TRUE(view.StartPanning({250, 250}));
    view.mouse = {250, 255};
    std::vector<int> positions;
    for (int tick = 0; tick < 6; ++tick) {
        view.PanningTick();
        positions.push_back(view.verticalScrollBar()->value());
    }
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 1, 1, 1, 2}));
    view.mouse = {250, 0};
    view.PanningTick();
    // One tick 250 pixels above the origin takes a step larger than the 2 pixels scrolled so far,
    // and the scroll bar stops at 0.
    EXPECT_EQ(view.verticalScrollBar()->value(), 0) << "far above: back up by a long line";
    view.StopPanning();
}

TEST(Panning, EveryWayOutFreesWhatPanningHeld)
{
    struct Case {
        const char* what;
        std::function<void(PannedView&)> stop;
    };
    const Case cases[] = {
        {"a key at the mark",
         [](PannedView& v) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
             QApplication::sendEvent(v.MarkWindow(), &key);
         }},
        {"the wheel", [](PannedView& v) { v.HandleWheel(120, 0, {}); }},
        {"message 1286", [](PannedView& v) { v.HandleMessage(CSScrollView::StopPanningMessage, 0, 0); }},
        {"a second middle click",
         [](PannedView& v) { QTest::mousePress(v.viewport(), Qt::MiddleButton, {}, QPoint(250, 250)); }},
        {"the middle button up after moving",
         [](PannedView& v) {
             // A move and a tick first set the moved state, so this release ends panning where the
             // earlier release did not.
             v.mouse = {250, 300};
             v.PanningTick();
             QTest::mouseRelease(v.viewport(), Qt::MiddleButton, {}, QPoint(250, 300));
         }},
    };
    for (const Case& c : cases) {
        PannedView view(true);
        view.show();
        QTest::mousePress(view.viewport(), Qt::MiddleButton, {}, QPoint(250, 250));
        ASSERT_TRUE(view.IsPanning()) << c.what;
        // The guarded pointer becomes null once the mark window is deleted. Posted deferred
        // deletes are run below so that deletion has happened before the check.
        QPointer<CSPanningBmpWnd> mark = view.MarkWindow();
        // A click without moving leaves panning on.
        QTest::mouseRelease(view.viewport(), Qt::MiddleButton, {}, QPoint(250, 250));
        ASSERT_TRUE(view.IsPanning()) << c.what;
        c.stop(view);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(view.IsPanning()) << c.what;
        EXPECT_FALSE(view.HasSnapshot()) << c.what;
        EXPECT_TRUE(mark.isNull()) << c.what;
        EXPECT_FALSE(view.PanningTimerActive()) << c.what;
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << c.what;
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << c.what;
    }
}

TEST(Panning, WithoutASnapshotTheMarkIsDrawnInvertedOnTheView)
{
    PannedView view(false);
    view.show();
    const QImage before = view.viewport()->grab().toImage();
    ASSERT_TRUE(view.StartPanning({100, 100}));
    EXPECT_EQ(view.MarkWindow(), nullptr);
    EXPECT_TRUE(view.XorMarkShown());
    const QImage during = view.viewport()->grab().toImage();
    EXPECT_NE(during.pixel(100, 100), before.pixel(100, 100)) << "the centre is inverted";
    // (100, 80) is 20 pixels above the centre, past the mark's 14-pixel half size.
    EXPECT_EQ(during.pixel(100, 80), before.pixel(100, 80)) << "outside the mark nothing changes";
    view.StopPanning();
    EXPECT_FALSE(view.XorMarkShown());
    // Stopping inverts the same pixels again, which restores what was there before.
    EXPECT_EQ(view.viewport()->grab().toImage().pixel(100, 100), before.pixel(100, 100));
}

TEST(Panning, DoesNotStartWhenTheDocumentFits)
{
    PannedView view(true);
    // One inch is 96 pixels at 100 %, smaller than the 500-pixel client on both axes.
    view.SetDocumentSize({1440, 1440}, {1440, 1440}, {240, 240});
    EXPECT_FALSE(view.StartPanning({50, 50}));
    EXPECT_FALSE(view.PanningTimerActive());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}
} // namespace

namespace
{
// A view of squares, whose snapshot is what it draws.
class SquaresView : public CSScrollView
{
  public:
    bool withSnapshot = true;

  protected:
    void OnDraw(HDC dc, CSPort& port) override { docview_test::DrawCheckerboard(dc, port, 0, 0, 20, 20); }
    std::optional<QImage> PanningSnapshot() override
    {
        if (!withSnapshot)
            return std::nullopt;
        return RenderDocument(16 * 1024 * 1024);
    }
};

// Pictures of the origin mark over a view, as a window and drawn inverted. Only when
// TESMOCAD_SCREENSHOTS names a folder (under a real display, e.g. xvfb-run with
// QT_QPA_PLATFORM=xcb).
TEST(Panning, Screenshots)
{
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    QDir().mkpath(target);
    SquaresView view;
    view.resize(400, 300);
    // 28800 twips is 20 inches, 1920 pixels at 100 % on 96 dpi, far larger than the 400 x 300
    // view.
    view.SetDocumentSize({28800, 28800}, {1440, 1440}, {240, 240});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.StartPanning({150, 120}));
    // The wait gives the mark window time to appear before the screen is grabbed.
    QTest::qWait(100);
    const QRect area(view.mapToGlobal(QPoint(0, 0)), view.size());
    // The screen is grabbed rather than the view, because the mark is a window of its own. The
    // inverted mark below is drawn on the view itself, so grabbing the view is enough for it.
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(target + "/panning_mark_window.png");
    view.StopPanning();
    view.withSnapshot = false;
    ASSERT_TRUE(view.StartPanning({200, 100})); // across a square's corner: inverted both ways
    view.grab().save(target + "/panning_mark_inverted.png");
    view.StopPanning();
}
} // namespace
