#include "grvocx/dxf.h"

#include "grvocx/error.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace fs = std::filesystem;

namespace grvocx
{

namespace
{

constexpr double kDegree = std::numbers::pi / 180;

void group(std::string& out, int code, const std::string& value)
{
    out += std::to_string(code);
    out += '\n';
    out += value;
    out += '\n';
}

void group(std::string& out, int code, double value)
{
    group(out, code, formatNumber(value));
}

void point(std::string& out, int code, double x, double y)
{
    group(out, code, x);
    group(out, code + 10, y);
    group(out, code + 20, 0.0);
}

std::vector<double> solidCorners(const Record& r)
{
    std::vector<double> v;
    std::istringstream in(r.text);
    std::string word;
    while (in >> word)
        if (auto n = parseNumber(word))
            v.push_back(*n);
    v.resize(4, 0.0);
    return v;
}

// DXF text alignment codes from the engine's justification ("L", "LU", "CM", ...).
std::pair<int, int> alignment(const std::string& just)
{
    const std::string j = upper(just);
    int h = 0, v = 0;
    if (!j.empty())
        h = j[0] == 'C' ? 1 : j[0] == 'R' ? 2 : 0;
    if (j.size() > 1)
        v = j[1] == 'U' || j[1] == 'T' ? 3 : j[1] == 'M' ? 2 : j[1] == 'D' ? 1 : 0;
    return {h, v};
}

} // namespace

Box recordExtents(const Record& r)
{
    Box b;
    if (r.is(kind::Line)) {
        b.add({r.vx1, r.vy1});
        b.add({r.vx2, r.vy2});
    } else if (r.is(kind::Circle) || r.is(kind::Arc)) {
        const double rad = std::abs(r.rad);
        b.add({r.vx1 - rad, r.vy1 - rad});
        b.add({r.vx1 + rad, r.vy1 + rad});
    } else if (r.is(kind::Text) || r.is(kind::Attrib) || r.is(kind::Attdef)) {
        // No font metrics in the model: a character is taken as wide as the height times the
        // width factor, which is enough to pick a text and to size the drawing.
        const double h = std::abs(r.vx2 == 0 ? 1 : r.vx2);
        const double w = h * std::abs(r.is(kind::Text) && r.vy2 != 0 ? r.vy2 : 1) * r.text.size();
        const double c = std::cos(r.rad * kDegree), s = std::sin(r.rad * kDegree);
        for (auto [dx, dy] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}})
            b.add({r.vx1 + dx * c - dy * s, r.vy1 + dx * s + dy * c});
    } else if (r.is(kind::Solid)) {
        const auto c = solidCorners(r);
        b.add({r.vx1, r.vy1});
        b.add({r.vx2, r.vy2});
        b.add({c[0], c[1]});
        b.add({c[2], c[3]});
    } else if (r.is(kind::Point) || r.is(kind::Vertex) || r.is(kind::Insert)) {
        b.add({r.vx1, r.vy1});
    }
    return b;
}

Box insertExtents(const Record& insert, const Box& blockBox, Point base)
{
    Box b;
    if (blockBox.empty()) {
        b.add({insert.vx1, insert.vy1});
        return b;
    }
    const double c = std::cos(insert.rad * kDegree), s = std::sin(insert.rad * kDegree);
    for (Point p : {Point{blockBox.minX, blockBox.minY}, Point{blockBox.maxX, blockBox.minY},
                    Point{blockBox.minX, blockBox.maxY}, Point{blockBox.maxX, blockBox.maxY}}) {
        const double x = (p.x - base.x) * insert.vx2, y = (p.y - base.y) * insert.vy2;
        b.add({insert.vx1 + x * c - y * s, insert.vy1 + x * s + y * c});
    }
    return b;
}

std::string DxfWriter::layerName(const std::string& name)
{
    std::string n = trim(name);
    for (auto& ch : n)
        if (std::string_view("<>/\\\":;?*|=`,").find(ch) != std::string_view::npos || ch < ' ')
            ch = '_';
    return n.empty() ? "0" : n;
}

