/*
 * Holds a polygon of several contours as one flat vertex array plus a list of breaks; each break
 * marks the index where a later contour starts, with that contour's kind. Vertices are numbered
 * from 1. Contour 1 starts at index 0 with kind 1, and contour k > 1 starts at breaks_[k-2].start.
 * Breaks are sorted lazily before contour lookups. Point tests cast an even-odd ray per contour,
 * and RegionFromRecord and RegionToNttRecord convert to and from polygon records.
 */
#include "gravikaux/poly_region.h"

#include <algorithm>
#include <cmath>

namespace gravikaux
{

namespace
{
constexpr int32_t kVertexStep = 200;
constexpr double kBoundarySlack = 1e-6;

// The ray from (x, y) towards +x crosses the edge a-b.
bool EdgeCrossesRay(const NttVertex& a, const NttVertex& b, double x, double y)
{
    // The edge must reach right of x and straddle y in a half-open way, one endpoint below y and
    // the other not. A vertex lying exactly on the ray is therefore counted once; the crossing x
    // is then interpolated.
    if (!(a.x > x || b.x > x))
        return false;
    if ((a.y < y) == (b.y < y))
        return false;
    return a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x;
}
} // namespace

void PolyRegion::Clear()
{
    vertexCount_ = 0;
    breaks_.clear();
    sorted_ = true;
}

void PolyRegion::Free()
{
    std::vector<NttVertex>().swap(vertices_);
    std::vector<Break>().swap(breaks_);
    Clear();
}

void PolyRegion::SetVertex(int32_t n, double x, double y)
{
    if (n < 1)
        return;
    // Storage grows in steps of 200, so setting vertex 201 on an empty region resizes it to 400.
    // vertexCount_ is the highest number set.
    if (static_cast<size_t>(n) > vertices_.size())
        vertices_.resize((static_cast<size_t>(n) + kVertexStep - 1) / kVertexStep * kVertexStep);
    vertices_[n - 1] = {x, y};
    vertexCount_ = std::max(vertexCount_, n);
}

void PolyRegion::AddVertex(int32_t n, double x, double y, int kind)
{
    SetVertex(n, x, y);
    if (kind != 0 && n > 1) {
        // The break stores the 0-based index of vertex n, where the new contour begins. A kind on
        // vertex 1 is ignored, since contour 1 always starts there.
        breaks_.push_back({n - 1, static_cast<uint8_t>(kind)});
        sorted_ = false;
    }
}

void PolyRegion::SortBreaks()
{
    if (sorted_)
        return;
    // stable_sort keeps insertion order among breaks with the same start.
    std::stable_sort(breaks_.begin(), breaks_.end(),
                     [](const Break& a, const Break& b) { return a.start < b.start; });
    sorted_ = true;
}

int32_t PolyRegion::ContourStart(int32_t contour)
{
    SortBreaks();
    if (contour <= 1 || !exists(contour))
        return 0;
    // A start beyond the last vertex is clamped to vertexCount_, which leaves that contour empty.
    return std::min(breaks_[contour - 2].start, vertexCount_);
}

int32_t PolyRegion::contourEnd(int32_t contour)
{
    return contour < ContourCount() ? std::min(breaks_[contour - 1].start, vertexCount_) : vertexCount_;
}

int PolyRegion::ContourKind(int32_t contour)
{
    SortBreaks();
    if (!exists(contour))
        return kMissingContour;
    return contour == 1 ? 1 : breaks_[contour - 2].kind;
}

int32_t PolyRegion::ContourSize(int32_t contour)
{
    if (!exists(contour))
        return 0;
    const int32_t start = ContourStart(contour);
    return std::max(0, contourEnd(contour) - start);
}

const NttVertex* PolyRegion::ContourVertices(int32_t contour)
{
    if (!exists(contour) || ContourSize(contour) == 0)
        return nullptr;
    return vertices_.data() + ContourStart(contour);
}

bool PolyRegion::RegionContainsPoint(double x, double y, int32_t& position)
{
    bool inside = false;
    position = 0;
    for (int32_t k = 1; k <= ContourCount(); ++k) {
        const int32_t n = ContourSize(k);
        const NttVertex* v = ContourVertices(k);
        int crossings = 0;
        for (int32_t i = 0; i < n; ++i)
            crossings += EdgeCrossesRay(v[i == 0 ? n - 1 : i - 1], v[i], x, y) ? 1 : 0;
        // The last contour with an odd crossing count decides: inside unless it is a hole. An even
        // count leaves the earlier result.
        if (crossings % 2 == 1)
            inside = ContourKind(k) != kContourHole;
        // position holds the first contour of the current run in which the point is inside, and
        // drops back to 0 whenever inside becomes false.
        if (!inside)
            position = 0;
        else if (position == 0)
            position = k;
    }
    return inside;
}

int PolyRegion::RegionLocatePoint(double x, double y)
{
    int answer = 0;
    for (int32_t k = 1; k <= ContourCount(); ++k) {
        const int32_t n = ContourSize(k);
        const NttVertex* v = ContourVertices(k);
        bool odd = false;
        for (int32_t i = 0; i < n; ++i) {
            const NttVertex& a = v[i == 0 ? n - 1 : i - 1];
            const NttVertex& b = v[i];
            // A point on an edge returns -1 at once. Horizontal edges are tested with exact
            // equality; other edges need the interpolated x to equal x exactly, within a bounding
            // box widened by 1e-6.
            if (a.y == b.y) {
                if (y == a.y && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x))
                    return -1;
            } else {
                const double atY = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (atY == x && x >= std::min(a.x, b.x) - kBoundarySlack &&
                    x <= std::max(a.x, b.x) + kBoundarySlack && y >= std::min(a.y, b.y) - kBoundarySlack &&
                    y <= std::max(a.y, b.y) + kBoundarySlack)
                    return -1;
            }
            if (EdgeCrossesRay(a, b, x, y))
                odd = !odd;
        }
        if (odd)
            answer = ContourKind(k) == kContourHole ? 0 : 1;
    }
    return answer;
}

