// Plane geometry of the engine: points, boxes, polygons with holes, and the polygon services
// that the split control relies on (validity, combination into classified pieces, regions).
// The booleans stand on Clipper 1, which works on integers: coordinates are scaled by
// kClipperScale, so the geometry is exact to 1e-6 drawing units.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace grvocx
{

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    bool empty() const { return minX > maxX; }
    void add(Point p);
    void merge(const Box& b);
    bool contains(Point p, double margin = 0) const;
};

// The boxes share a point; an empty first box meets nothing.
bool intersects(const Box& a, const Box& b);

enum class ContourKind { Outer = 1, Hole = 2 };

struct Contour {
    std::vector<Point> points; // closed ring, the first vertex not repeated at the end
    ContourKind kind = ContourKind::Outer;
};

struct Polygon {
    std::vector<Contour> contours;
    Box bounds() const;
};

// Area of the outer contours less the holes.
double polygonArea(const Polygon& polygon);
// Even-odd test over all contours: a point in a hole is outside, in an island of a hole inside.
bool polygonContains(const Polygon& polygon, Point p);
double segmentDistance(Point p, Point a, Point b);

// --- polygon services (the split control's grvgeo32 calls) --------------------------------

constexpr double kClipperScale = 1e6;

// True when the polygon has an outer contour of at least three vertices, every contour encloses
// an area above tolerance² and no contour crosses itself.
bool isValidPolygon(double tolerance, const Polygon& polygon);

// True when no two edges of the closed ring meet but neighbours at their shared vertex and no
// edge turns straight back on the one before it. Consecutive vertices closer than the
// tolerance count as one; fewer than three distinct vertices is not a ring.
bool isSimpleRing(const std::vector<Point>& ring, double tolerance);

// Codes of the pieces of a combination.
enum class PieceCode { Union = 0, CutterOutside = 2, BaseOutside = 4, BaseInside = 6 };

struct Piece {
    PieceCode code;
    Polygon polygon; // all islands of the code: outer contours, each followed by its holes
};

// Combines a cutter with a base: at most one piece for each of base ∩ cutter (6),
// base − cutter (4) and cutter − base (2), in this order, and the union (0) only when it is one
// island (two polygons that do not meet do not merge). Vertices closer than the tolerance are
// merged.
std::vector<Piece> combinePolygons(double tolerance, const Polygon& cutter, const Polygon& base);

} // namespace grvocx
