// Entity records to and from the drawing engine: what the split control loads from a drawing
// layer and writes back, as NttRecords.
#pragma once

#include "gravikaux/ntt_record.h"

#include <grvocx/grvocx.h>

#include <string>

namespace gravikaux
{

// The entity of the id on the engine's current layer as a record chain in record order (a
// polygon as one type-6 record), or null when the id has no records. With joined, all its line
// records come as one polyline record instead (null when it has none).
NttRecordPtr LoadEntity(const grvocx::Grvocx& engine, const std::string& id, bool joined);

// Writes the polygon record as an entity with the id on the engine's current layer, its rows
// under the named layer (the engine's WriteEntity leaves the rows' layer names as given, so the
// name is put on them here). Throws GrvocxError for a record that is no polygon.
void WriteEntity(grvocx::Grvocx& engine, const std::string& id, const NttRecord& record,
                 const std::string& layerName);

// Throws GrvocxError unless the drawing layer exists and has a layer file, so that a road can
// find out before it changes anything that a later write would fail.
void RequireWritableLayer(const grvocx::Grvocx& engine, int layer);

} // namespace gravikaux
