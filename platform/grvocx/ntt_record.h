// The engine's entity record (NttRecord) as a typed C++ record: the form in which the engine
// hands an entity to its add-on libraries (the split control reads and writes polygons in it,
// the transform library moves, turns and scales chains of it).
//
// The engine kept each entity as a chain of packed records; the header fields, the entity type
// and the geometry by type are kept here with their meaning, while the packed offsets stay a
// matter of the engine's files. Pointers into the record (next, vertex array, contour table)
// become owned members, so a record and everything hanging off it is freed by destroying it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace grvocx
{

enum NttType : int32_t {
    kNttPoint = 1,
    kNttLine = 2,
    kNttCircle = 3,
    kNttArc = 4,
    kNttPolyline = 5,
    kNttPolygon = 6,
    kNttText = 7,
    kNttInsert = 8,
    kNttPoint2 = 9,
};

struct NttVertex {
    double x = 0, y = 0;
    bool operator==(const NttVertex&) const = default;
};

// Kinds of a polygon contour.
constexpr int16_t kContourOuter = 1;
constexpr int16_t kContourHole = 2;

// One entry of a polygon's contour table: which vertices form the contour.
struct NttContour {
    int32_t start = 0; // first vertex, from 0
    int32_t count = 0;
    int16_t kind = kContourOuter;
    bool operator==(const NttContour&) const = default;
};

// The engine fields of the header; the split control writes them with these values.
struct NttHeader {
    int32_t length = 0; // size of the fixed part (99 for a polygon)
    int32_t type = 0;   // NttType; other values may come from damaged chains
    int32_t engine8 = 0;
    int16_t engine12 = 7;
    int32_t engine14 = 0;
    int16_t engine18 = 1;
};

struct NttPoint {
    NttVertex at;
};
struct NttLine {
    NttVertex start, end;
};
struct NttCircle {
    NttVertex centre;
    double radius = 0;
};
struct NttArc {
    NttVertex centre;
    double radius = 0;
    double startAngle = 0, endAngle = 0; // degrees
};
struct NttPolyline {
    uint8_t flag = 0;
    std::vector<NttVertex> vertices;
};
struct NttPolygon {
    int16_t tag = 7;
    std::string text; // up to 16 characters
    std::array<double, 5> values{};
    std::vector<NttVertex> vertices; // all contours one after another
    std::vector<NttContour> contours;
};
struct NttText {
    int16_t tag = 0;
    NttVertex insertion;
    double rotation = 0, width = 0, height = 0;
};
struct NttInsert {
    NttVertex insertion;
    double scaleX = 1, scaleY = 1, rotation = 0;
};

using NttGeometry = std::variant<std::monostate, NttPoint, NttLine, NttCircle, NttArc, NttPolyline,
                                 NttPolygon, NttText, NttInsert>;

struct NttRecord {
    NttHeader header;
    NttGeometry geometry;
    std::unique_ptr<NttRecord> next; // the next record of the same entity

    int32_t type() const { return header.type; }
    // The geometry when the record is of that type, else null.
    const NttPolygon* polygon() const;
    NttPolygon* polygon();
    const NttPolyline* polyline() const;
};

using NttRecordPtr = std::unique_ptr<NttRecord>;

// A polygon record as the split control writes it (length 99, type 6, engine fields 0, 7, 0, 1).
NttRecordPtr makePolygonRecord(std::vector<NttVertex> vertices, std::vector<NttContour> contours);
// A polyline record of the vertices.
NttRecordPtr makePolylineRecord(std::vector<NttVertex> vertices);

// The contours of a polygon record whose table entries fit its vertex array; entries that point
// outside it (a damaged record) are left out.
std::vector<NttContour> usableContours(const NttPolygon& polygon);

} // namespace grvocx
