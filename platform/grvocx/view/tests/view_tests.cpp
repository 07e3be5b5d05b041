// The view as the user works it: real mouse and key events through QTest, point input with
// its nested event loop, navigation, and the picture the engine's calls build.
#include "view_support.h"

#include "grvocx/device_handle.h"
#include "grvocx/view/grvocx_view.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <fstream>

namespace grvocx::view::test
{
namespace
{

class grvviewWidget : public EngineTest
{
  protected:
    void SetUp() override
    {
        openLayer(1, "lines");
        engine.SetLayerPen("0", 1, 1);
        engine.SetBackgroundColor(255, 255, 255);
        engine.AddLine("L1", 0, 50, 100, 50);
        engine.setPointInput(nullptr); // the view answers
        view = std::make_unique<GrvocxView>(engine);
        view->resize(200, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        engine.ZoomWindow(0, 0, 100, 100);
    }
    void TearDown() override { view.reset(); }

    // Runs after the nested loop has started.
    void later(std::function<void()> f) { QTimer::singleShot(0, view.get(), std::move(f)); }
    QPoint at(double x, double y) const { return view->toDevice({x, y}).toPoint(); }

    std::unique_ptr<GrvocxView> view;
};

TEST_F(grvviewWidget, AClickRaisesMouseClickInDrawingUnits)
{
    QSignalSpy clicks(view.get(), &GrvocxView::MouseClick);
    QSignalSpy moves(view.get(), &GrvocxView::MouseMove);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, 150)); // (25, 25)
    QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint(150, 50));
    QTest::mouseMove(view.get(), QPoint(100, 100));
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(clicks[0][1].toDouble(), 25);
    EXPECT_DOUBLE_EQ(clicks[0][2].toDouble(), 25);
    EXPECT_EQ(clicks[1][0].toInt(), 2);
    EXPECT_DOUBLE_EQ(clicks[1][1].toDouble(), 75);
    EXPECT_DOUBLE_EQ(clicks[1][2].toDouble(), 75);
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_DOUBLE_EQ(moves.last()[0].toDouble(), 50);
}

// Every point the user gives (a click, a move, a click or Enter answering a point input) is read
// on the window shown, and that window stays when the drawing then grows: a drawing nobody chose
// a window for is not fitted again between two points of the user.
TEST_F(grvviewWidget, TheWindowAUserPointIsReadOnStaysWhileTheDrawingGrows)
{
    const auto asked = [&](std::function<void()> answer) {
        later(std::move(answer));
        double x = 0, y = 0;
        engine.GetPoint("P", x, y);
    };
    const struct {
        const char* name;
        std::function<void()> gesture;
    } gestures[] = {
        {"click", [&] { QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, 150)); }},
        {"right click", [&] { QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint(50, 150)); }},
        {"move", [&] { QTest::mouseMove(view.get(), QPoint(60, 140)); }},
        {"point clicked",
         [&] { asked([&] { QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, 150)); }); }},
        {"point by Enter", [&] { asked([&] { QTest::keyClick(view.get(), Qt::Key_Return); }); }},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        engine.NewDrawing(); // no window chosen for the new drawing
        openLayer(1, std::string("grows_") + std::to_string(&g - gestures));
        engine.AddLine("L1", 0, 50, 100, 50);
        const Box before = engine.viewWindow();
        g.gesture();
        engine.AddLine("L2", -500, -500, 1000, 1000); // the drawing grows under the points
        const Box after = engine.viewWindow();
        EXPECT_EQ(after.minX, before.minX);
        EXPECT_EQ(after.minY, before.minY);
        EXPECT_EQ(after.maxX, before.maxX);
        EXPECT_EQ(after.maxY, before.maxY);
    }
    // Nobody gave a point: the whole drawing is shown as it grows.
    engine.NewDrawing();
    openLayer(1, "grows_alone");
    engine.AddLine("L1", 0, 50, 100, 50);
    const Box before = engine.viewWindow();
    engine.AddLine("L2", -500, -500, 1000, 1000);
    EXPECT_LT(engine.viewWindow().minX, before.minX);
}

