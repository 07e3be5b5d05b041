// Lines, line types, arcs and outlines of ZGDI on the recording device.
#include "grvgdi32/recording_device.h"
#include "grvgdi32/zgdi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace grvgdi
{
namespace
{

using Segments = std::vector<RecordingDevice::Segment>;

TEST(ZGDILines, SolidLinesAreClippedBeforeTheyReachTheDevice)
{
    RecordingDevice d;
    ZGDI z(&d);
    z.ZLine(500, 500, 1e12, 500);
    z.ZLine(100, -50, 200, -40);
    EXPECT_EQ(d.segments, (Segments{{{500, 500}, {1015, 500}, {}}}));
    // Pen moves are not clipped.
    z.ZMoveTo(-5000.4, 2);
    z.ZLineTo(3, 4);
    EXPECT_EQ(d.segments.back(), (RecordingDevice::Segment{{-4999, 2}, {3, 4}, {}}));
    // Beyond the device's integer range they stop at its ends.
    z.ZMoveTo(1e12, -1e12);
    EXPECT_EQ(d.moves.back(), (DevicePoint{INT32_MAX, INT32_MIN}));
}

// A point that is no number is nowhere: nothing is drawn to or from it (it is not the origin),
// solid or dashed, clipped or not; a line after a move to it starts at its own end.
TEST(ZGDILines, PointsThatAreNoNumberAreNotDrawn)
{
    const double nan = std::nan("");
    for (int16_t type : {0, 1}) {
        RecordingDevice d;
        ZGDI z(&d);
        z.InitLineType(type, 1);
        z.ZLineExt(nan, 10, 20, 10);
        z.ZLineExt(10, 10, 20, nan);
        z.ZMoveToExt(10, 10);
        z.ZLineToExt(nan, 20);
        z.ZLineToExt(30, 20);
        z.ZMoveToExt(nan, nan);
        z.ZLineToExt(40, 20);
        z.ZEllipse(nan, 0, 10, 10);
        EXPECT_TRUE(d.segments.empty()) << "type " << type;
    }
}

TEST(ZGDILines, LineTypesSwitchBetweenSolidAndDashedRoutines)
{
    RecordingDevice d;
    ZGDI z(&d);
    z.InitLineType(0, 3);
    z.InitLineType(0, 3);
    EXPECT_FALSE(z.dashed());
    z.InitLineType(3, 2);
    z.InitLineType(3, 2);
    EXPECT_TRUE(z.dashed());
    EXPECT_EQ(z.dashLine().pattern(), (std::vector<uint32_t>{4, 4, 1, 4}));

    z.InitLineType(1, 3);
    z.ZLineExt(0, 10, 20, 10);
    EXPECT_EQ(d.segments, (Segments{{{0, 10}, {6, 10}, {}}, {{12, 10}, {18, 10}, {}}}));

    // Another type installs the solid line only; moves and line-tos stay dashed.
    d.segments.clear();
    z.InitLineType(7, 3);
    EXPECT_FALSE(z.dashed());
    z.ZLineExt(0, 20, 20, 20);
    z.ZMoveToExt(0, 30);
    z.ZLineToExt(20, 30);
    EXPECT_EQ(d.segments,
              (Segments{{{0, 20}, {20, 20}, {}}, {{0, 30}, {6, 30}, {}}, {{12, 30}, {18, 30}, {}}}));

    // Reset: everything solid, the pattern kept for the next dashed type.
    d.segments.clear();
    z.ResetLineType();
    z.ZMoveToExt(0, 40);
    z.ZLineToExt(20, 40);
    EXPECT_EQ(d.segments, (Segments{{{0, 40}, {20, 40}, {}}}));
    EXPECT_EQ(z.lineType(), 7);
}

TEST(ZGDIArcs, EllipseIsDrawnInTenDegreeChordsEndingAtTheFullTurn)
{
    RecordingDevice d(std::nullopt);
    ZGDI z(&d);
    z.InitLineType(1, 3); // arcs stay solid
    const double r = 30000;
    z.ZEllipse(0, 0, r, r);
    // 36 steps of the chord angle fall short of the turn by rounding: a 37th, tiny chord ends it.
    ASSERT_EQ(d.segments.size(), 37u);
    EXPECT_EQ(d.segments.front().from, (DevicePoint{30000, 0}));
    EXPECT_EQ(d.segments.back().to, (DevicePoint{30000, 0}));
    const double chord = 2 * r * std::sin(kChordStep / 2);
    for (size_t i = 0; i + 1 < d.segments.size(); ++i) {
        const auto& s = d.segments[i];
        EXPECT_NEAR(std::hypot(s.to.x - s.from.x, s.to.y - s.from.y), chord, 2) << i;
        if (i > 0)
            EXPECT_EQ(s.from, d.segments[i - 1].to);
    }
}

TEST(ZGDIArcs, ArcEndBelowStartIsRaisedByATurn)
{
    RecordingDevice d(std::nullopt);
    ZGDI z(&d);
    z.ZArc(0, 0, 1000, 1000, 0.1, 0.05); // nearly a whole turn
    EXPECT_EQ(d.segments.size(), 36u);
    d.segments.clear();
    z.ZArc(0, 0, 1000, 1000, 0.5, 0.5); // one chord of no length
    EXPECT_EQ(d.segments.size(), 1u);
    d.segments.clear();
    z.ZArc(0, 0, 1000, 1000, 0, 1e12); // ends, drawing at most the circle again
    EXPECT_LE(d.segments.size(), 80u);
}

TEST(ZGDIArcs, AnglesFarFromZeroDrawAtMostTwoTurnsOfChords)
{
    struct Case {
        double start, end;
    } cases[] = {
        {1e16, 1e16 + 4}, {1e16, 1e16 - 4}, {-1e16, 1e16}, {1e300, -1e300}, {-1.7e308, 1.7e308}, {3e15, 3e15},
    };
    for (const auto& c : cases) {
        RecordingDevice d(std::nullopt);
        ZGDI z(&d);
        z.ZArc(0, 0, 1000, 1000, c.start, c.end);
        EXPECT_GE(d.segments.size(), 1u) << c.start << " " << c.end;
        EXPECT_LE(d.segments.size(), 2 * kGdiTurn / kChordStep + 2) << c.start << " " << c.end;
        for (const auto& s : d.segments)
            EXPECT_NEAR(std::hypot(s.to.x, s.to.y), 1000, 2) << c.start << " " << c.end;
    }
}

TEST(ZGDIOutlines, ContoursCloseAndNeedTwoPoints)
{
    RecordingDevice d;
    ZGDI z(&d);
    const DevicePoint one[] = {{5, 5}};
    int32_t n = 1;
    z.PolygonContour(one, n);
    EXPECT_TRUE(d.segments.empty());
    const DevicePoint tri[] = {{0, 0}, {10, 0}, {0, 10}};
    n = 3;
    z.PolygonContour(tri, n);
    EXPECT_EQ(d.segments, (Segments{{{0, 0}, {10, 0}, {}}, {{10, 0}, {0, 10}, {}}, {{0, 10}, {0, 0}, {}}}));
}

TEST(ZGDIOutlines, AClippingOnlyObjectDrawsNothing)
{
    ZGDI z(0, 0, 100, 100);
    z.InitLineType(1, 2);
    z.ZLineExt(0, 0, 50, 50);
    z.ZLineToExt(10, 10);
    z.ZEllipse(50, 50, 10, 10);
    z.ZText({}, 10, 10, 5, 2, 0, "x", 1);
    EXPECT_EQ(z.ZGetTextWidth(5, 2, "x", 1, "Arial", 400, false, false, false, 1), 0);
}

TEST(ZGDICopies, ACopyKeepsItsOwnDashPatternWhenTheOriginalGoes)
{
    RecordingDevice d;
    auto original = std::make_unique<ZGDI>(&d);
    original->InitLineType(1, 3);
    ZGDI copy(*original);
    original->InitLineType(3, 1);
    original.reset();
    copy.ZLineExt(0, 10, 20, 10);
    EXPECT_EQ(d.segments, (Segments{{{0, 10}, {6, 10}, {}}, {{12, 10}, {18, 10}, {}}}));
}

} // namespace
} // namespace grvgdi
