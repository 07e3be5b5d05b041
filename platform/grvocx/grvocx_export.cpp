// DXF export of every bound layer with the block definitions the inserts need; the segments
// of a polyline go out as one POLYLINE again.
#include "grvocx/grvocx.h"

#include <set>

namespace grvocx
{

void Grvocx::ExportDxf(const std::string& path) const
{
    DxfWriter w;
    std::map<std::string, BlockDef> missing;
    std::vector<const Record*> attributes;
    // The header and the tables need every layer and the extents before the first entity: the
    // records are walked twice, measured, then written. Measuring takes the segments of a
    // polyline one by one: their ends are the polyline's vertices, on its layer.
    auto walk = [&](bool measuring) {
        for (const auto& [number, layer] : layers_) {
            if (!layer->bound())
                continue;
            const auto& recs = layer->records();
            std::set<std::string> polygonDone;
            // Records on layer "0" go to a layer named after the drawing layer.
            const std::string ownLayer =
                layer->displayName.empty() ? "LAYER" + std::to_string(layer->number()) : layer->displayName;
            for (size_t i = 0; i < recs.size(); ++i) {
                const Record& r = recs[i];
                if (r.deleted || !sameText(r.section, "E") || isKind(r, kind::Attrib))
                    continue;
                const std::string_view dxfLayer =
                    !r.layer.empty() && !sameText(r.layer, "0") ? r.layer.view() : std::string_view(ownLayer);
                if (!measuring) {
                    if (auto run = polylineAt(recs, i)) {
                        w.addPolyline(run->points, run->closed, dxfLayer, r.color);
                        i = run->end - 1;
                        continue;
                    }
                }
                if (isKind(r, kind::Insert) && !measuring) {
                    // Written: only its attributes are wanted; its box was measured before.
                    attributes.clear();
                    for (size_t j = i + 1;
                         j < recs.size() && isKind(recs[j], kind::Attrib) && recs[j].id == r.id; ++j)
                        if (!recs[j].deleted)
                            attributes.push_back(&recs[j]);
                    w.addInsert(r, attributes, dxfLayer, Box{});
                } else if (isKind(r, kind::Insert)) {
                    const BlockDef* def = findBlock(r.block);
                    if (!def) {
                        // The definition was never loaded: an empty one keeps the INSERT (and the
                        // file valid) instead of dropping the entity from the export.
                        const std::string key = upper(trim(r.block));
                        auto [it, added] = missing.try_emplace(key);
                        if (added)
                            it->second.name = trim(r.block).empty() ? "UNNAMED" : trim(r.block);
                        def = &it->second;
                    }
                    w.addInsert(r, {}, dxfLayer, insertExtents(r, blockBox(*def), def->base));
                } else if (isKind(r, kind::Polygon)) {
                    if (!polygonDone.insert(r.id.str()).second)
                        continue;
                    w.addPolygon(layer->polygonOf(r.id), dxfLayer, r.color);
                } else {
                    w.addRecord(r, dxfLayer);
                }
            }
        }
    };
    walk(true);
    for (const auto& [name, b] : blocks_)
        w.addBlock(b);
    for (const auto& [name, b] : missing)
        w.addBlock(b);
    w.open(path);
    walk(false);
    w.close();
}

} // namespace grvocx