TEST_F(grvviewWidget, PointInputAcceptsOrCancelsAndSwallowsClicks)
{
    QSignalSpy clicks(view.get(), &GrvocxView::MouseClick);
    const auto typed = [](GrvocxView& v, const char* text) {
        // Sent as it comes, not through QTest's move, which drops a move to where it moved last.
        const QPoint at(140, 60); // (70, 70)
        QMouseEvent move(QEvent::MouseMove, at, v.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&v, &move);
        QTest::keyClicks(&v, QString::fromLatin1(text));
        QTest::keyClick(&v, Qt::Key_Return);
    };
    const struct {
        const char* what;
        std::function<void(GrvocxView&)> answer;
        int code;
        Point point;
        int textsTold = 0; // TextAtPointPrompt raised
    } cases[] = {
        {"left click",
         [](GrvocxView& v) { QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(50, 150)); },
         kInputAccepted,
         {25, 25}},
        {"Enter at the cursor",
         [](GrvocxView& v) {
             QTest::mouseMove(&v, QPoint(150, 50));
             QTest::keyClick(&v, Qt::Key_Return);
         },
         kInputAccepted,
         {75, 75}},
        {"Esc", [](GrvocxView& v) { QTest::keyClick(&v, Qt::Key_Escape); }, kInputCancelled, {}},
        {"right click",
         [](GrvocxView& v) { QTest::mouseClick(&v, Qt::RightButton, {}, QPoint(10, 10)); },
         kInputCancelled,
         {}},
        {"closing the window", [](GrvocxView& v) { v.hide(); }, kInputCancelled, {}},
        // A text typed at the prompt is no answer, nor the Enter that ends it.
        {"a text, its Enter, then a click",
         [&](GrvocxView& v) {
             typed(v, "Room 1");
             QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(50, 150));
         },
         kInputAccepted,
         {25, 25},
         1},
        {"a text, its Enter, then Enter at the cursor",
         [&](GrvocxView& v) {
             typed(v, "A");
             typed(v, "B");
             QTest::keyClick(&v, Qt::Key_Return);
         },
         kInputAccepted,
         {70, 70},
         1},
        {"a text, then Esc",
         [&](GrvocxView& v) {
             QTest::keyClicks(&v, QStringLiteral("x"));
             QTest::keyClick(&v, Qt::Key_Escape);
         },
         kInputCancelled,
         {},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QSignalSpy texts(view.get(), &GrvocxView::TextAtPointPrompt);
        bool pendingSeen = false;
        later([&] {
            pendingSeen = view->inputPending();
            c.answer(*view);
        });
        double x = -1, y = -1;
        engine.GetPointRubberBand("Second point", x, y, 10, 10, 1);
        EXPECT_TRUE(pendingSeen);
        EXPECT_FALSE(view->inputPending());
        EXPECT_EQ(engine.LastInputCode(), c.code);
        EXPECT_EQ(texts.size(), c.textsTold);
        if (c.code == kInputAccepted) {
            EXPECT_NEAR(x, c.point.x, 0.5);
            EXPECT_NEAR(y, c.point.y, 0.5);
        }
    }
    EXPECT_TRUE(clicks.isEmpty()); // no MouseClick while a point was asked for
}

TEST_F(grvviewWidget, TheRubberBandFollowsTheCursor)
{
    engine.Regenerate();
    QImage during;
    later([&] {
        QTest::mouseMove(view.get(), at(80, 20));
        during = view->grab().toImage();
        QTest::keyClick(view.get(), Qt::Key_Escape);
    });
    double x, y;
    engine.GetPointRubberBand("corner", x, y, 20, 80, 2);
    const QImage after = view->grab().toImage();
    // The rectangle's top edge from (20, 80) to (80, 80), gone once the input ends.
    const QRect edge(at(30, 80) - QPoint(0, 1), at(70, 80) + QPoint(0, 1));
    EXPECT_GT(ink(during, edge), 40);
    EXPECT_EQ(ink(after, edge), 0);
}

