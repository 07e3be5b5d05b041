/*
 * Builds the typed entity records and reads them back. The accessors return a record's polygon or
 * polyline only when the header type and the held geometry agree. The makers fill a newly owned
 * record with a fixed header and the given vertices. usableContours drops every contour entry that
 * reaches outside the polygon's vertex array.
 */
#include "grvocx/ntt_record.h"

namespace grvocx
{

const NttPolygon* NttRecord::polygon() const
{
    // A record whose header type says polygon but whose geometry is another alternative, as in a
    // damaged chain, also yields null.
    return header.type == kNttPolygon ? std::get_if<NttPolygon>(&geometry) : nullptr;
}

NttPolygon* NttRecord::polygon()
{
    return header.type == kNttPolygon ? std::get_if<NttPolygon>(&geometry) : nullptr;
}

const NttPolyline* NttRecord::polyline() const
{
    return header.type == kNttPolyline ? std::get_if<NttPolyline>(&geometry) : nullptr;
}

NttRecordPtr makePolygonRecord(std::vector<NttVertex> vertices, std::vector<NttContour> contours)
{
    auto r = std::make_unique<NttRecord>();
    r->header.length = 99;
    r->header.type = kNttPolygon;
    NttPolygon p;
    p.vertices = std::move(vertices);
    p.contours = std::move(contours);
    r->geometry = std::move(p);
    return r;
}

NttRecordPtr makePolylineRecord(std::vector<NttVertex> vertices)
{
    auto r = std::make_unique<NttRecord>();
    r->header.length = 33;
    r->header.type = kNttPolyline;
    NttPolyline p;
    p.vertices = std::move(vertices);
    r->geometry = std::move(p);
    return r;
}

std::vector<NttContour> usableContours(const NttPolygon& polygon)
{
    std::vector<NttContour> out;
    // The sum is taken in 64 bits, so start 2147483000 with count 1000 is compared as it is
    // instead of wrapping in int32 and passing the check.
    const auto size = static_cast<int64_t>(polygon.vertices.size());
    for (const auto& c : polygon.contours)
        if (c.start >= 0 && c.count > 0 && int64_t{c.start} + c.count <= size)
            out.push_back(c);
    return out;
}

} // namespace grvocx
