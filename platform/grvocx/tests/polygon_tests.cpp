// Polygons: closing lines into a polygon, vertices and area, geometry handles between layers,
// and the polygon services the split control uses.
#include "grvocx/tests/test_support.h"

#include <algorithm>
#include <cmath>

namespace grvocx::test
{
namespace
{

// Builds a one-ring polygon whose corners run counterclockwise from (x, y), so its area is side
// squared, for example 100 for side 10.
Polygon square(double x, double y, double side)
{
    Polygon p;
    p.contours.push_back({{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, ContourKind::Outer});
    return p;
}

// Each test gets layer 5 ("rooms") and layer 101 ("temp1") open, with layer 5 current.
class grvocxPolygons : public EngineTest
{
  protected:
    void SetUp() override
    {
        openLayer(5, "rooms");
        openLayer(101, "temp1");
        engine.SetCurrentLayer(5);
    }
    // Each AddLine after the first takes the id the engine reports for the previous line, so an
    // empty id lets the engine number the first line and the rest share it. A list of fewer than
    // two points draws nothing and returns the id unchanged.
    std::string drawLines(const std::vector<Point>& pts, std::string id = "")
    {
        for (size_t i = 1; i < pts.size(); ++i) {
            engine.AddLine(id, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
            id = engine.GetEntityId();
        }
        return id;
    }
    // Vertex mode 2 measures rather than adds; the area is read from VY2, which holds it on the
    // polygon record the measure leaves current.
    double area(const std::string& id)
    {
        engine.AddPolygonVertex(id, 2, 0, 0);
        return *parseNumber(engine.GetField("VY2"));
    }
};

TEST_F(grvocxPolygons, ClosePolygonTurnsTheLinesOfAnIdIntoOnePolygon)
{
    // Expected areas are shoelace results: the triangle is 4*3/2 = 6 and the L is a 2x2 square
    // minus a 1x1 corner = 3. The point that closes a chain and repeated points are not counted as
    // vertices, and a clockwise chain still measures positive.
    const struct {
        const char* what;
        std::vector<Point> points;
        size_t vertices;
        double area;
    } cases[] = {
        {"open chain closes itself", {{0, 0}, {4, 0}, {4, 3}}, 3, 6},
        {"closed chain", {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}, 4, 12},
        {"repeated points are dropped", {{0, 0}, {4, 0}, {4, 0}, {4, 3}, {0, 3}}, 4, 12},
        {"clockwise", {{0, 0}, {0, 3}, {4, 3}, {4, 0}}, 4, 12},
        {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 6, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string id = drawLines(c.points);
        // The OTHER line is drawn after the id's lines, so closing must pick out only the lines of
        // its own id.
        engine.AddLine("OTHER", 0, 0, 1, 1); // lines of other ids stay lines
        engine.ClosePolygon(id);
        EXPECT_EQ(engine.GetEntityId(), id); // the polygon is the current record
        EXPECT_EQ(engine.GetField("KIND"), "POLYGON");
        const auto g = engine.LoadEntity(id);
        ASSERT_TRUE(g);
        // Each vertex is one record in section P, and no LINE record of the id remains after
        // closing.
        EXPECT_EQ(
            std::count_if(g->records.begin(), g->records.end(), [](auto& r) { return r.section == "P"; }),
            static_cast<long>(c.vertices));
        EXPECT_EQ(
            std::count_if(g->records.begin(), g->records.end(), [](auto& r) { return r.is(kind::Line); }), 0);
        EXPECT_DOUBLE_EQ(area(id), c.area);
        // The stored text of the area must match formatNumber, not just the number parsed back.
        EXPECT_EQ(engine.GetField("VY2"), formatNumber(c.area));
        engine.SeekEntity("EOTHER");
        EXPECT_TRUE(engine.Found());
        // OTHER is removed and committed so that the next case starts again with no OTHER line.
        engine.DeleteEntity("E", "OTHER");
        engine.CommitDeletes();
    }
}

TEST_F(grvocxPolygons, AddPolygonVertexAddsOrMeasures)
{
    std::string id = drawLines({{0, 0}, {4, 0}, {4, 4}});
    engine.ClosePolygon(id);
    // The triangle (0,0), (4,0), (4,4) has area 4*4/2 = 8. Mode 1 then inserts (0,4) to make the 4
    // x 4 square, area 16.
    EXPECT_DOUBLE_EQ(area(id), 8);
    engine.AddPolygonVertex(id, 1, 0, 4); // a fourth corner makes the square
    EXPECT_DOUBLE_EQ(area(id), 16);
    // measuring leaves the polygon record current wherever the cursor was
    engine.SeekEntity("P" + id);
    // Moving two records on leaves the cursor on a vertex record, not the polygon record, before
    // measuring.
    engine.NextRecord(2);
    engine.AddPolygonVertex(id, 2, 0, 0);
    EXPECT_EQ(engine.GetField("KIND"), "POLYGON");
    EXPECT_EQ(engine.GetField("VY2"), "16");
}

TEST_F(grvocxPolygons, GeometryHandlesCopyEntitiesBetweenLayers)
{
    // The source room is a 10 x 10 square with a 2 x 2 hole: 100 - 4 = 96.
    Polygon holed = square(0, 0, 10);
    holed.contours.push_back({{{2, 2}, {4, 2}, {4, 4}, {2, 4}}, ContourKind::Hole});
    engine.WriteEntity("R7", EntityGeometry::fromPolygon(holed));

    // In the third case the unit square already under R7 on the target layer stays, and the copied
    // rings join it, so the area is 96 + 1.
    const struct {
        const char* what;
        const char* targetId; // "" lets the engine number it
        int targetLayer;
        bool preexisting; // the target layer already has a polygon under the id
        double area;
    } cases[] = {
        {"same id on the division layer", "R7", 101, false, 96},
        {"numbered by the engine", "", 101, false, 96},
        {"rings added to an existing polygon", "R7", 101, true, 96 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.SetCurrentLayer(c.targetLayer);
        // The temp1 file is created again for each case, so copies from earlier cases are gone and
        // the area counts only this case's rings.
        engine.CreateLayerFile(dir.base("temp1"), 50);
        if (c.preexisting)
            engine.WriteEntity("R7", EntityGeometry::fromPolygon(square(20, 20, 1)));
        engine.SetCurrentLayer(5);
        // The handle is taken while the source layer is current and put while the target layer is
        // current; that is how an entity crosses layers.
        const int handle = engine.GetEntityGeometry("R7", 0);
        engine.SetCurrentLayer(c.targetLayer);
        engine.PutEntityGeometry(c.targetId, handle, 0);
        engine.FreeGeometry(handle);
        const std::string id = engine.GetEntityId();
        if (*c.targetId)
            EXPECT_EQ(id, c.targetId);
        else
            EXPECT_FALSE(id.empty());
        EXPECT_DOUBLE_EQ(area(id), c.area);
        // Once freed, the handle is rejected even though it was valid a moment before.
        EXPECT_THROW(engine.PutEntityGeometry(id, handle, 0), GrvocxError); // freed
        engine.SeekEntity("E" + id);
        engine.NextRecord(1);
        // Even when rings join an existing polygon, the E section still holds one polygon record
        // for the id.
        EXPECT_EQ(engine.GetField("SECTION"), "P"); // one polygon record, then its vertices
    }
    engine.SetCurrentLayer(5);
    EXPECT_DOUBLE_EQ(area("R7"), 96); // the source is untouched
}

TEST_F(grvocxPolygons, WriteEntityPutsEveryRecordUnderTheLayerNameSet)
{
    EntityGeometry g = EntityGeometry::fromPolygon(square(0, 0, 4));
    for (auto& r : g.records)
        r.layer = "OLD";
    const struct {
        const char* name; // "" : never set
        const char* expected;
    } cases[] = {{"", "0"}, {"Rooms", "Rooms"}, {"", "0"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.SetLayerName(c.name);
        const std::string id = "W" + std::to_string(++n);
        engine.WriteEntity(id, g);
        for (const char* key : {"E", "P"}) {
            engine.SeekEntity(key + id);
            ASSERT_TRUE(engine.Found());
            EXPECT_EQ(engine.GetField("LAYER"), c.expected) << key;
        }
    }
    // A copy through a geometry handle keeps its own named layers.
    engine.SetLayerName("Other");
    // W2 was written under "Rooms". The copy keeps that name, not "Other", the name set at the
    // time of the copy.
    const int handle = engine.GetEntityGeometry("W2", 0);
    engine.PutEntityGeometry("W9", handle, 0);
    engine.FreeGeometry(handle);
    engine.SeekEntity("PW9");
    EXPECT_EQ(engine.GetField("LAYER"), "Rooms");
}

TEST_F(grvocxPolygons, LoadEntityJoinsTheCutLine)
{
    engine.SetCurrentLayer(101);
    // The cut line's segments are drawn in order under one fixed id on the division layer.
    drawLines({{0, 5}, {3, 6}, {6, 5}, {11, 5}}, "TEMP");
    const auto g = engine.LoadEntity("TEMP");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->polyline(), (std::vector<Point>{{0, 5}, {3, 6}, {6, 5}, {11, 5}}));
    EXPECT_FALSE(engine.LoadEntity("NOPE"));
    // Closing the chain's four points gives one contour of four points, with no point repeated to
    // close it.
    engine.CloseChain("TEMP");
    EXPECT_EQ(engine.LoadEntity("TEMP")->polygon().contours.at(0).points.size(), 4u);
}

// The same square with each side divided into many short edges, as a round room drawn with
// thousands of vertices is: large operands are combined part by part.
Polygon finelyDivided(const Polygon& p, int perSide)
{
    Polygon out;
    for (const auto& c : p.contours) {
        Contour fine{{}, c.kind};
        // Each edge from a to b gives its start a and perSide - 1 points between. b is left to
        // start the next edge, so a square with perSide 1500 has 6000 points.
        for (size_t i = 0; i < c.points.size(); ++i) {
            const Point a = c.points[i], b = c.points[(i + 1) % c.points.size()];
            for (int k = 0; k < perSide; ++k)
                fine.points.push_back({a.x + (b.x - a.x) * k / perSide, a.y + (b.y - a.y) * k / perSide});
        }
        out.contours.push_back(std::move(fine));
    }
    return out;
}

TEST(grvocxPolygonServices, CombineClassifiesThePieces)
{
    Polygon band; // a strip across the whole base, 2 wide, sticking out 1 on each side
    band.contours.push_back({{{-1, 4}, {11, 4}, {11, 6}, {-1, 6}}, ContourKind::Outer});
    const struct {
        const char* what;
        Polygon cutter;
        // Pieces come in the order BaseInside, BaseOutside, CutterOutside, Union, and an empty
        // piece is left out. Example: square(8,2,4) spans x 8..12 and overlaps the base over 2 x 4
        // = 8. That leaves 100 - 8 = 92 of the base outside, 16 - 8 = 8 of the cutter outside, and
        // a union of 100 + 16 - 8 = 108.
        std::vector<std::pair<PieceCode, double>> pieces; // code and area, in order
    } cases[] = {
        {"cutter inside the base",
         square(2, 2, 2),
         {{PieceCode::BaseInside, 4}, {PieceCode::BaseOutside, 96}, {PieceCode::Union, 100}}},
        {"cutter across the edge",
         square(8, 2, 4),
         {{PieceCode::BaseInside, 8},
          {PieceCode::BaseOutside, 92},
          {PieceCode::CutterOutside, 8},
          {PieceCode::Union, 108}}},
        {"apart: no union piece",
         square(20, 20, 1),
         {{PieceCode::BaseOutside, 100}, {PieceCode::CutterOutside, 1}}},
        {"cutter covers the base",
         square(-1, -1, 12),
         {{PieceCode::BaseInside, 100}, {PieceCode::CutterOutside, 44}, {PieceCode::Union, 144}}},
    };
    // The plain square and its 6000-point version must give the same pieces, so that a large
    // operand is checked against a small one.
    for (const Polygon& base : {square(0, 0, 10), finelyDivided(square(0, 0, 10), 1500)}) {
        SCOPED_TRACE(base.contours[0].points.size());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const auto pieces = combinePolygons(0.001, c.cutter, base);
            ASSERT_EQ(pieces.size(), c.pieces.size());
            for (size_t i = 0; i < pieces.size(); ++i) {
                EXPECT_EQ(pieces[i].code, c.pieces[i].first);
                EXPECT_NEAR(polygonArea(pieces[i].polygon), c.pieces[i].second, 1e-6);
            }
        }
        // the base-outside piece of a cutter inside keeps the cutter as a hole
        const auto inside = combinePolygons(0.001, square(2, 2, 2), base);
        // Piece 1 is BaseOutside. It is the base with the cutter's square as a second contour, a
        // hole.
        EXPECT_EQ(inside[1].polygon.contours.size(), 2u);
        EXPECT_FALSE(polygonContains(inside[1].polygon, {3, 3}));
        EXPECT_TRUE(polygonContains(inside[1].polygon, {1, 1}));
        // The band crosses the whole base, so the base minus the band falls into the parts below y
        // = 4 and above y = 6.
        const auto split = combinePolygons(0.001, band, base);
        EXPECT_EQ(split[1].polygon.contours.size(), 2u); // the two islands left of the cut
        EXPECT_TRUE(polygonContains(split[1].polygon, {5, 1}));
        EXPECT_TRUE(polygonContains(split[1].polygon, {5, 9}));
    }
}

// A piece cut out of a ring of many short edges shares those edges with it: what is left on
// either side is exactly one island each, never strips between two versions of one outline.
TEST(grvocxPolygonServices, APieceSharingTheBaseOutlineLeavesNoStrips)
{
    for (int vertices : {100, 2000}) {
        Polygon circle;
        circle.contours.push_back({{}, ContourKind::Outer});
        for (int i = 0; i < vertices; ++i) {
            // These are the vertices of a circle of radius 10, starting at angle 0 and going
            // counterclockwise.
            const double a = 2 * M_PI * i / vertices;
            circle.contours[0].points.push_back({10 * std::cos(a), 10 * std::sin(a)});
        }
        Polygon half; // the vertices right of x = 0.3 closed along that line
        half.contours.push_back({{}, ContourKind::Outer});
        for (auto p : circle.contours[0].points)
            if (p.x > 0.3)
                half.contours[0].points.push_back(p);
        // The kept points form two runs, angles near 0 to 90 degrees and then near 270 to 360.
        // Rotating the list to start at the first point below the x axis joins them into one arc,
        // which closes along x = 0.3.
        std::rotate(half.contours[0].points.begin(),
                    std::find_if(half.contours[0].points.begin(), half.contours[0].points.end(),
                                 [](Point p) { return p.y < 0; }),
                    half.contours[0].points.end());
        const auto pieces = combinePolygons(0.001, half, circle);
        SCOPED_TRACE(vertices);
        ASSERT_EQ(pieces.size(), 3u); // inside, outside, union
        EXPECT_EQ(pieces[0].polygon.contours.size(), 1u);
        EXPECT_EQ(pieces[1].polygon.contours.size(), 1u);
        // Inside plus outside must add up to the whole circle, so no area is lost or counted twice
        // along the shared edges.
        EXPECT_NEAR(polygonArea(pieces[0].polygon) + polygonArea(pieces[1].polygon), polygonArea(circle),
                    1e-4);
    }
}

TEST(grvocxPolygonServices, ValidityAndRegions)
{
    // Wraps one point list as a single outer contour.
    auto ring = [](std::vector<Point> points) {
        Polygon p;
        p.contours.push_back({std::move(points), ContourKind::Outer});
        return p;
    };
    Polygon bowtie;
    bowtie.contours.push_back({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}, ContourKind::Outer});
    Polygon sliver;
    sliver.contours.push_back({{{0, 0}, {1, 0}, {2, 0}}, ContourKind::Outer});
    Polygon onlyHole;
    onlyHole.contours.push_back({square(0, 0, 1).contours[0].points, ContourKind::Hole});
    const struct {
        const char* what;
        Polygon polygon;
        bool valid;
    } cases[] = {
        {"square", square(0, 0, 1), true},
        {"repeated vertices", ring({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}), true},
        {"crossing itself", bowtie, false},
        {"loop over its own corner", ring({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}, {0, -5}}), false},
        {"vertex on another edge", ring({{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}), false},
        {"spike back along an edge", ring({{0, 0}, {4, 0}, {2, 0}, {2, 3}}), false},
        {"no area", sliver, false},
        {"below tolerance", square(0, 0, 1e-4), false},
        {"a hole alone", onlyHole, false},
        {"nothing", Polygon{}, false}};
    // Repeated points, including a point repeated to close the ring, keep a ring valid. Crossings,
    // touching edges, zero area, a hole with no outer ring, and an empty polygon make it invalid.
    for (const auto& c : cases)
        EXPECT_EQ(isValidPolygon(0.001, c.polygon), c.valid) << c.what;

    Polygon region = square(0, 0, 10);
    region.contours.push_back({{{2, 2}, {8, 2}, {8, 8}, {2, 8}}, ContourKind::Hole});
    // Containment follows the nesting: (1,1) is in the outer ring, (3,3) in the hole, and (5,5) on
    // the island inside the hole.
    region.contours.push_back({{{4, 4}, {6, 4}, {6, 6}, {4, 6}}, ContourKind::Outer}); // island in the hole
    EXPECT_TRUE(polygonContains(region, {1, 1}));
    EXPECT_FALSE(polygonContains(region, {3, 3}));
    EXPECT_TRUE(polygonContains(region, {5, 5}));
    EXPECT_FALSE(polygonContains(region, {11, 5}));
    // The area is 68: the outer 100, minus the 6 x 6 hole (36), plus the 2 x 2 island (4).
    EXPECT_DOUBLE_EQ(polygonArea(region), 100 - 36 + 4);
}

} // namespace
} // namespace grvocx::test