TEST_F(grvviewWidget, WheelZoomsAtTheCursorAndMiddleDragPans)
{
    QSignalSpy changed(view.get(), &GrvocxView::ViewChanged);
    const Box before = engine.viewWindow();
    const QPoint cursor(50, 150); // (25, 25)
    QWheelEvent wheel(cursor, view->mapToGlobal(cursor), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    const Box zoomed = engine.viewWindow();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_NEAR(zoomed.maxX - zoomed.minX, (before.maxX - before.minX) / 1.25, 1e-9);
    const Point still = view->toWorld(cursor);
    EXPECT_NEAR(still.x, 25, 1e-9); // the point under the cursor stays there
    EXPECT_NEAR(still.y, 25, 1e-9);

    QTest::mousePress(view.get(), Qt::MiddleButton, {}, QPoint(100, 100));
    QTest::mouseMove(view.get(), QPoint(120, 90));
    QTest::mouseRelease(view.get(), Qt::MiddleButton, {}, QPoint(120, 90));
    const Box panned = engine.viewWindow();
    const double unitsPerPixel = (zoomed.maxX - zoomed.minX) / 200;
    EXPECT_NEAR(panned.minX, zoomed.minX - 20 * unitsPerPixel, 1e-9); // the drawing follows the hand
    EXPECT_NEAR(panned.minY, zoomed.minY - 10 * unitsPerPixel, 1e-9);
    EXPECT_GE(changed.size(), 2);
}

TEST_F(grvviewWidget, ThePictureIsWhatTheCallsPainted)
{
    QSignalSpy redrawn(view.get(), &GrvocxView::AfterRedraw);
    const QPoint onLine = at(50, 50);
    engine.ClearScreen(0);
    EXPECT_TRUE(isWhite(view->picture().pixel(onLine)));
    engine.SetCurrentLayer(1);
    engine.RedrawLayer();
    EXPECT_FALSE(isWhite(view->picture().pixel(onLine)));
    EXPECT_EQ(view->shownLayers(), std::vector<int>{1});
    EXPECT_EQ(redrawn.size(), 1);

    // A changed record shows at the next redraw, not before.
    engine.SeekEntity("EL1");
    engine.SetField("VY1", "20");
    engine.SetField("VY2", "20");
    EXPECT_FALSE(isWhite(view->picture().pixel(onLine)));
    engine.ClearScreen(0);
    engine.RedrawLayer();
    EXPECT_TRUE(isWhite(view->picture().pixel(onLine)));
    EXPECT_FALSE(isWhite(view->picture().pixel(at(50, 20))));

    // A colour lasts until the layer's next redraw.
    engine.ColorEntity("L1", 5);
    EXPECT_EQ(qBlue(view->picture().pixel(at(50, 20))), 255);
    engine.ZoomWindow(0, 0, 100, 100); // a new window keeps it
    EXPECT_EQ(qBlue(view->picture().pixel(at(50, 20))), 255);
    engine.RedrawLayer();
    EXPECT_EQ(qRed(view->picture().pixel(at(50, 20))), 255);
    EXPECT_EQ(qBlue(view->picture().pixel(at(50, 20))), 0);
}

// Whatever is asked between two paintings, the picture then is the one painted after each
// request in turn, and one redraw is announced for the painting.
TEST_F(grvviewWidget, RequestsBeforeThePictureIsNeededArePaintedOnceInTheirOrder)
{
    openLayer(2, "cables");
    engine.AddLine("C1", 50, 0, 50, 100); // crosses L1: the layer painted last shows there
    engine.SetField("LAYER", "Cables");
    engine.SetLayerPen("Cables", 3, 1);
    GrvocxView eager(engine); // its picture is read after every request
    eager.resize(view->size());
    eager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&eager));
    auto layer = [this](int n) {
        return [this, n] {
            engine.SetCurrentLayer(n);
            engine.RedrawLayer();
        };
    };
    auto window = [this](double x) { return [this, x] { engine.ZoomWindow(x, x, x + 100, x + 100); }; };
    const std::function<void()> clear = [this] { engine.ClearScreen(0); };
    const std::function<void()> regenerate = [this] { engine.Regenerate(); };
    const std::function<void()> colour = [this] {
        engine.SetCurrentLayer(1);
        engine.ColorEntity("L1", 5);
    };
    const struct {
        const char* what;
        std::vector<std::function<void()>> steps;
        int redraws;
    } cases[] = {
        {"layers as a plan opens, windows, a regeneration",
         {clear, layer(1), layer(2), window(10), regenerate, window(0)},
         1},
        {"a layer painted again over another", {clear, layer(1), layer(2), layer(1)}, 1},
        {"a colour paints what was asked before it",
         {clear, layer(1), layer(2), window(5), colour, layer(2), window(0)},
         2},
        {"a coloured layer's redraw over it", {clear, layer(1), colour, layer(2), layer(1), layer(2)}, 2},
        {"redraws cleared away", {layer(1), layer(2), clear}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.ClearScreen(0);
        view->picture();
        eager.picture();
        QSignalSpy redrawn(view.get(), &GrvocxView::AfterRedraw);
        for (const auto& step : c.steps) {
            step();
            eager.picture();
        }
        EXPECT_EQ(view->picture(), eager.picture());
        EXPECT_EQ(redrawn.size(), c.redraws);
    }
}

