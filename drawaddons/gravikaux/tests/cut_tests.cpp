// Cutting polygon records by polyline records, and PCCut on top of it.
#include "gravikaux/polygon_cut.h"
#include "gravikaux/tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace gravikaux
{
namespace
{

using testing::areaOf;
using testing::kRoomWithHole;
using testing::polygonRecord;
using testing::rect;
using testing::Ring;

// kRoom is a 10 by 6 rectangle of area 60, so a vertical cut at x=4 leaves 4*6=24 on the left and
// 6*6=36 on the right; kSquare is 10 by 10, area 100.
const std::vector<Ring> kRoom = {rect(0, 0, 10, 6)};
const std::vector<Ring> kSquare = {rect(0, 0, 10, 10)};

// One row of the table below; firstArea and secondArea are only read when result is 0, and they
// are compared with the absolute area of each piece.
struct CutCase {
    const char* name;
    std::vector<Ring> polygon;
    std::vector<NttVertex> line;
    NttVertex ref;
    int result;
    double firstArea = 0, secondArea = 0;
    std::optional<NttVertex> firstHolds = {}; // a vertex the first piece must have
};

TEST(GravikauxCut, CutPolygonByPolylineCases)
{
    // The reference point picks which piece comes back first: with the x=4 cut, (2,3) gives 24
    // then 36 and (8,3) gives 36 then 24. The notch rows enter and leave the bottom edge at x=2
    // and x=5 up to y=2, cutting 3*2=6 off the 60. The diagonal through the square's corners
    // halves it into 50 and 50, and the piece holding (8,2) must keep the corner (10,0). Every
    // failing row expects 1.
    const CutCase cases[] = {
        {"straight cut, reference on the left", kRoom, {{4, -1}, {4, 7}}, {2, 3}, 0, 24, 36},
        {"straight cut, reference on the right", kRoom, {{4, -1}, {4, 7}}, {8, 3}, 0, 36, 24},
        {"start point on an edge is the entry", kRoom, {{4, 0}, {4, 7}}, {2, 3}, 0, 24, 36, NttVertex{4, 0}},
        {"end point on an edge is the exit", kRoom, {{4, -1}, {4, 6}}, {2, 3}, 0, 24, 36, NttVertex{4, 6}},
        {"in and out through the same edge", kRoom, {{2, -1}, {2, 2}, {5, 2}, {5, -1}}, {3, 1}, 0, 6, 54},
        {"the same, drawn the other way", kRoom, {{5, -1}, {5, 2}, {2, 2}, {2, -1}}, {3, 1}, 0, 6, 54},
        {"the same edge, reference outside the notch",
         kRoom,
         {{2, -1}, {2, 2}, {5, 2}, {5, -1}},
         {8, 3},
         0,
         54,
         6},
        {"exit on a vertex belongs to the edge ending there",
         kSquare,
         {{-1, -1}, {11, 11}},
         {8, 2},
         0,
         50,
         50,
         NttVertex{10, 0}},
        {"reference on an inner vertex of the line: G first",
         kRoom,
         {{4, -1}, {4, 3}, {4, 7}},
         {4, 3},
         0,
         36,
         24},
        {"reference in both rings: the smaller first",
         kSquare,
         {{5, -1}, {5, 20}, {20, 20}, {20, 5}, {9, 5}},
         {15, 15},
         0,
         150,
         250},
        {"holes stay out of the pieces", kRoomWithHole, {{4, -1}, {4, 7}}, {2, 3}, 0, 24, 36},
        {"a single segment crossing one edge", kRoom, {{4, -1}, {4, 3}}, {2, 3}, 1},
        {"a line that misses", kRoom, {{20, 20}, {30, 30}}, {2, 3}, 1},
        {"a line inside that touches nothing", kRoom, {{1, 1}, {3, 1}, {3, 3}}, {2, 2}, 1},
        {"one vertex only", kRoom, {{4, -1}}, {2, 3}, 1},
        {"no vertex", kRoom, {}, {2, 3}, 1},
        {"coordinates that are no numbers", kRoom, {{NAN, -1}, {4, 7}}, {2, 3}, 1},
        {"a polygon without contours", {}, {{4, -1}, {4, 7}}, {2, 3}, 1},
    };
    for (const auto& c : cases) {
        auto polygon = polygonRecord(c.polygon);
        auto line = makePolylineRecord(c.line);
        // Both outputs start as live records, so the failure branch can show that
        // CutPolygonByPolyline empties them instead of leaving them as they were.
        NttRecordPtr first = std::make_unique<NttRecord>(), second = std::make_unique<NttRecord>();
        // ASSERT rather than EXPECT, because the lines after it dereference first and second when
        // the code is 0.
        ASSERT_EQ(CutPolygonByPolyline(polygon.get(), line.get(), c.ref.x, c.ref.y, first, second), c.result)
            << c.name;
        if (c.result != 0) {
            EXPECT_FALSE(first) << c.name;
            EXPECT_FALSE(second) << c.name;
            continue;
        }
        // The sign of areaOf follows the ring's orientation, which these checks leave open, so
        // only the magnitude is compared.
        EXPECT_NEAR(std::abs(areaOf(first.get())), c.firstArea, 1e-9) << c.name;
        EXPECT_NEAR(std::abs(areaOf(second.get())), c.secondArea, 1e-9) << c.name;
        // Only the first piece's contour count is checked; it is one in every row, kRoomWithHole
        // included, whose right piece still measures 36 because the hole is left out of both
        // pieces.
        EXPECT_EQ(first->polygon()->contours.size(), 1u) << c.name;
        if (c.firstHolds) {
            const auto& v = first->polygon()->vertices;
            EXPECT_NE(std::find(v.begin(), v.end(), *c.firstHolds), v.end()) << c.name;
        }
    }
}

// A polyline where the polygon belongs, a polygon where the line belongs and a null on either side
// each give 1.
TEST(GravikauxCut, RecordsOfTheWrongTypeDoNotCut)
{
    auto polygon = polygonRecord(kRoom);
    auto line = makePolylineRecord({{4, -1}, {4, 7}});
    NttRecordPtr a, b;
    EXPECT_EQ(CutPolygonByPolyline(line.get(), line.get(), 0, 0, a, b), 1);
    EXPECT_EQ(CutPolygonByPolyline(polygon.get(), polygon.get(), 0, 0, a, b), 1);
    EXPECT_EQ(CutPolygonByPolyline(nullptr, line.get(), 0, 0, a, b), 1);
    EXPECT_EQ(CutPolygonByPolyline(polygon.get(), nullptr, 0, 0, a, b), 1);
}

// Row for PCCut, which returns 0 for a cut, 1 when the line does not cut, and -1 or -2 for the
// rejected cases named in the rows; area1 and area2 are the signed areas of r1 and r2.
struct PcCutCase {
    const char* name;
    std::vector<Ring> polygon;
    std::vector<NttVertex> line;
    int32_t result;
    double area1 = 0, area2 = 0;
};

TEST(GravikauxCut, PcCutCases)
{
    // The room with its hole is 56 in all: left of x=4 is 24, right is 36 minus the 2 by 2 hole,
    // 32. A cut along the edge x=0 leaves one piece of no area, and in the last row the first
    // piece covers the whole square.
    const PcCutCase cases[] = {
        // The origin is a vertex of the left ring, so the right ring is the first piece.
        {"room with a hole", kRoomWithHole, {{4, -1}, {4, 7}}, 0, 32, 24},
        {"no cut", kRoom, {{20, 20}, {30, 30}}, 1},
        {"a piece of no area", kRoom, {{0, -1}, {0, 7}}, -1},
        {"the first piece covers the polygon",
         kSquare,
         {{5, 1}, {5, -1}, {-5, -1}, {-5, 15}, {15, 15}, {15, 5}, {9, 5}},
         -2},
    };
    CMolvexCtrl ctrl;
    for (const auto& c : cases) {
        auto polygon = polygonRecord(c.polygon);
        auto line = makePolylineRecord(c.line);
        // The control's address, reinterpreted, is only compared and never used as a record: it
        // shows whether PCCut writes r1 and r2 on a failing call.
        NttRecord* sentinel = reinterpret_cast<NttRecord*>(&ctrl);
        NttRecord *r1 = sentinel, *r2 = sentinel;
        ASSERT_EQ(ctrl.PCCut(polygon.get(), line.get(), r1, r2), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(r1, sentinel) << c.name << ": out arguments are set only on success";
            EXPECT_EQ(r2, sentinel) << c.name;
            continue;
        }
        // Unlike the CutPolygonByPolyline test, signed areas are compared here, so both pieces
        // PCCut returns must come out with positive area.
        EXPECT_NEAR(areaOf(r1), c.area1, 1e-6) << c.name;
        EXPECT_NEAR(areaOf(r2), c.area2, 1e-6) << c.name;
        // Pieces from PCCut are released with PCFree, on the success path only, since failures
        // leave the sentinel in place.
        ctrl.PCFree(r1);
        ctrl.PCFree(r2);
    }
}

TEST(GravikauxCut, PcCutKeepsTheHoleInItsPiece)
{
    CMolvexCtrl ctrl;
    auto polygon = polygonRecord(kRoomWithHole);
    auto line = makePolylineRecord({{4, -1}, {4, 7}});
    NttRecord *r1 = nullptr, *r2 = nullptr;
    ASSERT_EQ(ctrl.PCCut(polygon.get(), line.get(), r1, r2), 0);
    int holes = 0;
    // r1 is the right piece, area 32, so it is the one that must carry the room's single hole.
    for (const auto& c : r1->polygon()->contours)
        holes += c.kind == kContourHole;
    EXPECT_EQ(holes, 1);
    EXPECT_EQ(r2->polygon()->contours.size(), 1u);
    ctrl.PCFree(r1);
    ctrl.PCFree(r2);
}

// A round room drawn with 2,000 vertices divided at the room division's tolerance: one island
// on each side and the room's whole area, nothing without area left over to be written.
TEST(GravikauxCut, PcCutOfARoundRoomGivesOneIslandEachSide)
{
    std::vector<NttVertex> ring;
    for (int i = 0; i < 2000; ++i)
        ring.push_back({10 * std::cos(2 * M_PI * i / 2000), 10 * std::sin(2 * M_PI * i / 2000)});
    auto polygon = polygonRecord({{ring}});
    auto line = makePolylineRecord({{0.1234567, -11}, {0.3345, 11.1}});
    CMolvexCtrl ctrl;
    ctrl.SetTolerance(0.001);
    NttRecord *r1 = nullptr, *r2 = nullptr;
    ASSERT_EQ(ctrl.PCCut(polygon.get(), line.get(), r1, r2), 0);
    EXPECT_EQ(r1->polygon()->contours.size(), 1u);
    EXPECT_EQ(r2->polygon()->contours.size(), 1u);
    // The near-vertical line crosses the circle twice, so r1 and r2 must add up to the whole
    // circle, with no area lost to slivers.
    EXPECT_NEAR(areaOf(r1) + areaOf(r2), areaOf(polygon.get()), 1e-4);
    ctrl.PCFree(r1);
    ctrl.PCFree(r2);
}

TEST(GravikauxCut, ToleranceDecidesWhatIsAValidPiece)
{
    struct Case {
        double tolerance;
        int32_t result;
    };
    // Pieces of area 24 and 36: valid while tolerance² stays below them.
    const Case cases[] = {{0, 0}, {1e-6, 0}, {-1, 0}, {2, 0}, {5, -1}, {NAN, -1}, {INFINITY, -1}};
    auto polygon = polygonRecord(kRoom);
    auto line = makePolylineRecord({{4, -1}, {4, 7}});
    // A tolerance of -1 squares to 1, below both areas, so it still cuts; NaN and infinity give
    // -1.
    for (const auto& c : cases) {
        CMolvexCtrl ctrl;
        // Each control is new and reports 1e-6 from SetTolerance whatever value is passed, NaN and
        // infinity included.
        EXPECT_EQ(ctrl.SetTolerance(c.tolerance), 1e-6);
        NttRecord *r1 = nullptr, *r2 = nullptr;
        EXPECT_EQ(ctrl.PCCut(polygon.get(), line.get(), r1, r2), c.result) << c.tolerance;
        // On failure r1 and r2 stay null, so PCFree is also called with null here.
        ctrl.PCFree(r1);
        ctrl.PCFree(r2);
    }
}

} // namespace
} // namespace gravikaux
