// One row of a layer file: an entity record as the program sees it (fields by name, as text)
// and as the engine keeps it in memory (typed members).
//
// Layout of the rows (all numbers in drawing units, angles in degrees):
//   SECTION "E" entity record, "P" polygon vertex, "B" block definition (ID = block name).
//   KIND    what the record draws: BLOCK (definition header, VX1/VY1 base point), INSERT,
//           ATTRIB, ATTDEF, LINE, ARC, CIRCLE, TEXT, POINT, SOLID, POLYGON, VERTEX.
//   DESCR   the program's description: "INSERT", "LINE", "TEXT", "POLYGON", the attribute
//           tag for ATTRIB/ATTDEF ("000000"), "VERTEX" for polygon vertices.
//   INSERT  VX1/VY1 insertion point, VX2/VY2 scale, RAD rotation, BLOCK the block name.
//   ATTRIB  VX1/VY1 position, VX2 height, RAD rotation, TEXT the value.
//   LINE    VX1/VY1 to VX2/VY2; DESCR "POLYLINE" on the segments of one polyline (they share
//           its ID, in vertex order; a closed one ends where it began).
//   CIRCLE  VX1/VY1 centre, RAD radius.
//   ARC     VX1/VY1 centre, RAD radius, VX2/VY2 start and end angle.
//   TEXT    VX1/VY1 position, VX2 height, VY2 width factor, RAD rotation, JUST justification.
//   SOLID   VX1/VY1, VX2/VY2 the first two corners; TEXT "x3 y3 x4 y4".
//   POLYGON VY2 the area (after AddPolygonVertex mode 2); its "P" rows are the vertices:
//           VX1/VY1 the vertex, VX2 the contour number from 1, VY2 the contour kind (1 outer,
//           2 hole).
#pragma once

#include "grvocx/small_string.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace grvocx
{

enum class Field { Section, Descr, Vx1, Vy1, Vx2, Vy2, Rad, Text, Id, Kind, Block, Layer, Just, Color };
constexpr int kFieldCount = 14;

struct FieldSpec {
    const char* name;
    char type; // 'C' text, 'N' number
    int width;
    int decimals;
};

// The columns of a layer file, in file order.
const std::array<FieldSpec, kFieldCount>& fieldSpecs();
// Case-insensitive lookup of a column by name; nothing for an unknown name.
std::optional<Field> fieldByName(std::string_view name);

// Kinds of record (the KIND column).
namespace kind
{
inline constexpr const char* Block = "BLOCK";
inline constexpr const char* Insert = "INSERT";
inline constexpr const char* Attrib = "ATTRIB";
inline constexpr const char* Attdef = "ATTDEF";
inline constexpr const char* Line = "LINE";
inline constexpr const char* Arc = "ARC";
inline constexpr const char* Circle = "CIRCLE";
inline constexpr const char* Text = "TEXT";
inline constexpr const char* Point = "POINT";
inline constexpr const char* Solid = "SOLID";
inline constexpr const char* Polygon = "POLYGON";
inline constexpr const char* Vertex = "VERTEX";
} // namespace kind

constexpr int kColorByLayer = 256;
// DESCR of the LINE records that are the segments of one polyline.
inline constexpr const char* kPolylineDescr = "POLYLINE";

// The texts come first and the small members last, so that no padding sits between them.
struct Record {
    SmallString section = "E";
    SmallString descr;
    SmallString text;
    SmallString id;
    SmallString kind;
    SmallString block;
    SmallString layer = "0";
    SmallString just;
    double vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0, rad = 0;
    int color = kColorByLayer;
    bool deleted = false; // marked by DeleteEntity, gone at CommitDeletes

    bool is(const char* k) const { return kind == k; }
    // The field as the program reads it: text as stored, numbers in their shortest exact form.
    std::string get(Field f) const;
    // Sets a field from text; numbers are parsed in the C locale. Throws GrvocxError when the
    // text is no number for a numeric field.
    void set(Field f, std::string_view value);

    // Fast paths of the file reader and writer (no checks, no copies).
    void setNumber(Field f, double v);
    void setText(Field f, std::string_view v);
    std::string_view textField(Field f) const;
    int formatNumberField(Field f, char* buf, int size) const;

    bool operator==(const Record&) const = default;
};
// A layer holds a million of them: the size is what a sheet's opening pays for in fresh memory.
static_assert(sizeof(Record) <= 176);

// Shortest text that reads back as exactly the same double, independent of the locale.
std::string formatNumber(double v);
// Parses a number written by formatNumber or by another dBASE writer (blanks around it are
// allowed, an empty text is 0). Nothing when the text is no number.
std::optional<double> parseNumber(std::string_view text);

std::string trim(std::string_view s);
// The same text without its blanks at both ends, as a view into `s`: no copy is made.
std::string_view trimmedView(std::string_view s);
std::string upper(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace grvocx
