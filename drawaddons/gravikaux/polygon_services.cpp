/*
 * Converts between polygon records and the engine's polygon type, and wraps the engine's validity
 * check, combination, containment and area calls. polygonOf turns a record's usable contours into
 * an engine polygon. recordOf goes back the other way, laying the contours end to end behind a
 * start, count and kind table. Combine runs both records through polygonOf, asks the engine to
 * combine them, and wraps each result as a coded record in a PieceSet. TakeSplitPieces then drains
 * that set, merging the pieces by code into at most two records; a taken piece leaves a null
 * record but keeps its code.
 */
#include "gravikaux/polygon_services.h"

#include <cmath>

namespace gravikaux
{

std::optional<grvocx::Polygon> polygonOf(const NttRecord* record)
{
    const NttPolygon* p = record ? record->polygon() : nullptr;
    if (!p)
        return std::nullopt;
    grvocx::Polygon out;
    for (const auto& c : usableContours(*p)) {
        grvocx::Contour contour;
        // Any kind other than kContourHole becomes an outer contour.
        contour.kind = c.kind == kContourHole ? grvocx::ContourKind::Hole : grvocx::ContourKind::Outer;
        for (int32_t i = 0; i < c.count; ++i) {
            const NttVertex& v = p->vertices[c.start + i];
            contour.points.push_back({v.x, v.y});
        }
        out.contours.push_back(std::move(contour));
    }
    return out;
}

NttRecordPtr recordOf(const grvocx::Polygon& polygon)
{
    std::vector<NttVertex> vertices;
    std::vector<NttContour> table;
    for (const auto& c : polygon.contours) {
        const int16_t kind = c.kind == grvocx::ContourKind::Hole ? kContourHole : kContourOuter;
        // Each entry starts where the vertices laid so far end: contours of 4 and 3 points give
        // starts 0 and 4.
        table.push_back({static_cast<int32_t>(vertices.size()), static_cast<int32_t>(c.points.size()), kind});
        for (auto p : c.points)
            vertices.push_back({p.x, p.y});
    }
    return makePolygonRecord(std::move(vertices), std::move(table));
}

int CheckPolygon(double tolerance, const NttRecord* record)
{
    const NttPolygon* p = record ? record->polygon() : nullptr;
    // An empty table is invalid, and so is any contour that usableContours leaves out, because the
    // two sizes then differ.
    if (!p || p->contours.empty() || usableContours(*p).size() != p->contours.size())
        return 1;
    if (!std::isfinite(tolerance))
        return 1;
    // The dereference holds because the record was already shown to hold a polygon, and polygonOf
    // returns nothing only when it does not.
    const grvocx::Polygon polygon = *polygonOf(record);
    // The engine's check covers every contour, crossings and touchings included.
    return grvocx::isValidPolygon(tolerance, polygon) ? 0 : 1;
}

int PieceSet::PieceCode(int index) const
{
    if (index < 0 || index >= PieceCount())
        return -1;
    return pieces_[index].code;
}

NttRecordPtr PieceSet::TakePiece(int index)
{
    if (index < 0 || index >= PieceCount())
        return nullptr;
    // Only the record is moved out; the piece keeps its code, so PieceCode still answers for it
    // afterwards.
    return std::move(pieces_[index].record);
}

std::optional<PieceSet> Combine(double tolerance, const NttRecord* cutter, const NttRecord* base)
{
    auto c = polygonOf(cutter);
    auto b = polygonOf(base);
    if (!c || !b || !std::isfinite(tolerance))
        return std::nullopt;
    std::vector<PieceSet::Piece> pieces;
    for (auto& piece : grvocx::combinePolygons(tolerance, *c, *b))
        pieces.push_back({static_cast<int>(piece.code), recordOf(piece.polygon)});
    return PieceSet(std::move(pieces));
}

SplitPieces TakeSplitPieces(PieceSet& set)
{
    SplitPieces out;
    grvocx::Polygon inside, outside;
    for (int i = 0; i < set.PieceCount(); ++i) {
        const int code = set.PieceCode(i);
        // A piece of code 2 only sets the flag; its record stays in the set untaken.
        if (code == kPieceCutterOutside)
            out.cutterOutside = true;
        if (code != kPieceBaseInside && code != kPieceBaseOutside)
            continue;
        // The taken record is a temporary and is destroyed once read. A piece already taken gives
        // null, polygonOf then gives nothing, and the piece is skipped.
        auto island = polygonOf(set.TakePiece(i).get());
        if (!island)
            continue;
        auto& target = code == kPieceBaseInside ? inside : outside;
        // Contours are appended, not united, so several islands become one record and keep their
        // holes.
        for (auto& c : island->contours)
            target.contours.push_back(std::move(c));
    }
    if (!inside.contours.empty())
        out.inside = recordOf(inside);
    if (!outside.contours.empty())
        out.outside = recordOf(outside);
    return out;
}

bool GeoRegion::RegionHasPoint(double x, double y) const
{
    return grvocx::polygonContains(polygon_, {x, y});
}

std::optional<GeoRegion> MakeRegion(const NttRecord* record)
{
    auto p = polygonOf(record);
    // The negated test also rejects a NaN area, not only zero.
    if (!p || p->contours.empty() || !(std::abs(grvocx::polygonArea(*p)) > 0))
        return std::nullopt;
    return GeoRegion(std::move(*p));
}

} // namespace gravikaux
