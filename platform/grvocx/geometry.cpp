#include "grvocx/geometry.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace grvocx
{

void Box::add(Point p)
{
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
}

void Box::merge(const Box& b)
{
    if (b.empty())
        return;
    add(Point{b.minX, b.minY});
    add(Point{b.maxX, b.maxY});
}

bool intersects(const Box& a, const Box& b)
{
    return !a.empty() && a.minX <= b.maxX && a.maxX >= b.minX && a.minY <= b.maxY && a.maxY >= b.minY;
}

bool Box::contains(Point p, double margin) const
{
    return p.x >= minX - margin && p.x <= maxX + margin && p.y >= minY - margin && p.y <= maxY + margin;
}

Box Polygon::bounds() const
{
    Box b;
    for (const auto& c : contours)
        for (auto p : c.points)
            b.add(p);
    return b;
}

namespace
{

double signedArea(const std::vector<Point>& ring)
{
    double sum = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

ClipperLib::cInt toClipper(double v)
{
    // Clipper refuses coordinates beyond its range; clamping keeps absurd input harmless.
    const double scaled = std::clamp(v * kClipperScale, -4.0e15, 4.0e15);
    return static_cast<ClipperLib::cInt>(std::llround(scaled));
}

ClipperLib::Paths toPaths(const Polygon& polygon)
{
    ClipperLib::Paths paths;
    for (const auto& c : polygon.contours) {
        ClipperLib::Path path;
        path.reserve(c.points.size());
        for (auto p : c.points)
            path.push_back({toClipper(p.x), toClipper(p.y)});
        paths.push_back(std::move(path));
    }
    return paths;
}

Contour fromPath(const ClipperLib::Path& path, ContourKind kind)
{
    Contour c;
    c.kind = kind;
    c.points.reserve(path.size());
    for (const auto& ip : path)
        c.points.push_back({ip.X / kClipperScale, ip.Y / kClipperScale});
    return c;
}

// Each outer contour of the tree with its direct holes is one island.
void collectIslands(const ClipperLib::PolyNode& node, PieceCode code, std::vector<Piece>& out)
{
    for (const ClipperLib::PolyNode* child : node.Childs) {
        if (child->IsHole())
            continue;
        Piece piece{code, {}};
        piece.polygon.contours.push_back(fromPath(child->Contour, ContourKind::Outer));
        for (const ClipperLib::PolyNode* hole : child->Childs) {
            piece.polygon.contours.push_back(fromPath(hole->Contour, ContourKind::Hole));
            collectIslands(*hole, code, out); // islands inside the hole
        }
        out.push_back(std::move(piece));
    }
}

// The islands of one boolean operation; how many there are.
size_t runBoolean(ClipperLib::ClipType type, const ClipperLib::Paths& subject, const ClipperLib::Paths& clip,
                  PieceCode code, std::vector<Piece>& out)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    std::vector<Piece> islands;
    collectIslands(tree, code, islands);
    if (islands.empty())
        return 0;
    // One piece per code: a caller that keeps "the" piece of a code must not lose an island.
    Piece piece{code, {}};
    for (auto& island : islands)
        for (auto& contour : island.polygon.contours)
            piece.polygon.contours.push_back(std::move(contour));
    out.push_back(std::move(piece));
    return islands.size();
}

double turn(Point o, Point a, Point b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int signOf(double v)
{
    return (v > 0) - (v < 0);
}

bool withinBox(Point p, Point a, Point b)
{
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

// Whether the closed segments ab and cd share a point.
bool segmentsMeet(Point a, Point b, Point c, Point d)
{
    const int o1 = signOf(turn(a, b, c)), o2 = signOf(turn(a, b, d));
    const int o3 = signOf(turn(c, d, a)), o4 = signOf(turn(c, d, b));
    if (o1 != o2 && o3 != o4)
        return true;
    return (o1 == 0 && withinBox(c, a, b)) || (o2 == 0 && withinBox(d, a, b)) ||
           (o3 == 0 && withinBox(a, c, d)) || (o4 == 0 && withinBox(b, c, d));
}

} // namespace

// A ring is simple when no two edges meet but neighbours at their shared vertex and no edge
// turns straight back. Clipper's simplification alone lets a ring that loops over its own
// corner, touches an edge with a vertex, or has a spike through.
bool isSimpleRing(const std::vector<Point>& input, double tolerance)
{
    std::vector<Point> ring;
    for (auto p : input)
        if (ring.empty() || std::hypot(p.x - ring.back().x, p.y - ring.back().y) > tolerance)
            ring.push_back(p);
    while (ring.size() > 1 &&
           std::hypot(ring.back().x - ring.front().x, ring.back().y - ring.front().y) <= tolerance)
        ring.pop_back();
    const size_t n = ring.size();
    if (n < 3)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const Point a = ring[i], b = ring[(i + 1) % n], c = ring[(i + 2) % n];
        if (turn(a, b, c) == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0)
            return false;
        for (size_t j = i + 2; j < n; ++j)
            if (!(i == 0 && j == n - 1) && segmentsMeet(a, b, ring[j], ring[(j + 1) % n]))
                return false;
    }
    return true;
}

double polygonArea(const Polygon& polygon)
{
    double area = 0;
    for (const auto& c : polygon.contours) {
        const double a = std::abs(signedArea(c.points));
        area += c.kind == ContourKind::Hole ? -a : a;
    }
    return area;
}

bool polygonContains(const Polygon& polygon, Point p)
{
    bool inside = false;
    for (const auto& c : polygon.contours) {
        const auto& r = c.points;
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            if ((r[i].y > p.y) != (r[j].y > p.y) &&
                p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
                inside = !inside;
        }
    }
    return inside;
}

double segmentDistance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool isValidPolygon(double tolerance, const Polygon& polygon)
{
    const double minArea = tolerance * tolerance;
    bool hasOuter = false;
    for (const auto& c : polygon.contours) {
        if (c.points.size() < 3 || std::abs(signedArea(c.points)) <= minArea)
            return false;
        for (auto p : c.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
        hasOuter = hasOuter || c.kind == ContourKind::Outer;
        // A ring that crosses itself falls apart into several rings when simplified.
        ClipperLib::Paths simple;
        ClipperLib::Path path;
        for (auto p : c.points)
            path.push_back({toClipper(p.x), toClipper(p.y)});
        ClipperLib::SimplifyPolygon(path, simple, ClipperLib::pftNonZero);
        if (simple.size() != 1 || !isSimpleRing(c.points, std::max(std::abs(tolerance), 0.0)))
            return false;
    }
    return hasOuter;
}

std::vector<Piece> combinePolygons(double tolerance, const Polygon& cutter, const Polygon& base)
{
    ClipperLib::Paths c = toPaths(cutter), b = toPaths(base);
    const double merge = std::max(tolerance * kClipperScale, 1.415);
    ClipperLib::CleanPolygons(c, merge);
    ClipperLib::CleanPolygons(b, merge);
    std::vector<Piece> pieces;
    runBoolean(ClipperLib::ctIntersection, b, c, PieceCode::BaseInside, pieces);
    runBoolean(ClipperLib::ctDifference, b, c, PieceCode::BaseOutside, pieces);
    runBoolean(ClipperLib::ctDifference, c, b, PieceCode::CutterOutside, pieces);
    std::vector<Piece> merged;
    if (runBoolean(ClipperLib::ctUnion, b, c, PieceCode::Union, merged) == 1)
        pieces.push_back(std::move(merged.front()));
    return pieces;
}

} // namespace grvocx
