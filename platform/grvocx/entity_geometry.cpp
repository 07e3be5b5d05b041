/*
 * Converts between an entity's stored records and its geometry. polygon() keeps the "P" rows and
 * polygonFromVertices groups them into contours by the number in VX2. polyline() chains the "E"
 * LINE rows into one point list. fromPolygon writes the reverse layout: one POLYGON row, then a
 * vertex row per point with contours numbered from 1. chainToRing turns a point chain into a ring
 * without repeated points.
 */
#include "grvocx/entity_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace grvocx
{

Polygon polygonFromVertices(const std::vector<const Record*>& vertices)
{
    Polygon poly;
    std::map<long, size_t> contourAt; // contour number -> place in poly.contours
    for (const Record* r : vertices) {
        // A non-finite number goes to contour 0, and clamping first keeps lround within long; e.g.
        // VX2 = 1.6 joins contour 2.
        const long number = std::isfinite(r->vx2) ? std::lround(std::clamp(r->vx2, -1e9, 1e9)) : 0;
        // A contour's index is the count before its first row, so contours keep the order their
        // numbers first appear in.
        auto [it, inserted] = contourAt.try_emplace(number, poly.contours.size());
        if (inserted)
            poly.contours.push_back({{}, r->vy2 == 2 ? ContourKind::Hole : ContourKind::Outer});
        poly.contours[it->second].points.push_back({r->vx1, r->vy1});
    }
    // Short rings are dropped only after grouping, so the indices stored in contourAt stay valid
    // while rows are added.
    std::erase_if(poly.contours, [](const Contour& c) { return c.points.size() < 3; });
    return poly;
}

Polygon EntityGeometry::polygon() const
{
    std::vector<const Record*> vertices;
    for (const auto& r : records)
        if (r.section == "P")
            vertices.push_back(&r);
    return polygonFromVertices(vertices);
}

std::vector<Point> EntityGeometry::polyline() const
{
    std::vector<Point> pts;
    for (const auto& r : records) {
        if (r.section != "E" || !r.is(kind::Line))
            continue;
        const Point a{r.vx1, r.vy1}, b{r.vx2, r.vy2};
        // A line that starts where the previous one ended adds only its end: (0,0)-(1,0) then
        // (1,0)-(1,1) gives three points, while a gap keeps both ends.
        if (pts.empty() || !(pts.back() == a))
            pts.push_back(a);
        pts.push_back(b);
    }
    return pts;
}

EntityGeometry EntityGeometry::fromPolygon(const Polygon& polygon, const std::string& descr)
{
    EntityGeometry g;
    Record e;
    e.kind = kind::Polygon;
    e.descr = descr;
    g.records.push_back(e);
    int number = 0;
    for (const auto& c : polygon.contours) {
        // Numbering starts at 1 and matches the order of polygon.contours.
        ++number;
        for (auto p : c.points) {
            Record v;
            v.section = "P";
            v.kind = kind::Vertex;
            v.descr = kind::Vertex;
            v.vx1 = p.x;
            v.vy1 = p.y;
            v.vx2 = number;
            // The kind is stored as its integer value, which polygonFromVertices compares to 2 to
            // find holes.
            v.vy2 = static_cast<int>(c.kind);
            g.records.push_back(v);
        }
    }
    return g;
}

std::vector<Point> chainToRing(const std::vector<Point>& chain)
{
    std::vector<Point> ring;
    for (auto p : chain)
        if (ring.empty() || !(ring.back() == p))
            ring.push_back(p);
    // For example, A,B,B,C,A becomes A,B,C, and a chain of equal points keeps one.
    while (ring.size() > 1 && ring.back() == ring.front())
        ring.pop_back();
    return ring;
}

} // namespace grvocx
