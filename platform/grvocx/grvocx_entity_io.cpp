// Whole entities for split control: load one as a geometry, write one back, and keep geometries
// behind numeric handles.
#include "grvocx/grvocx.h"

#include <cmath>

namespace grvocx
{

std::optional<EntityGeometry> Grvocx::LoadEntity(const std::string& id) const
{
    const DrawingLayer& layer = current();
    const std::string key = trim(id);
    EntityGeometry g;
    // The "E" records come first, then the "P" ones; all are copies. Returning nullopt lets
    // callers tell a missing id apart.
    for (const char* section : {"E", "P"})
        for (size_t n : layer.recordsOf(section, key))
            g.records.push_back(layer.row(n));
    if (g.empty())
        return std::nullopt;
    return g;
}

void Grvocx::WriteEntity(const std::string& id, const EntityGeometry& geometry)
{
    writeEntity(id, geometry, &writeLayerName_);
}

void Grvocx::writeEntity(const std::string& id, const EntityGeometry& geometry, const std::string* namedLayer)
{
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    std::string key = trim(id);
    if (key.empty())
        key = layer.newId();
    // All or nothing: check every record before the first is written.
    if (key.size() > 20)
        throw GrvocxError("entity id \"" + key + "\" is longer than 20 characters");
    for (const auto& r : geometry.records)
        for (double v : {r.vx1, r.vy1, r.vx2, r.vy2, r.rad})
            if (!std::isfinite(v))
                throw GrvocxError("entity \"" + key + "\": coordinates must be finite numbers");
    // A polygon written under an id that already has one adds its rings to it.
    std::optional<size_t> polygonHead;
    for (size_t n : layer.recordsOf("E", key))
        if (layer.row(n).is(kind::Polygon)) {
            polygonHead = n;
            break;
        }
    // Contour numbers of "P" records are shifted past those already under the id. For example,
    // with 2 contours present, a new contour 1 becomes 3.
    const int contourOffset = layer.lastContour(key);
    std::optional<size_t> first;
    for (const auto& src : geometry.records) {
        Record r = src;
        r.id = key;
        r.deleted = false;
        if (namedLayer)
            r.layer = *namedLayer;
        if (r.section == "P") {
            r.vx2 += contourOffset;
        } else if (r.is(kind::Polygon) && polygonHead) {
            if (!first)
                first = polygonHead;
            continue;
        }
        const size_t n = add(std::move(r));
        if (!first && layer.row(n).section == "E")
            first = n;
    }
    if (first)
        layer.goTo(*first);
    notifyRecords();
}

int Grvocx::GetEntityGeometry(const std::string& id, int)
{
    auto g = LoadEntity(id);
    if (!g)
        throw GrvocxError("no entity with id \"" + trim(id) + "\" on drawing layer " +
                          std::to_string(current_));
    // Handles count up from nextGeometry_. The stored copy stays until FreeGeometry, and the int
    // parameter is ignored.
    geometries_[nextGeometry_] = std::move(*g);
    return nextGeometry_++;
}

void Grvocx::PutEntityGeometry(const std::string& id, int handle, int)
{
    auto it = geometries_.find(handle);
    if (it == geometries_.end())
        throw GrvocxError("unknown geometry handle " + std::to_string(handle));
    writeEntity(id, it->second, nullptr); // a copy keeps its named layers
}

void Grvocx::FreeGeometry(int handle)
{
    // An unknown handle is ignored.
    geometries_.erase(handle);
}

} // namespace grvocx