// The view keeps its prepared drawing over changes of pens and of the named layers shown:
// each change that concerns its records shows at the next redraw, whatever came between.
TEST_F(grvviewWidget, PensAndNamedLayersShowAsTheyAreNowAtTheNextRedraw)
{
    engine.AddLine("L2", 0, 20, 100, 20);
    engine.SetField("LAYER", "Cables");
    auto colour = [&](double y) {
        engine.ClearScreen(0);
        engine.SetCurrentLayer(1);
        engine.RedrawLayer();
        const QRgb c = view->picture().pixel(at(50, y));
        return isWhite(c) ? std::string("white") : qRed(c) > 200 ? "red" : qGreen(c) > 200 ? "green" : "blue";
    };
    const struct {
        const char* what;
        std::function<void()> change;
        const char *plain, *cables;
    } steps[] = {
        {"as drawn", [] {}, "red", "red"},
        {"the pen of every named layer turned green", [&] { engine.SetLayerPen("0", 3, 1); }, "green",
         "green"},
        {"the cables hidden", [&] { engine.ShowNamedLayer("Cables", 0); }, "green", "white"},
        {"a named layer no record uses shown", [&] { engine.ShowNamedLayer("Grid", 1); }, "green", "white"},
        {"a pen of its own for the cables", [&] { engine.SetLayerPen("Cables", 5, 1); }, "green", "white"},
        {"the cables shown again", [&] { engine.ShowNamedLayer("cables", 1); }, "green", "blue"},
        {"the background turned black", [&] { engine.SetBackgroundColor(0, 0, 0); }, "green", "blue"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(colour(50), step.plain);
        EXPECT_EQ(colour(20), step.cables);
    }
}

// The background under the plan is kept as a picture between redraws: what the user changes
// about it (hiding it, another window, another drawing, colours) shows at the next redraw.
TEST_F(grvviewWidget, ARedrawShowsTheBackgroundAsItIsNow)
{
    auto writeDxf = [&](const std::string& name, double y) {
        const std::string path = dir.base(name);
        std::ofstream(path) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n"
                            << y << "\n11\n100\n21\n"
                            << y << "\n0\nENDSEC\n0\nEOF\n";
        return path;
    };
    engine.AttachReferenceDrawing("", writeDxf("a.dxf", 80), "BackDwg", 5);
    auto redraw = [&] {
        engine.ClearScreen(0);
        engine.SetCurrentLayer(1);
        engine.RedrawLayer();
    };
    auto blue = [&](double x, double y) {
        return qBlue(view->picture().pixel(at(x, y))) == 255 && qRed(view->picture().pixel(at(x, y))) < 100;
    };
    redraw();
    EXPECT_TRUE(blue(50, 80));
    redraw(); // from the kept picture
    EXPECT_TRUE(blue(50, 80));
    EXPECT_FALSE(isWhite(view->picture().pixel(at(50, 50)))) << "the plan over it";

    engine.ShowNamedLayer("BackDwg", 0);
    redraw();
    EXPECT_TRUE(isWhite(view->picture().pixel(at(50, 80))));
    engine.ShowNamedLayer("BackDwg", 1);
    engine.SetPaletteColor(5, 255, 0, 0);
    redraw();
    EXPECT_EQ(qRed(view->picture().pixel(at(50, 80))), 255);

    engine.ZoomWindow(0, 40, 100, 140);
    redraw();
    EXPECT_TRUE(isWhite(view->picture().pixel(at(50, 60))));
    EXPECT_FALSE(isWhite(view->picture().pixel(at(50, 80))));
    // Back to the first window, whose picture was kept: painted in the colour the line has now.
    engine.SetPaletteColor(5, 0, 255, 0);
    engine.ZoomWindow(0, 0, 100, 100);
    redraw();
    EXPECT_EQ(qGreen(view->picture().pixel(at(50, 80))), 255);
    EXPECT_EQ(qRed(view->picture().pixel(at(50, 80))), 0);
    // The plan's pens do not reach the background, which stays as it was.
    engine.SetLayerPen("0", 6, 1);
    redraw();
    EXPECT_EQ(qGreen(view->picture().pixel(at(50, 80))), 255);
    engine.SetBackgroundColor(0, 0, 0);
    redraw();
    EXPECT_EQ(qGray(view->picture().pixel(at(50, 60))), 0) << "the new background colour";
    engine.SetBackgroundColor(255, 255, 255);

    engine.ClearNamedLayer("BackDwg");
    engine.AttachReferenceDrawing("", writeDxf("b.dxf", 100), "BackDwg", 5);
    redraw();
    EXPECT_TRUE(isWhite(view->picture().pixel(at(50, 80))));
    EXPECT_FALSE(isWhite(view->picture().pixel(at(50, 100))));
}

// Zoom all after any number of other windows takes the whole drawing's kept picture of the
// background; the windows worked in are kept too, the last two; a change to the drawing or
// its colours paints again. Whatever is kept, the picture is the one painted afresh.
TEST_F(grvviewWidget, ZoomAllKeepsTheWholeBackgroundAcrossOtherWindows)
{
    const std::string dxf = dir.base("back.dxf");
    std::ofstream(dxf)
        << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n80\n11\n100\n21\n80\n0\nENDSEC\n0\nEOF\n";
    engine.AttachReferenceDrawing("", dxf, "BackDwg", 5);
    auto window = [&](double x) { return [this, x] { engine.ZoomWindow(x, 20, x + 30, 50); }; };
    auto zoomAll = [this] { engine.ZoomMode(0); };
    const struct {
        const char* what;
        std::vector<std::function<void()>> steps;
        size_t paints;
    } cases[] = {
        {"two other windows, then Zoom all", {window(0), window(10), zoomAll}, 2},
        {"six other windows, then Zoom all",
         {window(0), window(5), window(10), window(15), window(20), window(25), zoomAll},
         6},
        {"Zoom all twice between windows", {window(0), zoomAll, window(10), window(20), zoomAll}, 3},
        {"back to the window before", {window(0), window(10), window(0), window(10)}, 2},
        {"three windows, back to the first", {window(0), window(10), window(20), window(0)}, 4},
        {"the background's colour changed, then Zoom all",
         {window(0), [this] { engine.SetPaletteColor(5, 255, 0, 0); }, zoomAll},
         2},
        {"the plan grew, then Zoom all",
         {window(0), [this] { engine.AddLine("L9", -100, -100, 300, 300); }, zoomAll},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zoomAll(); // the new view keeps no window of the case before
        view = std::make_unique<GrvocxView>(engine);
        view->resize(200, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        zoomAll();
        engine.ClearScreen(0);
        engine.SetCurrentLayer(1);
        engine.RedrawLayer();
        const size_t before = view->referencePaints();
        for (const auto& step : c.steps) {
            step();
            view->picture(); // each window shown, as the user sees it
        }
        EXPECT_EQ(view->referencePaints() - before, c.paints);
        EXPECT_EQ(view->picture(), paint(engine, view->shownLayers(), engine.viewWindow()));
    }
}

TEST_F(grvviewWidget, XorDrawingTwiceShowsTheEntityMoved)
{
    engine.ClearScreen(0);
    engine.RedrawLayer();
    const QImage before = view->picture();
    // As the arrow keys move a unit: XOR at the old place, change, XOR at the new place.
    engine.SeekEntity("EL1");
    engine.XorDrawEntity("L1", 7);
    engine.SetField("VY1", "30");
    engine.SetField("VY2", "30");
    engine.XorDrawEntity("L1", 7);
    const QImage& after = view->picture();
    EXPECT_FALSE(isWhite(before.pixel(at(50, 50))));
    EXPECT_NE(after.pixel(at(50, 50)), before.pixel(at(50, 50))); // the old place is taken off
    EXPECT_FALSE(isWhite(after.pixel(at(50, 30))));               // the new place shows
}

TEST_F(grvviewWidget, HandlesReachTheEngineAndTheWindow)
{
    EXPECT_NE(engine.WindowHandle(), 0);
    const int32_t device = engine.DeviceHandle();
    EXPECT_EQ(deviceFromHandle(device), &engine);
    int32_t gone = 0;
    {
        Grvocx other;
        gone = other.DeviceHandle();
        EXPECT_NE(gone, device);
        EXPECT_EQ(deviceFromHandle(gone), &other);
    }
    EXPECT_EQ(deviceFromHandle(gone), nullptr); // a destroyed engine is not reached any more
    EXPECT_EQ(engine.DeviceHandle(), device);
}

} // namespace
} // namespace grvocx::view::test
