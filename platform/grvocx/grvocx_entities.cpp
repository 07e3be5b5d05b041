// The members that add entities to the current layer: lines, text, block inserts with their
// attributes, and polygons closed from lines or grown vertex by vertex.
#include "grvocx/grvocx.h"

#include "grvocx/grvocx_private.h"

#include <algorithm>
#include <cmath>

namespace grvocx
{

size_t Grvocx::add(Record r)
{
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    r.id = trim(r.id);
    if (r.id.empty())
        r.id = layer.newId();
    if (r.id.size() > 20)
        throw GrvocxError("entity id \"" + r.id + "\" is longer than 20 characters");
    const size_t n = layer.append(std::move(r));
    layer.goTo(n);
    layer.noteAdded(n);
    lastAdded_ = current_;
    return n;
}

void Grvocx::AddLine(const std::string& id, double x1, double y1, double x2, double y2)
{
    Record r;
    r.id = id;
    r.kind = r.descr = kind::Line;
    r.vx1 = x1, r.vy1 = y1, r.vx2 = x2, r.vy2 = y2;
    add(std::move(r));
    notifyRecords();
}

void Grvocx::AddText(const std::string& id, double x, double y, const std::string& justification,
                     double height, double widthFactor, double angle, const std::string& text)
{
    Record r;
    r.id = id;
    r.kind = r.descr = kind::Text;
    r.vx1 = x, r.vy1 = y, r.vx2 = height, r.vy2 = widthFactor, r.rad = angle;
    r.set(Field::Just, justification);
    r.set(Field::Text, text);
    add(std::move(r));
    notifyRecords();
}

void Grvocx::InsertBlock(const std::string& id, const std::string& block, double x, double y, double scaleX,
                         double scaleY, double angle, const std::string& text)
{
    const BlockDef* def = findBlock(block);
    if (!def)
        throw GrvocxError("block \"" + block + "\" is not defined (load the block library first)");
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    Record ins;
    ins.id = trim(id).empty() ? layer.newId() : trim(id);
    ins.kind = ins.descr = kind::Insert;
    ins.block = def->name;
    ins.vx1 = x, ins.vy1 = y, ins.vx2 = scaleX, ins.vy2 = scaleY, ins.rad = angle;
    ins.set(Field::Text, text);
    std::vector<Record> group{ins};
    const double c = std::cos(angle * kDegree), s = std::sin(angle * kDegree);
    for (const auto& d : def->records) {
        if (!d.is(kind::Attdef))
            continue;
        Record a;
        a.id = ins.id;
        a.kind = kind::Attrib;
        a.descr = d.descr;
        a.text = d.text;
        a.block = def->name;
        a.layer = d.layer;
        a.color = d.color;
        const double dx = (d.vx1 - def->base.x) * scaleX, dy = (d.vy1 - def->base.y) * scaleY;
        a.vx1 = x + dx * c - dy * s;
        a.vy1 = y + dx * s + dy * c;
        a.vx2 = d.vx2 * std::abs(scaleY);
        a.vy2 = d.vy2;
        a.rad = d.rad + angle;
        group.push_back(std::move(a));
    }
    // All or nothing: an INSERT must never be left without its attributes.
    for (const auto& r : group)
        for (double v : {r.vx1, r.vy1, r.vx2, r.vy2, r.rad})
            if (!std::isfinite(v))
                throw GrvocxError("block \"" + block + "\": insertion point, scale and angle must be finite");
    const size_t n = add(std::move(group.front()));
    for (size_t i = 1; i < group.size(); ++i)
        layer.append(std::move(group[i]));
    layer.goTo(n);
    notifyRecords();
}

void Grvocx::ClosePolygon(std::string& id)
{
    DrawingLayer& layer = current();
    const std::string key = trim(id);
    std::vector<size_t> lines;
    EntityGeometry chain;
    for (size_t n : layer.recordsOf("E", key))
        if (layer.row(n).is(kind::Line)) {
            lines.push_back(n);
            chain.records.push_back(layer.row(n));
        }
    if (lines.empty())
        throw GrvocxError("no lines with id \"" + key + "\" to close into a polygon");
    const std::vector<Point> ring = chainToRing(chain.polyline());
    if (ring.size() < 3)
        throw GrvocxError("the lines of id \"" + key + "\" give fewer than three vertices");
    const std::string namedLayer = chain.records.front().layer;
    layer.removeRecords(lines);
    Polygon poly;
    poly.contours.push_back({ring, ContourKind::Outer});
    EntityGeometry g = EntityGeometry::fromPolygon(poly);
    for (auto& r : g.records)
        r.layer = namedLayer;
    writeEntity(key, g, nullptr);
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
        v.vx2 = std::max(1, layer.lastContour(key));
        v.vy2 = static_cast<int>(ContourKind::Outer);
        v.layer = layer.row(*head).layer;
        layer.append(std::move(v));
    } else if (mode == 2) {
        layer.setField(*head, Field::Vy2, formatNumber(polygonArea(layer.polygonOf(key))));
    } else {
        throw GrvocxError("AddPolygonVertex mode " + std::to_string(mode) +
                          " is not known (1 add, 2 measure)");
    }
    layer.goTo(*head);
    notifyRecords();
}

} // namespace grvocx
