#include "grvocx/geometry.h"

#include "grvocx/spatial_grid.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Whether a ring of the result is no wider than the merge distance anywhere: twice its area
// over its perimeter (the width of a long strip) is at most that. Such rings are what two
// outlines along the same edge leave between them after rounding: pieces without area.
bool withoutArea(const ClipperLib::Path& path, double mergeDistance)
{
    if (path.size() < 3)
        return true;
    double perimeter = 0;
    for (size_t i = 0, n = path.size(); i < n; ++i) {
        const auto& a = path[i];
        const auto& b = path[(i + 1) % n];
        perimeter += std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y));
    }
    return 2 * std::abs(ClipperLib::Area(path)) <= mergeDistance * perimeter;
}

// Each outer contour of the tree with its direct holes is one island; rings without area are
// left out (and so are the islands inside a hole without area).
void collectIslands(const ClipperLib::PolyNode& node, PieceCode code, double mergeDistance,
                    std::vector<Piece>& out)
{
    for (const ClipperLib::PolyNode* child : node.Childs) {
        if (child->IsHole() || withoutArea(child->Contour, mergeDistance))
            continue;
        Piece piece{code, {}};
        piece.polygon.contours.push_back(fromPath(child->Contour, ContourKind::Outer));
        for (const ClipperLib::PolyNode* hole : child->Childs) {
            if (withoutArea(hole->Contour, mergeDistance))
                continue;
            piece.polygon.contours.push_back(fromPath(hole->Contour, ContourKind::Hole));
            collectIslands(*hole, code, mergeDistance, out); // islands inside the hole
        }
        out.push_back(std::move(piece));
    }
}

// Clipper takes time quadratic in the length of an outline that the two operands share (each
// shared edge splits an output ring that is then located in the rest): a room of 40,000
// vertices and a piece cut from it took seconds. Operands with more vertices than this are
// taken apart into parts of the plane holding about as many, and the results put together.
constexpr size_t kPartVertices = 2000;

size_t vertexCount(const ClipperLib::Paths& paths)
{
    size_t n = 0;
    for (const auto& p : paths)
        n += p.size();
    return n;
}

ClipperLib::Paths execute(ClipperLib::ClipType type, const ClipperLib::Paths& subject,
                          const ClipperLib::Paths& clip)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    clipper.Execute(type, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return out;
}

struct IntBox {
    ClipperLib::cInt x0, y0, x1, y1;
};

