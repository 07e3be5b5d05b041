/*
 * Converts between the engine's entity geometry and NttRecord chains. LoadEntity reads an entity
 * in one of two ways: as a single polyline built from the engine's polyline vertices, or as a
 * linked chain with one record per "E"-section row. Polygon rows go through recordOf and other
 * kinds through recordOfRow. WriteEntity works the other way, for polygon records only, and stamps
 * the layer name on every row before the engine writes them.
 */
#include "gravikaux/engine_records.h"

#include "gravikaux/polygon_services.h"

namespace gravikaux
{

namespace
{

NttRecordPtr recordOfRow(const grvocx::Record& r)
{
    auto out = std::make_unique<NttRecord>();
    const NttVertex p1{r.vx1, r.vy1}, p2{r.vx2, r.vy2};
    // Each kind sets the header type and its fixed length, then moves its geometry into the
    // record. A row of any other kind yields null, so LoadEntity skips it.
    auto typed = [&](int32_t type, int32_t length, NttGeometry g) {
        out->header.type = type;
        out->header.length = length;
        out->geometry = std::move(g);
    };
    if (r.is(grvocx::kind::Line))
        typed(kNttLine, 56, NttLine{p1, p2});
    else if (r.is(grvocx::kind::Circle))
        typed(kNttCircle, 48, NttCircle{p1, r.rad});
    else if (r.is(grvocx::kind::Arc))
        typed(kNttArc, 64, NttArc{p1, r.rad, r.vx2, r.vy2});
    else if (r.is(grvocx::kind::Text))
        typed(kNttText, 66, NttText{0, p1, r.rad, r.vy2, r.vx2});
    else if (r.is(grvocx::kind::Insert))
        typed(kNttInsert, 64, NttInsert{p1, r.vx2, r.vy2, r.rad});
    else if (r.is(grvocx::kind::Point))
        typed(kNttPoint, 40, NttPoint{p1});
    else
        return nullptr;
    return out;
}

} // namespace

NttRecordPtr LoadEntity(const grvocx::Grvocx& engine, const std::string& id, bool joined)
{
    const auto g = engine.LoadEntity(id);
    if (!g)
        return nullptr;
    if (joined) {
        std::vector<NttVertex> vertices;
        for (auto p : g->polyline())
            vertices.push_back({p.x, p.y});
        return vertices.empty() ? nullptr : makePolylineRecord(std::move(vertices));
    }
    NttRecordPtr head;
    // tail points at the next pointer to fill. Each record is appended in row order without
    // walking the chain: tail starts at head and moves to the new record's next.
    NttRecordPtr* tail = &head;
    for (const auto& r : g->records) {
        if (r.section != "E")
            continue;
        NttRecordPtr rec = r.is(grvocx::kind::Polygon) ? recordOf(g->polygon()) : recordOfRow(r);
        if (!rec)
            continue;
        *tail = std::move(rec);
        tail = &(*tail)->next;
    }
    return head;
}

void WriteEntity(grvocx::Grvocx& engine, const std::string& id, const NttRecord& record,
                 const std::string& layerName)
{
    const auto polygon = polygonOf(&record);
    if (!polygon)
        throw grvocx::GrvocxError("entity \"" + id + "\": only polygon records can be written");
    grvocx::EntityGeometry g = grvocx::EntityGeometry::fromPolygon(*polygon);
    // An empty layer name falls back to "0". That name goes both on every row and to the engine as
    // its layer name.
    const std::string name = layerName.empty() ? "0" : layerName;
    for (auto& r : g.records)
        r.layer = name;
    engine.SetLayerName(name);
    engine.WriteEntity(id, g);
}

void RequireWritableLayer(const grvocx::Grvocx& engine, int layer)
{
    const grvocx::DrawingLayer* l = engine.layer(layer);
    if (!l || !l->bound())
        throw grvocx::GrvocxError("drawing layer " + std::to_string(layer) + " has no layer file");
}

} // namespace gravikaux
