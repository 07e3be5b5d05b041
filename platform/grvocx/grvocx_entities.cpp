// The members that add entities to the current layer: lines, text, block inserts with their
// attributes, the same gathered in a batch and added at once, and polygons closed from lines or
// grown vertex by vertex.
#include "grvocx/grvocx.h"

#include "grvocx/grvocx_private.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace grvocx
{

namespace
{

// Ids longer than this after trimming are rejected; an id of exactly 20 characters is accepted.
constexpr size_t kMaxIdLength = 20;

// The id an entity is added under: trimmed; an empty one is numbered by the layer.
std::string entityId(std::string_view id)
{
    // An empty id is returned as it is; the caller numbers it from the layer.
    std::string key = trim(id);
    if (key.size() > kMaxIdLength)
        throw GrvocxError("entity id \"" + key + "\" is longer than 20 characters");
    return key;
}

const BlockDef& definedBlock(const Grvocx& engine, const std::string& block)
{
    // findBlock trims and upper-cases the name, so "door " and "DOOR" find the same definition.
    const BlockDef* def = engine.findBlock(block);
    if (!def)
        throw GrvocxError("block \"" + block + "\" is not defined (load the block library first)");
    return *def;
}

Record lineRecord(std::string id, double x1, double y1, double x2, double y2)
{
    Record r;
    r.id = std::move(id);
    r.kind = r.descr = kind::Line;
    r.vx1 = x1, r.vy1 = y1, r.vx2 = x2, r.vy2 = y2;
    return r;
}

Record textRecord(std::string id, double x, double y, const std::string& justification, double height,
                  double widthFactor, double angle, const std::string& text)
{
    Record r;
    r.id = std::move(id);
    r.kind = r.descr = kind::Text;
    // A text record packs its height into vx2, its width factor into vy2 and its angle into rad.
    r.vx1 = x, r.vy1 = y, r.vx2 = height, r.vy2 = widthFactor, r.rad = angle;
    r.set(Field::Just, justification);
    r.set(Field::Text, text);
    return r;
}

// Appends the INSERT record and one ATTRIB record per attribute definition of the block, all
// under id. All or nothing: an INSERT must never be left without its attributes. `asked` is the
// block's name as the caller wrote it.
void appendBlockRecords(std::vector<Record>& out, const std::string& id, const BlockDef& def,
                        const std::string& asked, double x, double y, double scaleX, double scaleY,
                        double angle, const std::string& text)
{
    Record ins;
    ins.id = id;
    ins.kind = ins.descr = kind::Insert;
    ins.block = def.name;
    ins.vx1 = x, ins.vy1 = y, ins.vx2 = scaleX, ins.vy2 = scaleY, ins.rad = angle;
    ins.set(Field::Text, text);
    // The first index is kept so a failure below can cut out back to where it was.
    const size_t first = out.size();
    out.push_back(std::move(ins));
    const double c = std::cos(angle * kDegree), s = std::sin(angle * kDegree);
    for (const auto& d : def.records) {
        if (!d.is(kind::Attdef))
            continue;
        Record a;
        a.id = id;
        a.kind = kind::Attrib;
        a.descr = d.descr;
        a.text = d.text;
        a.block = def.name;
        a.layer = d.layer;
        a.color = d.color;
        // Each attribute's offset from the block base is scaled, rotated by the insert angle, then
        // moved to the insertion point. For example, base 0,0, attdef at 1,0, scale 2, angle 90
        // and insertion at 10,10 give dx 2 and dy 0, placing it at 10,12.
        const double dx = (d.vx1 - def.base.x) * scaleX, dy = (d.vy1 - def.base.y) * scaleY;
        a.vx1 = x + dx * c - dy * s;
        a.vy1 = y + dx * s + dy * c;
        // The text height takes |scaleY|, so a mirrored insert still gets a positive height.
        a.vx2 = d.vx2 * std::abs(scaleY);
        a.vy2 = d.vy2;
        a.rad = d.rad + angle;
        out.push_back(std::move(a));
    }
    // Non-finite values, such as those from an infinite scale, are found only after building.
    // Truncating to first leaves out as it was before the call.
    for (size_t i = first; i < out.size(); ++i)
        for (double v : {out[i].vx1, out[i].vy1, out[i].vx2, out[i].vy2, out[i].rad})
            if (!std::isfinite(v)) {
                out.resize(first);
                throw GrvocxError("block \"" + asked + "\": insertion point, scale and angle must be finite");
            }
}

} // namespace

size_t Grvocx::add(Record r)
{
    // Only the record is appended here; observers are not notified. Callers notify once the whole
    // entity is in.
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    r.id = entityId(r.id);
    if (r.id.empty())
        r.id = layer.newId();
    const size_t n = layer.append(std::move(r));
    layer.goTo(n);
    layer.noteAdded(n);
    lastAdded_ = current_;
    return n;
}

void Grvocx::AddLine(const std::string& id, double x1, double y1, double x2, double y2)
{
    add(lineRecord(id, x1, y1, x2, y2));
    notifyRecords();
}

void Grvocx::AddText(const std::string& id, double x, double y, const std::string& justification,
                     double height, double widthFactor, double angle, const std::string& text)
{
    add(textRecord(id, x, y, justification, height, widthFactor, angle, text));
    notifyRecords();
}

void Grvocx::InsertBlock(const std::string& id, const std::string& block, double x, double y, double scaleX,
                         double scaleY, double angle, const std::string& text)
{
    // The block is looked up first, so an unknown block throws with nothing added to the layer.
    const BlockDef& def = definedBlock(*this, block);
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    std::vector<Record> group;
    // An empty id is numbered here rather than in add, because the INSERT and all its attributes
    // must share it.
    appendBlockRecords(group, trim(id).empty() ? layer.newId() : trim(id), def, block, x, y, scaleX, scaleY,
                       angle, text);
    // The INSERT goes through add, which sets the cursor, noteAdded and lastAdded_. The attributes
    // are appended straight after it.
    const size_t n = add(std::move(group.front()));
    for (size_t i = 1; i < group.size(); ++i)
        layer.append(std::move(group[i]));
    layer.goTo(n);
    notifyRecords();
}

void Grvocx::AddRecords(RecordBatch&& batch)
{
    if (batch.starts_.empty())
        return;
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    // The batch is emptied at once, so it is left empty even if a later step throws.
    std::vector<Record> records = std::exchange(batch.records_, {});
    const std::vector<size_t> starts = std::exchange(batch.starts_, {});
    // Numbered in one pass, in the entities' order: an id given to an entity counts before the
    // next entity is numbered, as it does when the entities come one by one.
    for (size_t k = 0; k < starts.size(); ++k) {
        // Entity k runs from its start to the next entity's start, or to the end of the records.
        const size_t first = starts[k], end = k + 1 < starts.size() ? starts[k + 1] : records.size();
        // All records of an entity got the same id in the batch, so only the first one is checked.
        if (!records[first].id.empty()) {
            layer.noteId(records[first].id);
            continue;
        }
        const std::string id = layer.newId();
        for (size_t i = first; i < end; ++i)
            records[i].id = id;
    }
    // This is the row where the last entity's first record lands. For example, with 100 rows and
    // starts {0, 1, 3}, it is 103.
    const size_t last = layer.rows().size() + starts.back();
    layer.appendAll(std::move(records));
    layer.goTo(last);
    layer.noteAdded(last);
    lastAdded_ = current_;
    notifyRecords();
}

size_t RecordBatch::startEntity(size_t first)
{
    // The returned number indexes starts_ and is what entity() takes.
    starts_.push_back(first);
    return starts_.size() - 1;
}

size_t RecordBatch::AddLine(const std::string& id, double x1, double y1, double x2, double y2)
{
    // The coordinates are checked here, so a bad record fails the call that adds it rather than
    // AddRecords.
    Record r = lineRecord(entityId(id), x1, y1, x2, y2);
    DrawingLayer::checkCoordinates(r);
    records_.push_back(std::move(r));
    return startEntity(records_.size() - 1);
}

size_t RecordBatch::AddText(const std::string& id, double x, double y, const std::string& justification,
                            double height, double widthFactor, double angle, const std::string& text)
{
    Record r = textRecord(entityId(id), x, y, justification, height, widthFactor, angle, text);
    DrawingLayer::checkCoordinates(r);
    records_.push_back(std::move(r));
    return startEntity(records_.size() - 1);
}

size_t RecordBatch::InsertBlock(const std::string& id, const std::string& block, double x, double y,
                                double scaleX, double scaleY, double angle, const std::string& text)
{
    const BlockDef& def = definedBlock(*engine_, block);
    const size_t first = records_.size();
    // appendBlockRecords is all or nothing, and startEntity runs only after it, so a failure
    // leaves the batch unchanged. An empty id is numbered later by AddRecords.
    appendBlockRecords(records_, entityId(id), def, block, x, y, scaleX, scaleY, angle, text);
    return startEntity(first);
}

std::span<Record> RecordBatch::entity(size_t n)
{
    // at throws std::out_of_range for an entity number the batch does not have.
    const size_t first = starts_.at(n), end = n + 1 < starts_.size() ? starts_[n + 1] : records_.size();
    return std::span<Record>(records_).subspan(first, end - first);
}

void Grvocx::ClosePolygon(std::string& id)
{
    DrawingLayer& layer = current();
    const std::string key = trim(id);
    std::vector<size_t> lines;
    EntityGeometry chain;
    // Only LINE rows of section "E" under the trimmed id take part; their copies are chained into
    // one ring.
    for (size_t n : layer.recordsOf("E", key))
        if (layer.row(n).is(kind::Line)) {
            lines.push_back(n);
            chain.records.push_back(layer.row(n));
        }
    if (lines.empty())
        throw GrvocxError("no lines with id \"" + key + "\" to close into a polygon");
    const std::vector<Point> ring = chainToRing(chain.polyline());
    // The check comes before the lines are removed, so a failure leaves the layer as it was.
    if (ring.size() < 3)
        throw GrvocxError("the lines of id \"" + key + "\" give fewer than three vertices");
    // The polygon takes the named layer of the first line found.
    const std::string namedLayer = chain.records.front().layer.str();
    layer.removeRecords(lines);
    Polygon poly;
    poly.contours.push_back({ring, ContourKind::Outer});
    EntityGeometry g = EntityGeometry::fromPolygon(poly);
    for (auto& r : g.records)
        r.layer = namedLayer;
    // Passing nullptr keeps the layer just set on each record instead of writeLayerName_.
    writeEntity(key, g, nullptr);
    // The caller's id is written back trimmed.
    id = key;
}

void Grvocx::CloseChain(const std::string& id)
{
    std::string copy = id;
    ClosePolygon(copy);
}

void Grvocx::AddPolygonVertex(const std::string& id, int mode, double x, double y)
{
    DrawingLayer& layer = current();
    const std::string key = trim(id);
    std::optional<size_t> head;
    for (size_t n : layer.recordsOf("E", key))
        if (layer.row(n).is(kind::Polygon)) {
            head = n;
            break;
        }
    if (!head)
        throw GrvocxError("no polygon with id \"" + key + "\" on drawing layer " + std::to_string(current_));
    if (mode == 1) {
        Record v;
        v.section = "P";
        v.id = key;
        v.kind = v.descr = kind::Vertex;
        v.vx1 = x, v.vy1 = y;
        // The vertex goes on the last contour of the id, or on contour 1 when there is none yet.
        v.vx2 = std::max(1, layer.lastContour(key));
        v.vy2 = static_cast<int>(ContourKind::Outer);
        v.layer = layer.row(*head).layer;
        layer.append(std::move(v));
    } else if (mode == 2) {
        // Mode 2 stores the polygon's area, formatted as text, in the head record's Vy2 field.
        layer.setField(*head, Field::Vy2, formatNumber(polygonArea(layer.polygonOf(key))));
    } else {
        throw GrvocxError("AddPolygonVertex mode " + std::to_string(mode) +
                          " is not known (1 add, 2 measure)");
    }
    // In both modes the cursor ends on the polygon's head record.
    layer.goTo(*head);
    notifyRecords();
}

} // namespace grvocx