ClipperLib::Paths clipToBox(const ClipperLib::Paths& paths, const IntBox& b)
{
    return execute(ClipperLib::ctIntersection, paths,
                   {{{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}});
}

// The operation inside the box, halved at the median vertex across its longer side until a
// part holds few vertices; the results of the parts are appended.
void executeByParts(ClipperLib::ClipType type, const ClipperLib::Paths& subject,
                    const ClipperLib::Paths& clip, const IntBox& box, int depth, ClipperLib::Paths& out)
{
    const bool alongX = box.x1 - box.x0 >= box.y1 - box.y0;
    const ClipperLib::cInt lo = alongX ? box.x0 : box.y0, hi = alongX ? box.x1 : box.y1;
    if (vertexCount(subject) + vertexCount(clip) <= kPartVertices || depth >= 20 || hi - lo < 4) {
        for (auto& p : execute(type, subject, clip))
            out.push_back(std::move(p));
        return;
    }
    std::vector<ClipperLib::cInt> coords;
    for (const auto* paths : {&subject, &clip})
        for (const auto& path : *paths)
            for (const auto& p : path)
                coords.push_back(alongX ? p.X : p.Y);
    auto middle = coords.begin() + static_cast<std::ptrdiff_t>(coords.size() / 2);
    std::nth_element(coords.begin(), middle, coords.end());
    ClipperLib::cInt split = *middle;
    if (split <= lo || split >= hi)
        split = lo + (hi - lo) / 2;
    IntBox first = box, second = box;
    (alongX ? first.x1 : first.y1) = split;
    (alongX ? second.x0 : second.y0) = split;
    for (const IntBox& part : {first, second})
        executeByParts(type, clipToBox(subject, part), clipToBox(clip, part), part, depth + 1, out);
}

ClipperLib::Paths executeLarge(ClipperLib::ClipType type, const ClipperLib::Paths& subject,
                               const ClipperLib::Paths& clip)
{
    IntBox box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const auto* paths : {&subject, &clip})
        for (const auto& path : *paths)
            for (const auto& p : path)
                box = {std::min(box.x0, p.X), std::min(box.y0, p.Y), std::max(box.x1, p.X),
                       std::max(box.y1, p.Y)};
    box = {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    ClipperLib::Paths parts;
    executeByParts(type, subject, clip, box, 0, parts);
    return parts;
}

// The islands of one boolean operation; how many there are.
size_t runBoolean(ClipperLib::ClipType type, const ClipperLib::Paths& subject, const ClipperLib::Paths& clip,
                  PieceCode code, double mergeDistance, std::vector<Piece>& out)
{
    ClipperLib::Clipper clipper;
    if (vertexCount(subject) + vertexCount(clip) <= kPartVertices) {
        clipper.AddPaths(subject, ClipperLib::ptSubject, true);
        clipper.AddPaths(clip, ClipperLib::ptClip, true);
    } else {
        // The parts meet only along the lines they were cut at: their union is the result.
        clipper.AddPaths(executeLarge(type, subject, clip), ClipperLib::ptSubject, true);
        type = ClipperLib::ctUnion;
    }
    ClipperLib::PolyTree tree;
    clipper.Execute(type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    std::vector<Piece> islands;
    collectIslands(tree, code, mergeDistance, islands);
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

// Drops each vertex closer than the distance to the vertex kept before it (and closing
// vertices as close to the first); rings left with fewer than three vertices go.
void mergeCloseVertices(ClipperLib::Paths& paths, double distance)
{
    const double d2 = distance * distance;
    auto close = [d2](const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
        const double dx = static_cast<double>(a.X - b.X), dy = static_cast<double>(a.Y - b.Y);
        return dx * dx + dy * dy < d2;
    };
    for (auto& path : paths) {
        ClipperLib::Path kept;
        kept.reserve(path.size());
        for (const auto& p : path)
            if (kept.empty() || !close(p, kept.back()))
                kept.push_back(p);
        while (kept.size() > 1 && close(kept.back(), kept.front()))
            kept.pop_back();
        path = std::move(kept);
    }
    std::erase_if(paths, [](const ClipperLib::Path& p) { return p.size() < 3; });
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
    }
    // Edges are compared only with the edges whose boxes meet theirs, so that a ring of tens of
    // thousands of vertices is checked in about linear time.
    std::vector<std::pair<Box, unsigned>> boxes;
    boxes.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Box box;
        box.add(ring[i]);
        box.add(ring[(i + 1) % n]);
        boxes.push_back({box, static_cast<unsigned>(i)});
    }
    SpatialGrid grid;
    grid.build(boxes);
    for (size_t i = 0; i < n; ++i) {
        const Point a = ring[i], b = ring[(i + 1) % n];
        bool meets = false;
        grid.query(boxes[i].first, [&](unsigned j) {
            // Each pair once; neighbours share their vertex.
            if (meets || j <= i + 1 || (i == 0 && j == n - 1))
                return;
            meets = segmentsMeet(a, b, ring[j], ring[(j + 1) % n]);
        });
        if (meets)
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
        // A ring that crosses itself falls apart into several rings when united with itself
        // (touchings, which Clipper keeps in one ring unless asked for strictly simple rings at
        // a cost quadratic in the vertices, are found by isSimpleRing).
        ClipperLib::Path path;
        for (auto p : c.points)
            path.push_back({toClipper(p.x), toClipper(p.y)});
        ClipperLib::Clipper clipper;
        clipper.AddPath(path, ClipperLib::ptSubject, true);
        ClipperLib::Paths simple;
        clipper.Execute(ClipperLib::ctUnion, simple, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        if (simple.size() != 1 || !isSimpleRing(c.points, std::max(std::abs(tolerance), 0.0)))
            return false;
    }
    return hasOuter;
}

std::vector<Piece> combinePolygons(double tolerance, const Polygon& cutter, const Polygon& base)
{
    ClipperLib::Paths c = toPaths(cutter), b = toPaths(base);
    const double merge = std::max(tolerance * kClipperScale, 1.415);
    // Only vertices closer than the tolerance are merged: dropping nearly collinear ones too
    // would thin the two outlines of a shared edge differently and leave strips between them.
    mergeCloseVertices(c, merge);
    mergeCloseVertices(b, merge);
    std::vector<Piece> pieces;
    runBoolean(ClipperLib::ctIntersection, b, c, PieceCode::BaseInside, merge, pieces);
    runBoolean(ClipperLib::ctDifference, b, c, PieceCode::BaseOutside, merge, pieces);
    runBoolean(ClipperLib::ctDifference, c, b, PieceCode::CutterOutside, merge, pieces);
    std::vector<Piece> merged;
    if (runBoolean(ClipperLib::ctUnion, b, c, PieceCode::Union, merge, merged) == 1)
        pieces.push_back(std::move(merged.front()));
    return pieces;
}

} // namespace grvocx
