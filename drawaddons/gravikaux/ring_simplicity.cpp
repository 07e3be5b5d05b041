/*
 * Decides whether a closed ring is simple. Consecutive points within the tolerance are merged, and
 * trailing points that repeat the first are dropped. Every edge is then checked against the next
 * for a fold-back and against each non-adjacent edge with an exact orientation test.
 */
#include "gravikaux/ring_simplicity.h"

#include <algorithm>
#include <cmath>

namespace gravikaux
{

namespace
{

using grvocx::Point;

double cross(Point o, Point a, Point b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int sign(double v)
{
    return (v > 0) - (v < 0);
}

bool onSegment(Point p, Point a, Point b)
{
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

bool segmentsMeet(Point a, Point b, Point c, Point d)
{
    const int o1 = sign(cross(a, b, c)), o2 = sign(cross(a, b, d));
    const int o3 = sign(cross(c, d, a)), o4 = sign(cross(c, d, b));
    if (o1 != o2 && o3 != o4)
        return true;
    // The collinear cases use exact comparisons, so the tolerance plays no part here.
    return (o1 == 0 && onSegment(c, a, b)) || (o2 == 0 && onSegment(d, a, b)) ||
           (o3 == 0 && onSegment(a, c, d)) || (o4 == 0 && onSegment(b, c, d));
}

} // namespace

bool isSimpleRing(const std::vector<Point>& input, double tolerance)
{
    // A NaN or infinite tolerance merges only coincident points; a negative one counts as its
    // absolute value.
    const double merge = std::isfinite(tolerance) ? std::abs(tolerance) : 0;
    std::vector<Point> ring;
    for (auto p : input)
        if (ring.empty() || std::hypot(p.x - ring.back().x, p.y - ring.back().y) > merge)
            ring.push_back(p);
    // Drops an explicit closing vertex, and any near it, so the ring is closed only by the wrap.
    while (ring.size() > 1 &&
           std::hypot(ring.back().x - ring.front().x, ring.back().y - ring.front().y) <= merge)
        ring.pop_back();
    const size_t n = ring.size();
    if (n < 3)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const Point a = ring[i], b = ring[(i + 1) % n], c = ring[(i + 2) % n];
        // The next edge turning straight back makes a spike of no width.
        if (cross(a, b, c) == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0)
            return false;
        // Starting at i+2 skips the following edge. For a triangle, every pair is adjacent, so
        // only the spike test applies.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // the closing edge is adjacent to the first
            if (segmentsMeet(a, b, ring[j], ring[(j + 1) % n]))
                return false;
        }
    }
    return true;
}

} // namespace gravikaux
