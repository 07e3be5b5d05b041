/*
 * Writes a drawing as DXF text, each group being a code line and a value line, in two passes over
 * the same records. While writing() is false, addRecord, addInsert and addPolyline only register
 * layers through addLayer and merge extents_. header() turns those layers and extents into the
 * HEADER and TABLES sections, so all of them must be known before open. open writes the header,
 * the BLOCKS gathered in blocks_ by addBlock, and the start of ENTITIES, so addBlock calls belong
 * before it. Later adds format entities into entities_, which reaches the file in pieces, and
 * close writes the rest and commits the file.
 */
#include "grvocx/dxf.h"

#include "grvocx/error.h"

#include "grvocx/file_io.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <sstream>

namespace fs = std::filesystem;

namespace grvocx
{

namespace
{

constexpr double kDegree = std::numbers::pi / 180;

// Writes "code\n" at `at`; returns the place after it. Most codes have one or two digits.
char* code(char* at, int c)
{
    // Codes 0 to 99 are written digit by digit without to_chars; for example, 62 gives '6', '2',
    // '\n'.
    if (c >= 0 && c < 10) {
        *at++ = static_cast<char>('0' + c);
    } else if (c >= 10 && c < 100) {
        *at++ = static_cast<char>('0' + c / 10);
        *at++ = static_cast<char>('0' + c % 10);
    } else {
        at = std::to_chars(at, at + 8, c).ptr;
    }
    *at++ = '\n';
    return at;
}

// The 10 spare characters cover a code of up to eight digits and the two newlines around the
// value.
void group(TextBuffer& out, int c, std::string_view value)
{
    char* at = code(out.room(value.size() + 10), c);
    std::memcpy(at, value.data(), value.size());
    at += value.size();
    *at++ = '\n';
    out.commit(at);
}

// Numbers in their shortest exact form; whole numbers (most coordinates of a plan) take the
// integer path.
char* number(char* at, double value)
{
    if (value == 0) {
        *at++ = '0'; // also for -0
        return at;
    }
    // Below 1e15 the cast to long long cannot overflow, and a whole value prints without a decimal
    // point: 250.0 gives "250". A value such as 2.5 fails the comparison and takes the shortest
    // round-trip form of to_chars for double.
    if (std::abs(value) < 1e15 && value == static_cast<double>(static_cast<long long>(value)))
        return std::to_chars(at, at + 32, static_cast<long long>(value)).ptr;
    return std::to_chars(at, at + 32, value).ptr;
}

// The 48 characters hold a code, its newline, a number of up to 32 characters and the closing
// newline.
void group(TextBuffer& out, int c, double value)
{
    char* at = number(code(out.room(48), c), value);
    *at++ = '\n';
    out.commit(at);
}

void groupInt(TextBuffer& out, int c, long long value)
{
    char* at = code(out.room(40), c);
    at = std::to_chars(at, at + 24, value).ptr;
    *at++ = '\n';
    out.commit(at);
}

// Writes x, y and z under codes c, c+10 and c+20, with z always 0; for example, c = 11 gives
// groups 11, 21 and 31.
void point(TextBuffer& out, int c, double x, double y)
{
    char* at = number(code(out.room(3 * 48), c), x);
    *at++ = '\n';
    at = number(code(at, c + 10), y);
    *at++ = '\n';
    at = code(at, c + 20);
    *at++ = '0';
    *at++ = '\n';
    out.commit(at);
}

// Takes the third and fourth corners of a solid from the record's text as whitespace-separated
// words. Words for which parseNumber gives no value are skipped, and resize pads with zeros or
// drops extras so that exactly four values result; for example, the text "5 7" gives 5, 7, 0, 0.
std::vector<double> solidCorners(const Record& r)
{
    std::vector<double> v;
    std::istringstream in(r.text.str());
    std::string word;
    while (in >> word)
        if (auto n = parseNumber(word))
            v.push_back(*n);
    v.resize(4, 0.0);
    return v;
}

// Cosine and sine of a rotation in degrees; most records are not rotated.
std::pair<double, double> turn(double degrees)
{
    // An exact zero skips the trigonometry, so an unrotated box keeps exact coordinates.
    if (degrees == 0)
        return {1.0, 0.0};
    return {std::cos(degrees * kDegree), std::sin(degrees * kDegree)};
}

// DXF text alignment codes from the engine's justification ("L", "LU", "CM", ...).
std::pair<int, int> alignment(std::string_view just)
{
    // The first letter picks the horizontal code 72 (C gives 1, R gives 2, anything else 0). The
    // second letter picks the vertical code 73 (U or T gives 3, M gives 2, D gives 1, otherwise
    // 0). For example, "CM" gives (1, 2) and "R" gives (2, 0).
    const std::string j = upper(just);
    int h = 0, v = 0;
    if (!j.empty())
        h = j[0] == 'C' ? 1 : j[0] == 'R' ? 2 : 0;
    if (j.size() > 1)
        v = j[1] == 'U' || j[1] == 'T' ? 3 : j[1] == 'M' ? 2 : j[1] == 'D' ? 1 : 0;
    return {h, v};
}

// How far a text's letters reach below its baseline and above it, in text heights (the height
// being that of its capitals): descenders, and accents over capitals.
constexpr double kDescent = 0.4, kAscent = 1.3;

// A text's box: its letters `perLetter` text heights wide (times its width factor) from its
// point as it is justified (left, centred, right; its baseline, middle or top on the point),
// reaching `below` under the baseline and `above` over it, a margin of `side` heights at each
// end, turned with the text.
struct TextSpan {
    double perLetter, below, above, side;
};
// The height h is the absolute value of vx2, with 0 taken as 1. Example: height 2, width factor 1,
// perLetter 1, three letters and "C" justification give w = 6, left = -3 and right = 3. With
// descent 0.4 and ascent 1.3, below is -0.8 and above is 2.6. The four corners are then turned by
// rad degrees about (vx1, vy1).
Box textBox(const Record& r, double widthFactor, const TextSpan& span)
{
    Box b;
    const double h = std::abs(r.vx2 == 0 ? 1 : r.vx2);
    const double w = h * widthFactor * span.perLetter * r.text.size();
    const auto [hj, vj] = alignment(r.just);
    const double left = (hj == 1 ? -w / 2 : hj == 2 ? -w : 0) - span.side * h;
    const double right = left + w + 2 * span.side * h;
    // Top justification puts the point h above the baseline, and middle justification h/2 above
    // it.
    const double baseline = vj == 3 ? -h : vj == 2 ? -h / 2 : 0;
    const double below = baseline - span.below * h, above = baseline + span.above * h;
    const auto [c, s] = turn(r.rad);
    for (auto [dx, dy] : {std::pair{left, below}, {right, below}, {left, above}, {right, above}})
        b.add({r.vx1 + dx * c - dy * s, r.vy1 + dx * s + dy * c});
    return b;
}

bool isText(const Record& r)
{
    return isKind(r, kind::Text) || isKind(r, kind::Attrib) || isKind(r, kind::Attdef);
}

} // namespace

// Arcs are boxed as their full circle. An insert counts only its insertion point here;
// insertExtents covers its block. Kinds that no branch matches give an empty box.
Box recordExtents(const Record& r)
{
    Box b;
    if (isKind(r, kind::Line)) {
        b.add({r.vx1, r.vy1});
        b.add({r.vx2, r.vy2});
    } else if (isKind(r, kind::Circle) || isKind(r, kind::Arc)) {
        const double rad = std::abs(r.rad);
        b.add({r.vx1 - rad, r.vy1 - rad});
        b.add({r.vx1 + rad, r.vy1 + rad});
    } else if (isText(r)) {
        // No font metrics in the model: a character is taken as wide as the height times the
        // width factor, which is enough to pick a text and to size the drawing. Its letters
        // reach below the baseline and above the height.
        const double widthFactor = std::abs(isKind(r, kind::Text) && r.vy2 != 0 ? r.vy2 : 1);
        return textBox(r, widthFactor, {1, kDescent, kAscent, 0});
    } else if (isKind(r, kind::Solid)) {
        const auto c = solidCorners(r);
        b.add({r.vx1, r.vy1});
        b.add({r.vx2, r.vy2});
        b.add({c[0], c[1]});
        b.add({c[2], c[3]});
    } else if (isKind(r, kind::Point) || isKind(r, kind::Vertex) || isKind(r, kind::Insert)) {
        b.add({r.vx1, r.vy1});
    }
    return b;
}

Box inkExtents(const Record& r)
{
    if (!isText(r))
        return recordExtents(r);
    // A painter draws a text at its width factor when it is above 0 and at 1 otherwise; its
    // widest letters are not half as wide again as its height, its deepest descenders and
    // highest accents within half a height under and over its capitals, and a letter may lean a
    // tenth of a height past either end.
    const double given = isKind(r, kind::Text) && r.vy2 != 0 ? r.vy2 : 1;
    // Traces: a given factor of 0.8 stays 0.8; -0.5 becomes max(0.5, 1) = 1; -2 becomes 2. A zero
    // vy2 was already replaced by 1.
    const double widthFactor = std::max(std::abs(given), given > 0 ? 0.0 : 1.0);
    return textBox(r, widthFactor, {1.5, 0.5, 1.5, 0.1});
}

// Each corner of the block box is taken relative to the block base, scaled by the insert's vx2 and
// vy2, turned by rad and moved to (vx1, vy1). Example: box (0,0)-(2,1), base (0,0), scale 2, no
// rotation and insertion at (10,10) give (10,10)-(14,12). An empty block box yields just the
// insertion point.
Box insertExtents(const Record& insert, const Box& blockBox, Point base)
{
    Box b;
    if (blockBox.empty()) {
        b.add({insert.vx1, insert.vy1});
        return b;
    }
    const auto [c, s] = turn(insert.rad);
    for (Point p : {Point{blockBox.minX, blockBox.minY}, Point{blockBox.maxX, blockBox.minY},
                    Point{blockBox.minX, blockBox.maxY}, Point{blockBox.maxX, blockBox.maxY}}) {
        const double x = (p.x - base.x) * insert.vx2, y = (p.y - base.y) * insert.vy2;
        b.add({insert.vx1 + x * c - y * s, insert.vy1 + x * s + y * c});
    }
    return b;
}

// Each listed character and each character below space becomes '_'. Where char is signed, bytes
// above 127 are negative and are replaced as well. For example, "A/B:1" becomes "A_B_1", and a
// name empty after trim becomes layer "0".
std::string DxfWriter::layerName(const std::string& name)
{
    std::string n = trim(name);
    for (auto& ch : n)
        if (std::string_view("<>/\\\":;?*|=`,").find(ch) != std::string_view::npos || ch < ' ')
            ch = '_';
    return n.empty() ? "0" : n;
}

DxfWriter::DxfWriter() = default;
DxfWriter::~DxfWriter() = default; // a file never closed: its temporary file is removed

// Engine layers that map to the same DXF name give one table entry, and the first colour seen
// wins; colours outside 1 to 255 become 7.
void DxfWriter::addLayer(const std::string& name, int color)
{
    // The records of a layer mostly come in runs on one DXF layer.
    if (!lastAdded_.empty() && sameText(name, lastAdded_))
        return;
    lastAdded_ = name;
    // A name already in added_ was handled by an earlier call, so there is nothing more to do.
    if (!added_.insert(name).second)
        return;
    const std::string& n = dxfLayer(name);
    for (const auto& l : layers_)
        if (equalsNoCase(l.name, n))
            return;
    layers_.push_back({n, color < 1 || color > 255 ? 7 : color});
}

// Each engine name goes through layerName once and is kept in dxfLayers_. last_ points at the
// entry last found, so a run of records on one layer skips the lookup. The returned reference
// points into dxfLayers_.
const std::string& DxfWriter::dxfLayer(std::string_view layer) const
{
    if (last_ && sameText(layer, last_->first))
        return last_->second;
    auto it = dxfLayers_.find(std::string(layer));
    if (it == dxfLayers_.end())
        it = dxfLayers_.emplace(std::string(layer), layerName(std::string(layer))).first;
    last_ = &*it;
    return it->second;
}

// Gathers, from index first, undeleted line records marked with kPolylineDescr that share id,
// section, layer and colour and each start where the previous one ended. Returns nullopt when the
// record at first is no such segment; run.end is the index just after the run. Example: segments
// A→B, B→C, C→A give points A, B, C, A, and then the closing test applies.
std::optional<PolylineRun> polylineAt(const std::vector<Record>& records, size_t first)
{
    auto segment = [](const Record& r) {
        return !r.deleted && isKind(r, kind::Line) && sameText(r.descr, kPolylineDescr);
    };
    if (first >= records.size() || !segment(records[first]))
        return std::nullopt;
    const Record& head = records[first];
    PolylineRun run;
    run.points = {{head.vx1, head.vy1}, {head.vx2, head.vy2}};
    size_t i = first + 1;
    for (; i < records.size(); ++i) {
        const Record& r = records[i];
        if (!segment(r) || !sameText(r.id, head.id) || !sameText(r.section, head.section) ||
            !sameText(r.layer, head.layer) || r.color != head.color ||
            !(Point{r.vx1, r.vy1} == run.points.back()))
            break;
        run.points.push_back({r.vx2, r.vy2});
    }
    run.end = i;
    // A closed polyline came in with a segment back to its first vertex.
    if (run.points.size() > 3 && run.points.back() == run.points.front()) {
        run.points.pop_back();
        run.closed = true;
    }
    return run;
}

// Kinds that no branch matches write nothing. head writes the entity type, the layer and, for
// colours 0 to 256 other than kColorByLayer, group 62.
void DxfWriter::entity(TextBuffer& out, const Record& r, std::string_view layer) const
{
    auto head = [&](const char* type) {
        group(out, 0, type);
        group(out, 8, dxfLayer(layer));
        if (r.color >= 0 && r.color <= 256 && r.color != kColorByLayer)
            groupInt(out, 62, r.color);
    };
    if (isKind(r, kind::Line)) {
        head("LINE");
        point(out, 10, r.vx1, r.vy1);
        point(out, 11, r.vx2, r.vy2);
    } else if (isKind(r, kind::Circle)) {
        head("CIRCLE");
        point(out, 10, r.vx1, r.vy1);
        group(out, 40, std::abs(r.rad));
    } else if (isKind(r, kind::Arc)) {
        head("ARC");
        point(out, 10, r.vx1, r.vy1);
        group(out, 40, std::abs(r.rad));
        group(out, 50, r.vx2);
        group(out, 51, r.vy2);
    } else if (isKind(r, kind::Point)) {
        head("POINT");
        point(out, 10, r.vx1, r.vy1);
    } else if (isKind(r, kind::Solid)) {
        head("SOLID");
        const auto c = solidCorners(r);
        point(out, 10, r.vx1, r.vy1);
        point(out, 11, r.vx2, r.vy2);
        point(out, 12, c[0], c[1]);
        point(out, 13, c[2], c[3]);
    } else if (isKind(r, kind::Text) || isKind(r, kind::Attrib) || isKind(r, kind::Attdef)) {
        head(isKind(r, kind::Text) ? "TEXT" : isKind(r, kind::Attrib) ? "ATTRIB" : "ATTDEF");
        point(out, 10, r.vx1, r.vy1);
        // A height that is not positive is written as 1.
        group(out, 40, r.vx2 > 0 ? r.vx2 : 1.0);
        group(out, 1, r.text);
        if (r.rad != 0)
            group(out, 50, r.rad);
        if (isKind(r, kind::Text)) {
            if (r.vy2 > 0 && r.vy2 != 1)
                group(out, 41, r.vy2);
            const auto [h, v] = alignment(r.just);
            // The alignment point (group 11) is written only for non-default justification and
            // repeats the insertion point.
            if (h != 0 || v != 0) {
                groupInt(out, 72, h);
                point(out, 11, r.vx1, r.vy1);
                groupInt(out, 73, v);
            }
        } else {
            // Only ATTDEF gets the prompt (group 3). Both kinds take their tag from descr passed
            // through layerName, so the tag obeys the same character rules as layer names.
            if (isKind(r, kind::Attdef))
                group(out, 3, trim(r.descr));
            group(out, 2, layerName(trim(r.descr)));
            group(out, 70, "0");
        }
    } else if (isKind(r, kind::Insert)) {
        head("INSERT");
        // Group 66 announces the ATTRIB entities and SEQEND that addInsert writes after the
        // insert.
        if (attributesFollow_)
            group(out, 66, "1");
        group(out, 2, r.block);
        point(out, 10, r.vx1, r.vy1);
        // A zero scale is written as 1.
        group(out, 41, r.vx2 == 0 ? 1.0 : r.vx2);
        group(out, 42, r.vy2 == 0 ? 1.0 : r.vy2);
        group(out, 50, r.rad);
    }
}

// Block flag 70 is 2 when any record is an ATTDEF. Runs of polyline segments become one POLYLINE,
// and Block-kind records themselves are not written.
void DxfWriter::addBlock(const BlockDef& block)
{
    bool hasAttributes = false;
    for (const auto& r : block.records)
        hasAttributes = hasAttributes || isKind(r, kind::Attdef);
    group(blocks_, 0, "BLOCK");
    group(blocks_, 8, "0");
    group(blocks_, 2, block.name);
    group(blocks_, 70, hasAttributes ? "2" : "0");
    point(blocks_, 10, block.base.x, block.base.y);
    group(blocks_, 3, block.name);
    for (size_t i = 0; i < block.records.size();) {
        const Record& r = block.records[i];
        if (auto run = polylineAt(block.records, i)) {
            polyline(blocks_, run->points, run->closed, r.layer, r.color);
            // run->end is always past i, since a run holds at least the segment at i, so the loop
            // advances.
            i = run->end;
            continue;
        }
        if (!isKind(r, kind::Block))
            entity(blocks_, r, r.layer);
        ++i;
    }
    group(blocks_, 0, "ENDBLK");
    group(blocks_, 8, "0");
}

// On the first pass only the layer, with default colour 7, and the extents are recorded; the
// entity is written on the second pass.
void DxfWriter::addRecord(const Record& r, std::string_view layer)
{
    if (!writing()) {
        addLayer(std::string(layer), 7);
        extents_.merge(recordExtents(r));
        return;
    }
    entity(entities_, r, layer);
    entityWritten();
}

// The caller supplies the insert's box, for example from insertExtents, because the block's
// contents are not known here.
void DxfWriter::addInsert(const Record& insert, const std::vector<const Record*>& attributes,
                          std::string_view layer, const Box& extents)
{
    if (!writing()) {
        addLayer(std::string(layer), 7);
        extents_.merge(extents);
        return;
    }
    // attributesFollow_ is read by entity to emit group 66 and is cleared at once so that later
    // inserts without attributes lack it.
    attributesFollow_ = !attributes.empty();
    entity(entities_, insert, layer);
    attributesFollow_ = false;
    if (!attributes.empty()) {
        // Attributes are written on the insert's layer, not their own, and SEQEND closes their
        // sequence.
        for (const Record* a : attributes)
            entity(entities_, *a, layer);
        group(entities_, 0, "SEQEND");
        group(entities_, 8, dxfLayer(layer));
    }
    entityWritten();
}

// Written entities leave the buffer for the file once it holds about a megabyte.
void DxfWriter::entityWritten()
{
    // The threshold is 1 << 20 = 1,048,576 characters.
    if (entities_.size() >= (1u << 20)) {
        out_->write(entities_.view());
        entities_.clear();
    }
}

// Writes an old-style POLYLINE: group 66 says that vertices follow, the dummy point is 0,0,0, and
// flag 70 is 1 for closed. Each VERTEX repeats the layer, and SEQEND ends the list. Colour group
// 62 is written only for 0 up to below kColorByLayer.
void DxfWriter::polyline(TextBuffer& out, const std::vector<Point>& points, bool closed,
                         std::string_view layer, int color) const
{
    const std::string& name = dxfLayer(layer);
    group(out, 0, "POLYLINE");
    group(out, 8, name);
    if (color >= 0 && color < kColorByLayer)
        groupInt(out, 62, color);
    group(out, 66, "1");
    point(out, 10, 0, 0);
    group(out, 70, closed ? "1" : "0");
    for (auto p : points) {
        group(out, 0, "VERTEX");
        group(out, 8, name);
        point(out, 10, p.x, p.y);
    }
    group(out, 0, "SEQEND");
    group(out, 8, name);
}

// Each contour, outer ring or hole alike, becomes its own closed polyline.
void DxfWriter::addPolygon(const Polygon& polygon, std::string_view layer, int color)
{
    for (const auto& c : polygon.contours)
        addPolyline(c.points, true, layer, color);
}

// On the first pass every point widens the extents.
void DxfWriter::addPolyline(const std::vector<Point>& points, bool closed, std::string_view layer, int color)
{
    if (!writing()) {
        addLayer(std::string(layer), 7);
        for (auto p : points)
            extents_.add(p);
        return;
    }
    polyline(entities_, points, closed, layer, color);
    entityWritten();
}

TextBuffer DxfWriter::header() const
{
    TextBuffer out;
    out.reserve(4096);
    group(out, 0, "SECTION");
    group(out, 2, "HEADER");
    group(out, 9, "$ACADVER");
    group(out, 1, "AC1009");
    // With no extents recorded, both corners are written as 0,0.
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
    // A copy is made so that adding layer "0" for the table leaves layers_ unchanged. The 70 count
    // then includes it.
    std::vector<DxfLayer> layers = layers_;
    if (std::none_of(layers.begin(), layers.end(), [](const DxfLayer& l) { return l.name == "0"; }))
        layers.insert(layers.begin(), {"0", 7});
    group(out, 0, "TABLE");
    group(out, 2, "LAYER");
    groupInt(out, 70, layers.size());
    for (const auto& l : layers) {
        group(out, 0, "LAYER");
        group(out, 2, l.name);
        group(out, 70, "0");
        groupInt(out, 62, l.color);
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
    return out;
}

namespace
{
// Ends the BLOCKS section and starts ENTITIES.
constexpr std::string_view kBetweenSections = "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
constexpr std::string_view kEnd = "0\nENDSEC\n0\nEOF\n";
} // namespace

// Any entities buffered before open stay in entities_ and are written after this.
void DxfWriter::open(const fs::path& path)
{
    out_ = std::make_unique<ReplacingFileWriter>(path, "DXF file " + path.string());
    out_->write(header().view());
    out_->write(blocks_.view());
    out_->write(kBetweenSections);
}

// Must follow open, since out_ is dereferenced. commit puts the file in place, and reset ends the
// writing phase.
void DxfWriter::close()
{
    out_->write(entities_.view());
    entities_.clear();
    out_->write(kEnd);
    out_->commit();
    out_.reset();
}

} // namespace grvocx
