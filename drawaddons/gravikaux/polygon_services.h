// The polygon services of the split control on polygon records: validity, the classified
// combination of two polygons, and point-in-region. They stand on the engine's polygon
// geometry (grvocx/geometry.h, Clipper underneath).
#pragma once

#include "gravikaux/ntt_record.h"

#include <grvocx/geometry.h>

#include <optional>
#include <vector>

namespace gravikaux
{

// The polygon of a record's usable contours; nothing when the record is no polygon.
std::optional<grvocx::Polygon> polygonOf(const NttRecord* record);
// A polygon record of the engine polygon (contours in order, kinds kept).
NttRecordPtr recordOf(const grvocx::Polygon& polygon);

// Nonzero when the record is no valid polygon: null, not of type 6, a damaged contour table,
// a contour below three vertices or below tolerance² in area, a contour crossing itself, no
// outer contour, coordinates that are no numbers.
int CheckPolygon(double tolerance, const NttRecord* record);

// Codes of the pieces of a combination.
constexpr int kPieceUnion = 0;
constexpr int kPieceCutterOutside = 2;
constexpr int kPieceBaseOutside = 4;
constexpr int kPieceBaseInside = 6;

// The pieces of a combination, each one island as a polygon record.
class PieceSet
{
  public:
    struct Piece {
        int code = 0;
        NttRecordPtr record; // null once taken
    };
    explicit PieceSet(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}
    int PieceCount() const { return static_cast<int>(pieces_.size()); }
    // The code of the piece, -1 for an index out of range.
    int PieceCode(int index) const;
    // Hands the piece over to the caller; null when out of range or already taken.
    NttRecordPtr TakePiece(int index);

  private:
    std::vector<Piece> pieces_;
};

// Combines a cutter with a base: the islands of base ∩ cutter (6), base − cutter (4),
// cutter − base (2), and the merged outline (0) when both make one island. Null when either
// record is no polygon; an empty set when they do not meet.
std::optional<PieceSet> Combine(double tolerance, const NttRecord* cutter, const NttRecord* base);

// The pieces of a split, taken out of a set: all islands inside the cutter (code 6) as one
// record, all islands of the base outside it (code 4) as another; islands are never dropped.
struct SplitPieces {
    NttRecordPtr inside;
    NttRecordPtr outside;
    bool cutterOutside = false; // a piece of code 2 was in the set
};
SplitPieces TakeSplitPieces(PieceSet& set);

// A region to ask for points (even-odd over all contours).
class GeoRegion
{
  public:
    explicit GeoRegion(grvocx::Polygon polygon) : polygon_(std::move(polygon)) {}
    bool RegionHasPoint(double x, double y) const;

  private:
    grvocx::Polygon polygon_;
};

// Nothing when the record holds no polygon with an area.
std::optional<GeoRegion> MakeRegion(const NttRecord* record);

} // namespace gravikaux
