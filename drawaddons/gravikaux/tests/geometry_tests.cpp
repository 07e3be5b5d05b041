// Plane geometry and regions of the polygon cut.
#include "gravikaux/plane_geometry.h"
#include "gravikaux/poly_region.h"
#include "gravikaux/tests/test_support.h"
#include "grvocx/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gravikaux
{
namespace
{

using testing::polygonRecord;
using testing::rect;

// SegmentAngle answers in degrees counterclockwise from the positive x axis within [0, 360): (0,0)
// to (1,-1) is 315, not -45.
TEST(GravikauxPlaneGeometry, SegmentAngleByQuadrantAndAxis)
{
    struct Case {
        double x1, y1, x2, y2, expected;
    };
    const Case cases[] =
        {
            {0, 0, 0, 1, 90},     {0, 0, -1, 0, 180},  {0, 0, 1, -1, 315},
            {0, 0, 1, 0, 0},      {0, 0, 0, -1, 270},  {0, 0, 1, 1, 45},
            {0, 0, -1, 1, 135},   {0, 0, -1, -1, 225}, {3, 3, 3, 3, 0}, // a point has no direction
            {0, 0, 1e-10, 1, 90},                                       // below 1e-9 counts as vertical
        };
    for (const auto& c : cases)
        EXPECT_NEAR(SegmentAngle(c.x1, c.y1, c.x2, c.y2), c.expected, 1e-9)
            << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
}

TEST(GravikauxPlaneGeometry, PolarPointWrapsAnyAngle)
{
    // PolarPoint moves from (1,1) by length 2 at the given angle: -270 wraps to 90, giving (1,
    // 1+2) = (1,3).
    double x = 0, y = 0;
    PolarPoint(1, 1, 2, -270, x, y); // the same as 90
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 3, 1e-12);
    PolarPoint(0, 0, 1, 1e300, x, y); // must end, whatever comes out
    PolarPoint(0, 0, 1, INFINITY, x, y);
}

// LineIntersection works on the infinite lines through the two point pairs: (0,0)-(1,1) and
// (2,2)-(3,3) do not overlap as segments, yet they count as the same line, reported through
// coincide with a false result.
TEST(GravikauxPlaneGeometry, LineIntersectionCases)
{
    struct Case {
        const char* name;
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool found, coincide;
        double x, y;
    };
    const Case cases[] = {
        {"crossing", 0, 0, 2, 2, 0, 2, 2, 0, true, false, 1, 1},
        {"first vertical", 1, -5, 1, 5, 0, 0, 2, 2, true, false, 1, 1},
        {"second vertical", 0, 0, 2, 2, 1, -5, 1, 5, true, false, 1, 1},
        {"parallel", 0, 0, 1, 1, 0, 1, 1, 2, false, false, 0, 0},
        {"same line", 0, 0, 1, 1, 2, 2, 3, 3, false, true, 0, 0},
        {"both vertical apart", 0, 0, 0, 1, 1, 0, 1, 1, false, false, 0, 0},
        {"both vertical same", 0, 0, 0, 1, 0, 2, 0, 3, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        double x = 0, y = 0;
        // coincide starts as the opposite of the expected value, so each row proves that the
        // function writes it, whether true or false.
        bool coincide = !c.coincide;
        EXPECT_EQ(LineIntersection(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, x, y, coincide), c.found)
            << c.name;
        EXPECT_EQ(coincide, c.coincide) << c.name;
        // x and y are only compared when a point was found; for parallel or coincident lines their
        // values are unchecked.
        if (c.found) {
            EXPECT_NEAR(x, c.x, 1e-12) << c.name;
            EXPECT_NEAR(y, c.y, 1e-12) << c.name;
        }
    }
}

// The foot of the perpendicular is clamped to the segment: (5,3) over 0..10 on y=0 is 3 away,
// while (-3,4) is measured to (0,0), giving 5.
TEST(GravikauxPlaneGeometry, PointSegmentDistanceClampsTheFoot)
{
    struct Case {
        double px, py, x1, y1, x2, y2, expected;
    };
    const Case cases[] = {
        {5, 3, 0, 0, 10, 0, 3},                // foot inside the segment
        {-3, 4, 0, 0, 10, 0, 5},               // beyond the start: distance to the end point
        {4, 0, 0, 0, 10, 0, 0},                // on the segment
        {1, 1, 2, 2, 2, 2, std::sqrt(2.0)},    // a segment of no length
        {0, 5, -1, -1, 1, 1, std::sqrt(17.0)}, // foot (2.5, 2.5) clamped to (1, 1)
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PointSegmentDistance(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.expected, 1e-9)
            << c.px << "," << c.py;
}

// Contour 1 (0,0)-(10,10) outer, 2 a hole (2,2)-(8,8), 3 an island (4,4)-(6,6) inside the hole.
PolyRegion nestedRegion()
{
    auto record = polygonRecord({rect(0, 0, 10, 10), rect(2, 2, 8, 8, kContourHole), rect(4, 4, 6, 6)});
    return RegionFromRecord(*record->polygon());
}

TEST(GravikauxRegion, ContourTableAndAreas)
{
    // Contours are numbered from 1, while ContourStart gives a vertex index from 0, so the third
    // rect begins at 4+4=8; kinds read 1 for outer and 2 for the hole. Numbers outside 1..3 give
    // kMissingContour, a size of 0 or a null vertex pointer.
    PolyRegion r = nestedRegion();
    EXPECT_EQ(r.ContourCount(), 3);
    EXPECT_EQ(r.ContourKind(1), 1);
    EXPECT_EQ(r.ContourKind(2), 2);
    EXPECT_EQ(r.ContourKind(3), 1);
    EXPECT_EQ(r.ContourKind(4), PolyRegion::kMissingContour);
    EXPECT_EQ(r.ContourStart(3), 8);
    EXPECT_EQ(r.ContourSize(2), 4);
    EXPECT_EQ(r.ContourSize(0), 0);
    EXPECT_EQ(r.ContourVertices(5), nullptr);
    EXPECT_DOUBLE_EQ(r.RegionArea(), 100 - 36 + 4);
    r.Free();
    EXPECT_EQ(r.VertexCount(), 0);
}

TEST(GravikauxRegion, BreaksAddedOutOfOrderAreSorted)
{
    PolyRegion r;
    const NttVertex pts[] = {{0, 0}, {4, 0}, {4, 4},  {0, 4},  {1, 1},
                             {2, 1}, {2, 2}, {10, 0}, {11, 0}, {11, 1}};
    // Vertices set from last to first: the break of the third contour comes before the second's.
    const int kinds[] = {0, 0, 0, 0, 2, 0, 0, 1, 0, 0};
    // AddVertex takes a 1-based position, and a nonzero kind marks a vertex as the first of a new
    // contour of that kind: vertex 5 (kind 2) opens contour 2 at index 4, and vertex 8 (kind 1)
    // opens contour 3 at index 7, three vertices long up to vertex 10.
    for (int n = 10; n >= 1; --n)
        r.AddVertex(n, pts[n - 1].x, pts[n - 1].y, kinds[n - 1]);
    EXPECT_EQ(r.ContourStart(2), 4);
    EXPECT_EQ(r.ContourKind(2), 2);
    EXPECT_EQ(r.ContourStart(3), 7);
    EXPECT_EQ(r.ContourSize(3), 3);
}

// RegionContainsPoint also reports the number of the contour it finds the point in (1 in the outer
// ring, 3 in the island), 0 outside or in the hole; RegionLocatePoint answers 1 inside, 0 outside
// and -1 on a boundary.
TEST(GravikauxRegion, PointQueries)
{
    struct Case {
        const char* name;
        double x, y;
        bool contains;
        int position;
        int located;
    };
    const Case cases[] = {
        {"in the outer ring", 1, 5, true, 1, 1},
        {"in the hole", 3, 5, false, 0, 0},
        {"in the island of the hole", 5, 5, true, 3, 1},
        {"outside", 12, 5, false, 0, 0},
        {"on a vertex", 10, 10, false, 0, -1},
        {"on a horizontal edge", 5, 0, true, 1, -1},
        {"on a vertical edge of the hole", 2, 5, true, 1, -1},
    };
    for (const auto& c : cases) {
        PolyRegion r = nestedRegion();
        // -7 is no valid answer, so a position left unwritten would fail the check.
        int32_t position = -7;
        if (c.located != -1) { // on the boundary the crossing answer is not specified
            EXPECT_EQ(r.RegionContainsPoint(c.x, c.y, position), c.contains) << c.name;
            EXPECT_EQ(position, c.position) << c.name;
        }
        EXPECT_EQ(r.RegionLocatePoint(c.x, c.y), c.located) << c.name;
    }
}

// RegionFromNttRecord copies out only the outer contour that holds the point, as a single contour
// of four vertices: the first island measures 16 even though its 2 by 2 hole would leave 12. A
// point in the hole, a point outside every island or a null record gives 1 and no record.
TEST(GravikauxRegion, IslandOfARecordThatHoldsThePoint)
{
    auto twoIslands = polygonRecord({rect(0, 0, 4, 4), rect(1, 1, 3, 3, kContourHole), rect(10, 0, 12, 2)});
    struct Case {
        const char* name;
        const NttRecord* record;
        double x, y;
        int result;
        double area;
    };
    const Case cases[] = {
        {"second island", twoIslands.get(), 11, 1, 0, 4},
        {"first island, its hole left out", twoIslands.get(), 0.5, 2, 0, 16},
        {"in the hole", twoIslands.get(), 2, 2, 1, 0},
        {"outside", twoIslands.get(), 20, 20, 1, 0},
        {"no record", nullptr, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        NttRecordPtr island;
        EXPECT_EQ(RegionFromNttRecord(c.record, c.x, c.y, island), c.result) << c.name;
        EXPECT_EQ(island != nullptr, c.result == 0) << c.name;
        if (island) {
            EXPECT_DOUBLE_EQ(testing::areaOf(island.get()), c.area) << c.name;
            ASSERT_EQ(island->polygon()->contours.size(), 1u) << c.name;
            EXPECT_EQ(island->polygon()->contours[0], (NttContour{0, 4, kContourOuter})) << c.name;
            EXPECT_EQ(island->header.length, 99);
            EXPECT_EQ(island->header.engine12, 7);
            EXPECT_EQ(island->header.engine18, 1);
        }
    }
}

TEST(GravikauxRegion, DamagedContourTableIsNotRead)
{
    auto record = polygonRecord({rect(0, 0, 4, 4)});
    record->polygon()->contours.push_back({2, 50, kContourOuter}); // beyond the vertex array
    record->polygon()->contours.push_back({-3, 2, kContourHole});
    // Both broken entries are dropped, leaving the single valid contour with area 16, while
    // CheckPolygon still reports the record as invalid.
    PolyRegion r = RegionFromRecord(*record->polygon());
    EXPECT_EQ(r.ContourCount(), 1);
    EXPECT_DOUBLE_EQ(r.RegionArea(), 16);
    EXPECT_NE(CheckPolygon(1e-6, record.get()), 0);
}

// isSimpleRing accepts repeated consecutive vertices and a closing vertex equal to the first, but
// any crossing, or any vertex touching an edge elsewhere on the ring, fails, as does a ring with
// only two distinct vertices.
TEST(GravikauxValidity, RingsThatCrossOrTouchThemselves)
{
    struct Case {
        const char* name;
        std::vector<grvocx::Point> ring;
        bool simple;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true},
        {"repeated vertices of a cut piece", {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, true},
        {"bow-tie", {{1, 1}, {3, 3}, {3, 1}, {1, 3}}, false},
        // Crosses itself, yet its filled outline is one polygon.
        {"loop over its own corner", {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}, {0, -5}}, false},
        {"vertex touching another edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, false},
        {"spike back along an edge", {{0, 0}, {4, 0}, {2, 0}, {2, 3}}, false},
        {"two distinct vertices", {{0, 0}, {1, 1}, {1, 1}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grvocx::isSimpleRing(c.ring, 1e-6), c.simple) << c.name;
}

// CheckPolygon returns 0 only for the room; with tolerance 2.1, 2.1² = 4.41 exceeds the 2 by 2
// hole's area of 4, and the self-crossing loop, a polyline, a polygon without contours and a null
// record are all rejected.
TEST(GravikauxValidity, CheckPolygonCases)
{
    auto loop = polygonRecord({{{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}, {0, -5}}}});
    auto room = polygonRecord({rect(0, 0, 10, 6), rect(6, 2, 8, 4, kContourHole)});
    auto line = makePolylineRecord({{0, 0}, {1, 1}, {2, 0}});
    auto empty = polygonRecord({});
    EXPECT_EQ(CheckPolygon(1e-6, room.get()), 0);
    EXPECT_NE(CheckPolygon(2.1, room.get()), 0); // the hole is below tolerance² in area
    EXPECT_NE(CheckPolygon(1e-6, loop.get()), 0);
    EXPECT_NE(CheckPolygon(1e-6, line.get()), 0);
    EXPECT_NE(CheckPolygon(1e-6, empty.get()), 0);
    EXPECT_NE(CheckPolygon(1e-6, nullptr), 0);
}

} // namespace
} // namespace gravikaux
