// A working region of the polygon cut: closed contours stored one after another, with a break
// table saying where each contour after the first starts and whether it is outer or a hole.
// Contours are numbered from 1; contour 1 starts at vertex 0 and is always outer.
#pragma once

#include "gravikaux/ntt_record.h"

#include <cstdint>
#include <vector>

namespace gravikaux
{

class PolyRegion
{
  public:
    static constexpr int kMissingContour = 9; // ContourKind of a contour that does not exist

    // Forgets everything (the storage is released by Free).
    void Clear();
    void Free();
    // Stores vertex n (from 1), growing the region until n fits; n below 1 is ignored.
    void SetVertex(int32_t n, double x, double y);
    // As SetVertex; with a kind (1 outer, 2 hole) and n > 1, vertex n starts a new contour.
    void AddVertex(int32_t n, double x, double y, int kind = 0);

    int32_t VertexCount() const { return vertexCount_; }
    int32_t ContourCount() const { return static_cast<int32_t>(breaks_.size()) + 1; }
    int ContourKind(int32_t contour);
    int32_t ContourSize(int32_t contour);
    const NttVertex* ContourVertices(int32_t contour);
    int32_t ContourStart(int32_t contour);
    void SortBreaks();

    // True when the point lies in the region; position is the contour that made it so (the
    // first containing contour since the answer last turned true), 0 when outside.
    bool RegionContainsPoint(double x, double y, int32_t& position);
    // 1 inside, 0 outside, -1 on the boundary.
    int RegionLocatePoint(double x, double y);
    double RegionArea();

  private:
    struct Break {
        int32_t start = 0;
        uint8_t kind = 1;
    };
    bool exists(int32_t contour) const { return contour >= 1 && contour <= ContourCount(); }
    int32_t contourEnd(int32_t contour);

    std::vector<NttVertex> vertices_; // grows in steps of 200
    int32_t vertexCount_ = 0;
    std::vector<Break> breaks_;
    bool sorted_ = true;
};

// A new polygon record of the whole region (contour 0) or of one contour k > 0 alone.
NttRecordPtr RegionToNttRecord(PolyRegion& region, int32_t contour);
// 0 and the island of the record that holds the point as a new record, or 1 and nothing.
int RegionFromNttRecord(const NttRecord* record, double x, double y, NttRecordPtr& island);
// A region of the record's usable contours (numbered as the record's contour table).
PolyRegion RegionFromRecord(const NttPolygon& polygon);

} // namespace gravikaux
