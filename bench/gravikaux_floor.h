// The floor of the room division benchmarks: the same ring divided the plainest way, on plain
// vectors of points with no records: by a loop of the C library for the cut alone, and by
// Clipper (which the split control's polygon services stand on) called directly for the check
// and for the whole division.
#pragma once

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench
{

struct FloorPoint {
    double x, y;
};
using FloorRing = std::vector<FloorPoint>;

// The scale the polygon services use for Clipper's integer coordinates.
inline constexpr double kFloorClipperScale = 1e6;

inline ClipperLib::Path toClipperPath(const FloorRing& ring)
{
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (const FloorPoint& p : ring)
        path.push_back({std::llround(p.x * kFloorClipperScale), std::llround(p.y * kFloorClipperScale)});
    return path;
}

inline FloorRing fromClipperPath(const ClipperLib::Path& path)
{
    FloorRing ring;
    ring.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
        ring.push_back({p.X / kFloorClipperScale, p.Y / kFloorClipperScale});
    return ring;
}

// The ring cut along the straight line through a and b: one pass over the edges finds the two
// crossings, and the vertices between them are copied into each piece. False when the line
// does not cross the ring twice.
inline bool cutRingByLine(const FloorRing& ring, FloorPoint a, FloorPoint b, FloorRing& left,
                          FloorRing& right)
{
    const size_t n = ring.size();
    const double dx = b.x - a.x, dy = b.y - a.y;
    auto side = [&](const FloorPoint& p) { return dx * (p.y - a.y) - dy * (p.x - a.x); };
    size_t edge[2];
    FloorPoint at[2];
    int found = 0;
    double s0 = side(ring[0]);
    for (size_t i = 0; i < n && found < 2; ++i) {
        const FloorPoint& p = ring[i];
        const FloorPoint& q = ring[(i + 1) % n];
        const double s1 = side(q);
        if ((s0 < 0) != (s1 < 0)) {
            const double t = s0 / (s0 - s1);
            edge[found] = i;
            at[found++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
        }
        s0 = s1;
    }
    if (found < 2)
        return false;
    left.clear();
    right.clear();
    left.push_back(at[0]);
    for (size_t i = edge[0] + 1; i <= edge[1]; ++i)
        left.push_back(ring[i]);
    left.push_back(at[1]);
    right.push_back(at[1]);
    for (size_t i = edge[1] + 1; i != edge[0] + 1 + n; ++i)
        right.push_back(ring[i % n]);
    right.push_back(at[0]);
    return true;
}

// A ring is valid when it has an area and stays one ring when Clipper unites it with itself.
inline bool ringIsValid(const FloorRing& ring, double tolerance)
{
    if (ring.size() < 3)
        return false;
    double twiceArea = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const FloorPoint& p = ring[i];
        const FloorPoint& q = ring[(i + 1) % n];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        twiceArea += p.x * q.y - q.x * p.y;
    }
    if (std::abs(twiceArea) / 2 <= tolerance * tolerance)
        return false;
    ClipperLib::Clipper clipper;
    clipper.AddPath(toClipperPath(ring), ClipperLib::ptSubject, true);
    ClipperLib::Paths simple;
    clipper.Execute(ClipperLib::ctUnion, simple, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return simple.size() == 1;
}

// The islands of one boolean operation, as rings of points.
inline std::vector<FloorRing> clipperIslands(ClipperLib::ClipType type, const ClipperLib::Path& subject,
                                             const ClipperLib::Path& clip)
{
    ClipperLib::Clipper clipper;
    clipper.AddPath(subject, ClipperLib::ptSubject, true);
    clipper.AddPath(clip, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    std::vector<FloorRing> islands;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext())
        islands.push_back(fromClipperPath(node->Contour));
    return islands;
}

// The room divided by the straight line through a and b, the plainest way with Clipper: the
// room intersected with the half-plane on the line's left, and the room less that half-plane,
// each by one call (a quadrilateral far beyond the room stands for the half-plane); the number
// of islands of both pieces.
inline size_t divideRing(const FloorRing& room, FloorPoint a, FloorPoint b)
{
    double reach = 0;
    for (const FloorPoint& p : room)
        reach = std::max(reach, std::hypot(p.x - a.x, p.y - a.y));
    reach = 2 * reach + 1;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
    const FloorRing halfPlane{{a.x - reach * ux, a.y - reach * uy},
                              {a.x + reach * ux, a.y + reach * uy},
                              {a.x + reach * ux - reach * uy, a.y + reach * uy + reach * ux},
                              {a.x - reach * ux - reach * uy, a.y - reach * uy + reach * ux}};
    const ClipperLib::Path r = toClipperPath(room), h = toClipperPath(halfPlane);
    return clipperIslands(ClipperLib::ctIntersection, r, h).size() +
           clipperIslands(ClipperLib::ctDifference, r, h).size();
}

} // namespace bench