void DxfWriter::addLayer(const std::string& name, int color)
{
    const std::string n = layerName(name);
    for (const auto& l : layers_)
        if (equalsNoCase(l.name, n))
            return;
    layers_.push_back({n, color < 1 || color > 255 ? 7 : color});
}

void DxfWriter::entity(std::string& out, const Record& r, const std::string& layer) const
{
    auto head = [&](const char* type) {
        group(out, 0, type);
        group(out, 8, layerName(layer));
        if (r.color >= 0 && r.color <= 256 && r.color != kColorByLayer)
            group(out, 62, std::to_string(r.color));
    };
    if (r.is(kind::Line)) {
        head("LINE");
        point(out, 10, r.vx1, r.vy1);
        point(out, 11, r.vx2, r.vy2);
    } else if (r.is(kind::Circle)) {
        head("CIRCLE");
        point(out, 10, r.vx1, r.vy1);
        group(out, 40, std::abs(r.rad));
    } else if (r.is(kind::Arc)) {
        head("ARC");
        point(out, 10, r.vx1, r.vy1);
        group(out, 40, std::abs(r.rad));
        group(out, 50, r.vx2);
        group(out, 51, r.vy2);
    } else if (r.is(kind::Point)) {
        head("POINT");
        point(out, 10, r.vx1, r.vy1);
    } else if (r.is(kind::Solid)) {
        head("SOLID");
        const auto c = solidCorners(r);
        point(out, 10, r.vx1, r.vy1);
        point(out, 11, r.vx2, r.vy2);
        point(out, 12, c[0], c[1]);
        point(out, 13, c[2], c[3]);
    } else if (r.is(kind::Text) || r.is(kind::Attrib) || r.is(kind::Attdef)) {
        head(r.is(kind::Text) ? "TEXT" : r.is(kind::Attrib) ? "ATTRIB" : "ATTDEF");
        point(out, 10, r.vx1, r.vy1);
        group(out, 40, r.vx2 > 0 ? r.vx2 : 1.0);
        group(out, 1, r.text);
        if (r.rad != 0)
            group(out, 50, r.rad);
        if (r.is(kind::Text)) {
            if (r.vy2 > 0 && r.vy2 != 1)
                group(out, 41, r.vy2);
            const auto [h, v] = alignment(r.just);
            if (h != 0 || v != 0) {
                group(out, 72, std::to_string(h));
                point(out, 11, r.vx1, r.vy1);
                group(out, 73, std::to_string(v));
            }
        } else {
            if (r.is(kind::Attdef))
                group(out, 3, trim(r.descr));
            group(out, 2, layerName(trim(r.descr)));
            group(out, 70, "0");
        }
    } else if (r.is(kind::Insert)) {
        head("INSERT");
        if (attributesFollow_)
            group(out, 66, "1");
        group(out, 2, r.block);
        point(out, 10, r.vx1, r.vy1);
        group(out, 41, r.vx2 == 0 ? 1.0 : r.vx2);
        group(out, 42, r.vy2 == 0 ? 1.0 : r.vy2);
        group(out, 50, r.rad);
    }
}

void DxfWriter::addBlock(const BlockDef& block)
{
    bool hasAttributes = false;
    for (const auto& r : block.records)
        hasAttributes = hasAttributes || r.is(kind::Attdef);
    group(blocks_, 0, "BLOCK");
    group(blocks_, 8, "0");
    group(blocks_, 2, block.name);
    group(blocks_, 70, hasAttributes ? "2" : "0");
    point(blocks_, 10, block.base.x, block.base.y);
    group(blocks_, 3, block.name);
    for (const auto& r : block.records) {
        if (r.is(kind::Block))
            continue;
        entity(blocks_, r, r.layer);
    }
    group(blocks_, 0, "ENDBLK");
    group(blocks_, 8, "0");
}

void DxfWriter::addRecord(const Record& r, const std::string& layer)
{
    addLayer(layer, 7);
    entity(entities_, r, layer);
    extents_.merge(recordExtents(r));
}

