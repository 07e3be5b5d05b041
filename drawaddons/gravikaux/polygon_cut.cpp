#include "gravikaux/polygon_cut.h"

#include "gravikaux/plane_geometry.h"
#include "gravikaux/poly_region.h"

#include <cmath>
#include <optional>
#include <span>

namespace gravikaux
{

namespace
{

constexpr double eps = kCutTolerance;

bool within(double v, double a, double b)
{
    return v >= MinOf(a, b) - eps && v <= MaxOf(a, b) + eps;
}

// Where the segment p-q (with p its free end) meets the edge u-v: p itself when it lies on the
// edge, else the crossing of the two lines when it lies on both segments.
std::optional<NttVertex> meetEdge(const NttVertex& p, const NttVertex& q, const NttVertex& u,
                                  const NttVertex& v)
{
    if (PointSegmentDistance(p.x, p.y, u.x, u.y, v.x, v.y) <= eps)
        return p;
    const double d = (q.x - p.x) * (v.y - u.y) - (q.y - p.y) * (v.x - u.x);
    if (d == 0)
        return std::nullopt;
    const double cL = q.x * p.y - q.y * p.x;
    const double cE = v.x * u.y - v.y * u.x;
    const double x = ((v.x - u.x) * cL - (q.x - p.x) * cE) / d;
    const double y = ((v.y - u.y) * cL - (q.y - p.y) * cE) / d;
    if (within(x, p.x, q.x) && within(x, u.x, v.x) && within(y, p.y, q.y) && within(y, u.y, v.y))
        return NttVertex{x, y};
    return std::nullopt;
}

bool finite(std::span<const NttVertex> points)
{
    for (const auto& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

class RingBuilder
{
  public:
    void add(const NttVertex& v) { region_.AddVertex(++count_, v.x, v.y); }
    // The contour's vertices from a onward, wrapping, up to and including b; every vertex at
    // most once, so the walk always ends.
    void walk(std::span<const NttVertex> contour, size_t a, size_t b)
    {
        const size_t n = contour.size();
        for (size_t i = a % n, steps = 0; steps < n; i = (i + 1) % n, ++steps) {
            add(contour[i]);
            if (i == b)
                break;
        }
    }
    PolyRegion& region() { return region_; }

  private:
    PolyRegion region_;
    int32_t count_ = 0;
};

} // namespace

int CutPolygonByPolyline(const NttRecord* polygon, const NttRecord* polyline, double refX, double refY,
                         NttRecordPtr& first, NttRecordPtr& second)
{
    first.reset();
    second.reset();
    const NttPolygon* pg = polygon ? polygon->polygon() : nullptr;
    const NttPolyline* pl = polyline ? polyline->polyline() : nullptr;
    if (!pg || !pl || pl->vertices.size() < 2 || !finite(pl->vertices) || !finite(pg->vertices))
        return 1;
    const std::vector<NttVertex>& c = pl->vertices;
    const size_t k = c.size() - 1;

    // Entry: the first edge, in table and vertex order, that the first segment meets.
    std::optional<NttContour> entryContour;
    size_t g = 0;
    NttVertex i1;
    for (const auto& contour : usableContours(*pg)) {
        std::span<const NttVertex> ring(pg->vertices.data() + contour.start, contour.count);
        for (size_t e = 0; e < ring.size() && !entryContour; ++e) {
            if (auto hit = meetEdge(c[0], c[1], ring[e], ring[(e + 1) % ring.size()])) {
                entryContour = contour;
                g = e;
                i1 = *hit;
            }
        }
        if (entryContour)
            break;
    }
    if (!entryContour)
        return 1;
    std::span<const NttVertex> ring(pg->vertices.data() + entryContour->start, entryContour->count);
    const size_t n = ring.size();

    // Exit: the first edge of the entry contour that the last segment meets, not at the edge's
    // first vertex (so a vertex counts for the edge that ends there) and, for a single segment,
    // not on the entry edge.
    std::optional<size_t> h;
    NttVertex i2;
    for (size_t e = 0; e < n && !h; ++e) {
        const NttVertex& u = ring[e];
        auto hit = meetEdge(c[k], c[k - 1], u, ring[(e + 1) % n]);
        if (!hit)
            continue;
        if (std::abs(hit->x - u.x) <= eps && std::abs(hit->y - u.y) <= eps)
            continue;
        if (e == g && k == 1)
            continue;
        h = e;
        i2 = *hit;
    }
    if (!h)
        return 1;

    RingBuilder f, gr;
    const auto innerForward = [&](RingBuilder& r) {
        for (size_t i = 1; i < k; ++i)
            r.add(c[i]);
    };
    const auto innerBackward = [&](RingBuilder& r) {
        for (size_t i = k - 1; i >= 1; --i)
            r.add(c[i]);
    };
    const NttVertex& edgeStart = ring[g];
    if (*h == g && PointDistance(i1.x, i1.y, edgeStart.x, edgeStart.y) >=
                       PointDistance(i2.x, i2.y, edgeStart.x, edgeStart.y)) {
        f.add(i1);
        f.walk(ring, g + 1, g);
        f.add(i2);
        innerBackward(f);
    } else {
        f.add(i2);
        f.walk(ring, *h + 1, g);
        f.add(i1);
        innerForward(f);
    }
    gr.add(i1);
    if (*h != g)
        gr.walk(ring, g + 1, *h);
    gr.add(i2);
    innerBackward(gr);

    const bool inF = f.region().RegionLocatePoint(refX, refY) == 1;
    const bool inG = gr.region().RegionLocatePoint(refX, refY) == 1;
    bool fFirst = false;
    if (inF && !inG)
        fFirst = true;
    else if (inF && inG)
        fFirst = f.region().RegionArea() < gr.region().RegionArea();
    NttRecordPtr fr = RegionToNttRecord(f.region(), 0);
    NttRecordPtr gRec = RegionToNttRecord(gr.region(), 0);
    f.region().Free();
    gr.region().Free();
    first = fFirst ? std::move(fr) : std::move(gRec);
    second = fFirst ? std::move(gRec) : std::move(fr);
    return 0;
}

} // namespace gravikaux
