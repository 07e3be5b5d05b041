// The records of one entity lifted out of a layer (GetEntityGeometry, LoadEntity), to be
// examined as geometry or written back under another id or on another layer.
#pragma once

#include "grvocx/geometry.h"
#include "grvocx/record.h"

#include <vector>

namespace grvocx
{

struct EntityGeometry {
    std::vector<Record> records; // "E" rows then "P" rows, ids left as they were

    // The polygon of the "P" rows (empty when the entity is no polygon).
    Polygon polygon() const;
    // The entity's LINE rows joined end to end in record order (the cut line of a split).
    std::vector<Point> polyline() const;
    bool empty() const { return records.empty(); }

    // A polygon entity: one "E" POLYGON row and a "P" row per vertex.
    static EntityGeometry fromPolygon(const Polygon& polygon, const std::string& descr = "POLYGON");
};

// The polygon that "P" rows describe (VX2 contour number, VY2 kind); rings of fewer than three
// vertices are left out (a polygon still being built has no area yet).
Polygon polygonFromVertices(const std::vector<const Record*>& vertices);

// The lines of a chain in record order as one ring: consecutive equal points and a closing
// point equal to the first are dropped.
std::vector<Point> chainToRing(const std::vector<Point>& chain);

} // namespace grvocx