void DxfWriter::addInsert(const Record& insert, const std::vector<const Record*>& attributes,
                          const std::string& layer, const Box& extents)
{
    addLayer(layer, 7);
    attributesFollow_ = !attributes.empty();
    entity(entities_, insert, layer);
    attributesFollow_ = false;
    extents_.merge(extents);
    if (attributes.empty())
        return;
    for (const Record* a : attributes)
        entity(entities_, *a, layer);
    group(entities_, 0, "SEQEND");
    group(entities_, 8, layerName(layer));
}

void DxfWriter::addPolygon(const Polygon& polygon, const std::string& layer, int color)
{
    addLayer(layer, 7);
    for (const auto& c : polygon.contours) {
        group(entities_, 0, "POLYLINE");
        group(entities_, 8, layerName(layer));
        if (color >= 0 && color < kColorByLayer)
            group(entities_, 62, std::to_string(color));
        group(entities_, 66, "1");
        point(entities_, 10, 0, 0);
        group(entities_, 70, "1");
        for (auto p : c.points) {
            group(entities_, 0, "VERTEX");
            group(entities_, 8, layerName(layer));
            point(entities_, 10, p.x, p.y);
            extents_.add(p);
        }
        group(entities_, 0, "SEQEND");
        group(entities_, 8, layerName(layer));
    }
}

std::string DxfWriter::finish() const
{
    std::string out;
    out.reserve(entities_.size() + blocks_.size() + 4096);
    group(out, 0, "SECTION");
    group(out, 2, "HEADER");
    group(out, 9, "$ACADVER");
    group(out, 1, "AC1009");
    const Box e = extents_.empty() ? Box{0, 0, 0, 0} : extents_;
    group(out, 9, "$EXTMIN");
    point(out, 10, e.minX, e.minY);
    group(out, 9, "$EXTMAX");
    point(out, 10, e.maxX, e.maxY);
    group(out, 0, "ENDSEC");

    group(out, 0, "SECTION");
    group(out, 2, "TABLES");
    group(out, 0, "TABLE");
    group(out, 2, "LTYPE");
    group(out, 70, "1");
    group(out, 0, "LTYPE");
    group(out, 2, "CONTINUOUS");
    group(out, 70, "0");
    group(out, 3, "Solid line");
    group(out, 72, "65");
    group(out, 73, "0");
    group(out, 40, 0.0);
    group(out, 0, "ENDTAB");
    std::vector<DxfLayer> layers = layers_;
    if (std::none_of(layers.begin(), layers.end(), [](const DxfLayer& l) { return l.name == "0"; }))
        layers.insert(layers.begin(), {"0", 7});
    group(out, 0, "TABLE");
    group(out, 2, "LAYER");
    group(out, 70, std::to_string(layers.size()));
    for (const auto& l : layers) {
        group(out, 0, "LAYER");
        group(out, 2, l.name);
        group(out, 70, "0");
        group(out, 62, std::to_string(l.color));
        group(out, 6, "CONTINUOUS");
    }
    group(out, 0, "ENDTAB");
    group(out, 0, "TABLE");
    group(out, 2, "STYLE");
    group(out, 70, "1");
    group(out, 0, "STYLE");
    group(out, 2, "STANDARD");
    group(out, 70, "0");
    group(out, 40, 0.0);
    group(out, 41, 1.0);
    group(out, 50, 0.0);
    group(out, 71, "0");
    group(out, 42, 0.2);
    group(out, 3, "txt");
    group(out, 4, "");
    group(out, 0, "ENDTAB");
    group(out, 0, "ENDSEC");

    group(out, 0, "SECTION");
    group(out, 2, "BLOCKS");
    out += blocks_;
    group(out, 0, "ENDSEC");
    group(out, 0, "SECTION");
    group(out, 2, "ENTITIES");
    out += entities_;
    group(out, 0, "ENDSEC");
    group(out, 0, "EOF");
    return out;
}

void DxfWriter::save(const fs::path& path) const
{
    const std::string text = finish();
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            throw GrvocxError("cannot write DXF file " + path.string());
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw GrvocxError("cannot write DXF file " + path.string() + ": " + ec.message());
    }
}

} // namespace grvocx