double PolyRegion::RegionArea()
{
    double area = 0;
    for (int32_t k = 1; k <= ContourCount(); ++k) {
        const int32_t n = ContourSize(k);
        const NttVertex* v = ContourVertices(k);
        double sum = 0;
        for (int32_t i = 0; i < n; ++i) {
            const NttVertex& p = v[i];
            const NttVertex& q = v[(i + 1) % n];
            // Each edge adds the trapezoid between it and the x axis, signed by the x direction.
            // Holes subtract. For the unit square (0,0),(1,0),(1,1),(0,1) the edges give 0, 0, -1
            // and 0, so the area is 1.
            const double strip = std::abs(q.x - p.x) * (p.y + q.y) / 2;
            sum += p.x < q.x ? strip : -strip;
        }
        area += ContourKind(k) == kContourHole ? -std::abs(sum) : std::abs(sum);
    }
    return area;
}

NttRecordPtr RegionToNttRecord(PolyRegion& region, int32_t contour)
{
    std::vector<NttVertex> vertices;
    std::vector<NttContour> table;
    auto copy = [&](int32_t k) {
        const NttVertex* v = region.ContourVertices(k);
        const int32_t n = region.ContourSize(k);
        if (v)
            vertices.insert(vertices.end(), v, v + n);
    };
    // Contour 0 copies every contour, with its kind reduced to hole or outer. A positive contour
    // copies only that one, as a single outer contour.
    if (contour == 0) {
        for (int32_t k = 1; k <= region.ContourCount(); ++k) {
            const int16_t kind = region.ContourKind(k) == kContourHole ? kContourHole : kContourOuter;
            table.push_back({region.ContourStart(k), region.ContourSize(k), kind});
            copy(k);
        }
        // Vertices are copied contour by contour: the table follows the copy, not the region.
        int32_t start = 0;
        for (auto& c : table) {
            c.start = start;
            start += c.count;
        }
    } else {
        table.push_back({0, region.ContourSize(contour), kContourOuter});
        copy(contour);
    }
    return makePolygonRecord(std::move(vertices), std::move(table));
}

PolyRegion RegionFromRecord(const NttPolygon& polygon)
{
    PolyRegion region;
    int32_t n = 0;
    bool first = true;
    for (const auto& c : usableContours(polygon)) {
        for (int32_t i = 0; i < c.count; ++i) {
            const NttVertex& v = polygon.vertices[c.start + i];
            // Only the first vertex of each later contour carries a kind, which AddVertex turns
            // into a break. Vertex numbers run on across contours.
            const int kind = (!first && i == 0) ? (c.kind == kContourHole ? kContourHole : kContourOuter) : 0;
            region.AddVertex(++n, v.x, v.y, kind);
        }
        first = false;
    }
    return region;
}

int RegionFromNttRecord(const NttRecord* record, double x, double y, NttRecordPtr& island)
{
    island.reset();
    const NttPolygon* polygon = record ? record->polygon() : nullptr;
    if (!polygon)
        return 1;
    PolyRegion region = RegionFromRecord(*polygon);
    int32_t position = 0;
    const bool inside = region.RegionContainsPoint(x, y, position);
    // The island is the contour reported in position. The function returns 0 with an island, and 1
    // when the record is no polygon or no island was found.
    if (inside && position > 0)
        island = RegionToNttRecord(region, position);
    region.Free();
    return island ? 0 : 1;
}

} // namespace gravikaux
