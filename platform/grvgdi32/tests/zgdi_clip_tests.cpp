// Clipping against the widened box: tile codes, segments, polygon edges and whole polygons.
#include "grvgdi32/recording_device.h"
#include "grvgdi32/zgdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace grvgdi
{
namespace
{

TEST(ZGDIClipBox, DeviceClipBoxWidenedBy15OrTheWholeRangeWithoutARegion)
{
    RecordingDevice clipped(DeviceRect{10, 20, 110, 220});
    // Each side moves out by 15 pixels from the device's clip box.
    EXPECT_EQ(ZGDI(&clipped).clipBox(), (DeviceRect{-5, 5, 125, 235}));
    RecordingDevice unclipped(std::nullopt);
    // Without a clip region, this fixed range is used.
    EXPECT_EQ(ZGDI(&unclipped).clipBox(), (DeviceRect{-32715, -32715, 32715, 32715}));
    EXPECT_EQ(ZGDI(0, 0, 100, 50).clipBox(), (DeviceRect{-15, -15, 115, 65}));
}

TEST(ZGDIClipBox, TileCodesAndCorners)
{
    // Tile codes: 1 above, 2 below, 4 right, 8 left, with corners as sums; points on the widened
    // edges count as inside.
    const ZGDI z(0, 0, 100, 100); // box -15 .. 115
    struct Case {
        double x, y;
        int code;
        bool diagonal;
    } cases[] = {{50, 50, 0, false},   {50, -16, 1, false}, {50, 116, 2, false}, {116, 50, 4, false},
                 {-16, 50, 8, false},  {116, -16, 5, true}, {116, 116, 6, true}, {-16, -16, 9, true},
                 {-16, 116, 10, true}, {-15, 115, 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(z.ZTileCode(c.x, c.y), c.code) << c.x << "," << c.y;
        EXPECT_EQ(ZGDI::ZIsDiagCode(c.code), c.diagonal);
    }
}

TEST(ZGDIClip, Segments)
{
    // Clipped ends are cut where the segment meets the widened box.
    const ZGDI z(0, 0, 1000, 1000); // box -15 .. 1015
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        int visible;
        double cx1, cy1, cx2, cy2;
    } cases[] = {
        {"inside", 10, 20, 30, 40, 1, 10, 20, 30, 40},
        {"both above", 100, -50, 200, -40, 0, 0, 0, 0, 0},
        {"inside to far right", 500, 500, 5000, 500, 1, 500, 500, 1015, 500},
        {"through from left to right", -100, 500, 2000, 500, 1, -15, 500, 1015, 500},
        {"beyond the lower right corner, cut on both sides", 500, 500, 5000, 1500, 1, 500, 500, 1015,
         1015 - 1802.5 / 4.5},
        {"beyond the corner, one cut is enough", 500, 500, 2000, 3000, 1, 500, 500, 809, 1015},
        {"passing outside the corner", -500, 400, 400, -500, 0, 0, 0, 0, 0},
        {"vertical from above", 300, -1e9, 300, 300, 1, 300, -15, 300, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(z.ZClip(x1, y1, x2, y2), c.visible);
        if (!c.visible)
            continue;
        EXPECT_NEAR(x1, c.cx1, 1e-9);
        EXPECT_NEAR(y1, c.cy1, 1e-9);
        EXPECT_NEAR(x2, c.cx2, 1e-9);
        EXPECT_NEAR(y2, c.cy2, 1e-9);
    }
}

std::vector<DevicePoint> clipPoly(const ZGDI& z, std::vector<GRVGDI_POINT> points)
{
    auto n = static_cast<int32_t>(points.size());
    // ZClipPoly returns a new array and sets n to its count; the array is copied out and then
    // freed with ZFreeVtxs.
    DevicePoint* out = z.ZClipPoly(points.data(), n);
    std::vector<DevicePoint> result(out, out + n);
    ZGDI::ZFreeVtxs(out);
    return result;
}

TEST(ZGDIClipPoly, Polygons)
{
    // Device points add 0.5 and cut toward zero, so -15 becomes -14 (from -14.5) and 1015 stays
    // 1015. The tip case meets x = 1015 at y = 100 + 515 * 400 / 1000 = 306, and the tip itself is
    // pulled in to 1015,500.
    const ZGDI z(0, 0, 1000, 1000);
    // Larger than the box on all sides: the box's corners (device points cut toward zero).
    EXPECT_EQ(clipPoly(z, {{-100, -100}, {2000, -100}, {2000, 2000}, {-100, 2000}}),
              (std::vector<DevicePoint>{{-14, -14}, {1015, -14}, {1015, 1015}, {-14, 1015}}));
    // Inside: unchanged.
    EXPECT_EQ(clipPoly(z, {{10, 10}, {20.4, 10}, {20, 30.6}}),
              (std::vector<DevicePoint>{{10, 10}, {20, 10}, {20, 31}}));
    // A tip beyond the right side is cut off along it.
    EXPECT_EQ(clipPoly(z, {{500, 100}, {1500, 500}, {500, 900}}),
              (std::vector<DevicePoint>{{500, 100}, {1015, 306}, {1015, 500}, {1015, 694}, {500, 900}}));
    EXPECT_TRUE(clipPoly(z, {}).empty());
}

TEST(ZGDIClipPoly, EdgesInOneCornerGiveNothingAndSplitPointsComeInOrder)
{
    const ZGDI z(0, 0, 1000, 1000);
    GRVGDI_POINT out[6];
    // Both ends lie in the upper-left corner tile, so no points come back.
    EXPECT_EQ(z.ZSplitEdge({-100, -100}, {-200, -50}, out), 0);
    // From left of the box to right of it: the left end, the two crossings, the right end.
    ASSERT_EQ(z.ZSplitEdge({-100, 500}, {2000, 600}, out), 4);
    EXPECT_EQ(out[0].x, -15);
    EXPECT_EQ(out[1].x, -15);
    EXPECT_EQ(out[2].x, 1015);
    EXPECT_EQ(out[3].x, 1015);
    EXPECT_LT(out[1].y, out[2].y);
    GRVGDI_POINT p;
    double t = -1;
    // From y -115 to 85, the top side at -15 is reached halfway, so t is 0.5.
    ASSERT_TRUE(z.ZCalcSplitPoint(kTileAbove, {100, -115}, {100, 85}, p, t));
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(p.y, -15);
}

} // namespace
} // namespace grvgdi
