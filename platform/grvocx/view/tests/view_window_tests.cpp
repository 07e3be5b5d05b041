// The shown window: fitting, zooming, panning, the transforms, and the engine's zoom members.
#include "view_support.h"

namespace grvocx::view::test
{
namespace
{

// Each edge must match within 1e-9, so rounding passes but any real offset fails.
void expectBox(const Box& b, double x1, double y1, double x2, double y2)
{
    EXPECT_NEAR(b.minX, x1, 1e-9);
    EXPECT_NEAR(b.minY, y1, 1e-9);
    EXPECT_NEAR(b.maxX, x2, 1e-9);
    EXPECT_NEAR(b.maxY, y2, 1e-9);
}

// Fitting grows the short side about the centre to the device's ratio. For example, a 10 × 5
// window on a square device becomes 10 high about y 2.5, which gives -2.5 to 7.5.
TEST(grvviewWindow, ArithmeticOfWindows)
{
    const struct {
        const char* what;
        Box result;
        Box expected;
    } cases[] = {
        {"a wide window on a square device grows in height",
         fitWindow({0, 0, 10, 5}, 100, 100),
         {0, -2.5, 10, 7.5}},
        {"a tall window on a wide device grows in width",
         fitWindow({0, 0, 10, 10}, 200, 100),
         {-5, 0, 15, 10}},
        {"a line grows to the device's proportions", fitWindow({0, 0, 10, 0}, 100, 50), {0, -2.5, 10, 2.5}},
        {"a point becomes a unit square", fitWindow({3, 3, 3, 3}, 100, 100), {2.5, 2.5, 3.5, 3.5}},
        {"twice as close about the centre", zoomAbout({0, 0, 10, 10}, {5, 5}, 2), {2.5, 2.5, 7.5, 7.5}},
        {"twice as close about a corner keeps it", zoomAbout({0, 0, 10, 10}, {0, 0}, 2), {0, 0, 5, 5}},
        {"twice as far about a point", zoomAbout({0, 0, 10, 10}, {10, 0}, 0.5), {-10, 0, 10, 20}},
        {"a zoom by nothing changes nothing", zoomAbout({0, 0, 10, 10}, {1, 1}, 0), {0, 0, 10, 10}},
        {"a pan moves both corners", panWindow({0, 0, 10, 10}, 2, -3), {2, -3, 12, 7}},
        {"corners in any order", boxOf(5, 8, 1, 2), {1, 2, 5, 8}},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output.
        SCOPED_TRACE(c.what);
        expectBox(c.result, c.expected.minX, c.expected.minY, c.expected.maxX, c.expected.maxY);
    }
}

TEST(grvviewWindow, WorldAndDeviceMeet)
{
    // A 10 x 5 window centred in a 200 x 200 rectangle at (50, 20): 20 pixels a unit, the
    // window grown to y from -2.5 to 7.5.
    const ViewTransform t = placeWindow({0, 0, 10, 5}, 50, 20, 200, 200);
    // Scale is min(200 / 10, 200 / 5) = 20. World y 7.5 maps to the rectangle's top at 20, and
    // world y 0 maps to 20 + 7.5 × 20 = 170, because device y runs downward.
    EXPECT_DOUBLE_EQ(t.scale, 20);
    const struct {
        Point world, device;
    } cases[] = {{{0, 7.5}, {50, 20}}, {{10, -2.5}, {250, 220}}, {{5, 2.5}, {150, 120}}, {{0, 0}, {50, 170}}};
    for (const auto& c : cases) {
        const Point d = t.toDevice(c.world);
        EXPECT_NEAR(d.x, c.device.x, 1e-9);
        EXPECT_NEAR(d.y, c.device.y, 1e-9);
        const Point w = t.toWorld(d);
        EXPECT_NEAR(w.x, c.world.x, 1e-9);
        EXPECT_NEAR(w.y, c.world.y, 1e-9);
    }
    // 1 : 100 with the unit a metre on a millimetre device: 10 units are 100 device units.
    const ViewTransform s = placeAtScale({0, 0, 10, 4}, 5, 7, 1000, 100, 1);
    EXPECT_DOUBLE_EQ(s.toDevice({10, 0}).x - s.toDevice({0, 0}).x, 100);
    // The window's top edge, y 4, sits on the rectangle's top at y 7.
    EXPECT_DOUBLE_EQ(s.toDevice({0, 4}).y, 7);
    // A zero scale throws, and so does a device rectangle of zero width on the next line.
    EXPECT_THROW(placeAtScale({0, 0, 1, 1}, 0, 0, 1000, 0, 1), GrvocxError);
    EXPECT_THROW(placeWindow({0, 0, 1, 1}, 0, 0, 0, 10), GrvocxError);
}

// A line from (0, 0) to (100, 50) on a 200 × 100 viewport, both 2 : 1. Every viewChanged call is
// counted.
class grvviewEngineWindow : public EngineTest, public GrvocxObserver
{
  protected:
    void SetUp() override
    {
        openLayer(1, "lines");
        engine.AddLine("", 0, 0, 100, 50);
        engine.setViewport(200, 100);
        engine.addObserver(this);
    }
    void TearDown() override { engine.removeObserver(this); }
    void viewChanged() override { ++changes; }
    // Reads the window back and checks that the size it reports is the viewport's.
    Box window()
    {
        double x1, y1, x2, y2, w, h;
        engine.GetViewWindow(x1, y1, x2, y2, w, h);
        EXPECT_EQ(w, engine.viewportWidth());
        EXPECT_EQ(h, engine.viewportHeight());
        return {x1, y1, x2, y2};
    }
    int changes = 0;
};

TEST_F(grvviewEngineWindow, ZoomMembersMoveTheWindowAndPreviousGoesBack)
{
    engine.ZoomWindow(10, 10, 30, 20);
    expectBox(window(), 10, 10, 30, 20);
    // The 20 × 20 box about (20, 10) grows to 40 wide for the 2 : 1 viewport.
    engine.ZoomWindow(30, 0, 10, 20); // corners in any order; grows to 2 : 1
    expectBox(window(), 0, 0, 40, 20);
    // Zooming in by 2 about the centre (20, 10) halves both sides, and ZoomMode(1) doubles them
    // back.
    engine.ZoomMode(2);
    expectBox(window(), 10, 5, 30, 15);
    engine.ZoomMode(1);
    expectBox(window(), 0, 0, 40, 20);
    engine.ZoomMode(0); // the whole drawing with a border
    const Box all = window();
    EXPECT_LT(all.minX, 0);
    EXPECT_GT(all.maxX, 100);
    EXPECT_NEAR((all.minY + all.maxY) / 2, 25, 1e-9);
    // Each of the five zoom calls notifies once.
    EXPECT_EQ(changes, 5);

    // Each step goes back one window, newest first, ending at the first ZoomWindow's box.
    for (auto expected : {Box{0, 0, 40, 20}, Box{10, 5, 30, 15}, Box{0, 0, 40, 20}, Box{10, 10, 30, 20}}) {
        engine.ZoomPrevious();
        expectBox(window(), expected.minX, expected.minY, expected.maxX, expected.maxY);
    }
    EXPECT_NO_THROW(engine.ZoomPrevious()); // nothing left: stays
    EXPECT_THROW(engine.ZoomMode(7), GrvocxError);
}

TEST_F(grvviewEngineWindow, ZoomByWindowAsksForTwoCorners)
{
    engine.ZoomWindow(0, 0, 40, 20);
    // Queued points answer the two corner requests. The second request rubber-bands a rectangle
    // from the first corner.
    user.point(10, 10);
    user.point(30, 20);
    engine.ZoomMode(-1);
    expectBox(window(), 10, 10, 30, 20);
    ASSERT_EQ(user.requests().size(), 2u);
    EXPECT_EQ(user.requests()[1].band, RubberBand::Rectangle);
    EXPECT_EQ(user.requests()[1].base, (Point{10, 10}));

    // Cancelling at the first corner and at the second corner both leave the window as it was.
    for (bool firstGiven : {false, true}) {
        if (firstGiven)
            user.point(0, 0);
        user.cancel();
        engine.ZoomMode(-1); // a corner cancelled: nothing moves
        expectBox(window(), 10, 10, 30, 20);
        EXPECT_EQ(engine.LastInputCode(), kInputCancelled);
    }
}

TEST_F(grvviewEngineWindow, ResizingKeepsTheWindowInSight)
{
    // Before anyone chooses a window the whole drawing is shown, also as it grows.
    EXPECT_LT(window().minX, 0);
    engine.AddLine("", 0, 0, 300, 0);
    EXPECT_GT(window().maxX, 300);

    engine.ZoomWindow(0, 0, 40, 20);
    // At 4 : 1 the height of 20 keeps, so the width becomes 80 about x 20, from -20 to 60.
    engine.setViewport(400, 100); // wider: the same height, more on both sides
    expectBox(window(), -20, 0, 60, 20);
    // At 1 : 1 the width of 40 keeps, so the height becomes 40 about y 10, and the scale is 100 /
    // 40.
    engine.setViewport(100, 100); // narrower: all of the width, more above and below
    expectBox(window(), 0, -10, 40, 30);
    EXPECT_DOUBLE_EQ(engine.viewTransform().scale, 100.0 / 40);
    engine.setViewport(200, 100); // back as it was, without drifting
    expectBox(window(), 0, 0, 40, 20);
}

} // namespace
} // namespace grvocx::view::test
