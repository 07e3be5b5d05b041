// The engine's entity record, which the split control reads and writes, under the split
// control's own names. The record itself belongs to the engine (grvocx/ntt_record.h).
#pragma once

#include <grvocx/ntt_record.h>

namespace gravikaux
{

using grvocx::kContourHole;
using grvocx::kContourOuter;
using grvocx::kNttArc;
using grvocx::kNttCircle;
using grvocx::kNttInsert;
using grvocx::kNttLine;
using grvocx::kNttPoint;
using grvocx::kNttPoint2;
using grvocx::kNttPolygon;
using grvocx::kNttPolyline;
using grvocx::kNttText;
using grvocx::makePolygonRecord;
using grvocx::makePolylineRecord;
using grvocx::NttArc;
using grvocx::NttCircle;
using grvocx::NttContour;
using grvocx::NttGeometry;
using grvocx::NttHeader;
using grvocx::NttInsert;
using grvocx::NttLine;
using grvocx::NttPoint;
using grvocx::NttPolygon;
using grvocx::NttPolyline;
using grvocx::NttRecord;
using grvocx::NttRecordPtr;
using grvocx::NttText;
using grvocx::NttType;
using grvocx::NttVertex;
using grvocx::usableContours;

} // namespace gravikaux
