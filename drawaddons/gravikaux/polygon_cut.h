// Cutting a polygon record by a polyline record into two closed pieces.
#pragma once

#include "gravikaux/ntt_record.h"

namespace gravikaux
{

constexpr double kCutTolerance = 1e-5;

// Cuts the entry contour of the polygon (the first contour that the polyline's first segment
// meets) along the polyline, from where its first segment enters to where its last segment
// leaves. Returns 0 with two new polygon records, the first being the piece on the reference
// point's side, or 1 with both null when the polyline does not cut the polygon (also for records
// of the wrong type, fewer than two polyline vertices or coordinates that are no numbers).
// Only the entry contour goes into the pieces; holes are restored by combining with the parent.
int CutPolygonByPolyline(const NttRecord* polygon, const NttRecord* polyline, double refX, double refY,
                         NttRecordPtr& first, NttRecordPtr& second);

} // namespace gravikaux
