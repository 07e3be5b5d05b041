/*
 * Transforms an entity by id through an EntityRecords cursor. TransformNTTid seeks the entity's E
 * records and transforms each one while the cursor stays on that id and section. It then seeks the
 * P records and moves only the VERTEX points. Fields are text: FieldNumber reads them and
 * FieldText writes them with six decimals. rolesOf picks which fields a record has by its DESCR
 * prefix, or else by its KIND, and transformPoint applies the shift, then the turn, then the
 * scale.
 */
#include "grvnttgeo/id_transforms.h"

#include "grvnttgeo/transform_math.h"

#include <charconv>
#include <optional>

namespace grvnttgeo
{

namespace
{

// Padded ids and fields from the control still compare equal: "U7  " matches "U7".
std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The fields a record kind has (see the header).
struct Roles {
    bool point = false;    // VX1/VY1
    bool endPoint = false; // VX2/VY2
    const char* angles[2] = {nullptr, nullptr};
    const char* scaled[2] = {nullptr, nullptr};
    const char* scaledWhenNegative = nullptr;
};

// DESCR prefixes are checked in this order, and KIND is read only when none matches. An unknown
// kind gives nullopt, and its record is left untouched.
std::optional<Roles> rolesOf(EntityRecords& c)
{
    const std::string descr = c.GetField("DESCR");
    if (startsWith(descr, "LINE"))
        return Roles{true, true, {}, {}, nullptr};
    if (startsWith(descr, "POINT") || startsWith(descr, "PICTURE"))
        return Roles{true, false, {}, {}, nullptr};
    if (startsWith(descr, "CIRCLE"))
        return Roles{true, false, {}, {"RAD"}, nullptr};
    if (startsWith(descr, "ARC"))
        return Roles{true, false, {"VX2", "VY2"}, {"RAD"}, nullptr};
    // For TEXT, VX2 is always scaled but VY2 only when it is negative.
    if (startsWith(descr, "TEXT"))
        return Roles{true, false, {"RAD"}, {"VX2"}, "VY2"};
    if (startsWith(descr, "INSERT"))
        return Roles{true, false, {"RAD"}, {"VX2", "VY2"}, nullptr};
    if (trimRight(c.GetField("KIND")) == "ATTRIB")
        return Roles{true, false, {"RAD"}, {"VX2"}, nullptr};
    return std::nullopt;
}

void transformPoint(EntityRecords& c, const char* xField, const char* yField, const IdTransform& t)
{
    PlanePoint p{FieldNumber(c.GetField(xField)), FieldNumber(c.GetField(yField))};
    // Each step runs only when its fields are non-zero. The order matters: with a shift and a turn
    // both set, the shifted point is turned.
    if (t.Dx != 0 || t.Dy != 0)
        p = MovePoint(p, t.Dx, t.Dy);
    if (t.RadAngle != 0)
        p = RotatePoint(p, t.CenterX, t.CenterY, t.RadAngle);
    if (t.Factor != 0)
        p = ScalePoint(p, t.BaseX, t.BaseY, t.Factor);
    c.SetField(xField, FieldText(p.x));
    c.SetField(yField, FieldText(p.y));
}

// The cursor is on a record of the id in the section (and not past the last record).
bool onRecordOf(EntityRecords& c, std::string_view id, std::string_view section)
{
    if (c.EndOfRecords())
        return false;
    return trimRight(c.GetEntityId()) == id && trimRight(c.GetField("SECTION")) == section;
}

} // namespace

double FieldNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    // Leading whitespace is skipped, and one '+' is dropped, so "+5" reads 5. In "+-5" the plus is
    // kept, from_chars fails on it and the value reads 0.
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-')
        ++i; // strtod takes one plus sign, from_chars none
    double v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    // Blank, unreadable or out-of-range text reads as 0.
    return r.ec == std::errc() ? v : 0;
}

std::string FieldText(double value)
{
    char buf[400];
    // Fixed notation with six decimals: 15 becomes "15.000000". If the conversion fails,
    // "0.000000" is written.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.000000");
}

void TransformCurrentRecord(EntityRecords& c, const IdTransform& t)
{
    const auto roles = rolesOf(c);
    if (!roles)
        return;
    if (roles->point)
        transformPoint(c, "VX1", "VY1", t);
    if (roles->endPoint)
        transformPoint(c, "VX2", "VY2", t);
    // Angle fields hold degrees. The turn is converted and added, then normalized; for example 0
    // plus pi/2 gives 90.
    if (t.RadAngle != 0)
        for (const char* f : roles->angles)
            if (f)
                c.SetField(f, FieldText(NormalizeDegrees(FieldNumber(c.GetField(f)) + RadToDeg(t.RadAngle))));
    if (t.Factor != 0) {
        for (const char* f : roles->scaled)
            if (f)
                c.SetField(f, FieldText(FieldNumber(c.GetField(f)) * t.Factor));
        // A field scaled only when negative: a value of 0 or more stays as it is.
        if (const char* f = roles->scaledWhenNegative) {
            const double v = FieldNumber(c.GetField(f));
            if (v < 0)
                c.SetField(f, FieldText(v * t.Factor));
        }
    }
}

int32_t TransformNTTid(EntityRecords* control, std::string_view rawId, const IdTransform& t)
{
    // The id is trimmed before the null check, so both keys are built from the trimmed id.
    const std::string_view id = trimRight(rawId);
    if (!control)
        return kIdNoControl;
    EntityRecords& c = *control;
    c.SeekEntity("E" + std::string(id));
    // The loop stops at the first record of another id or section, or at the end, so only the run
    // of records right after the seek is transformed.
    for (; onRecordOf(c, id, "E"); c.NextRecord(1))
        TransformCurrentRecord(c, t);
    c.SeekEntity("P" + std::string(id));
    // Only VERTEX records among the P records are moved; their point goes through the same shift,
    // turn and scale.
    for (; onRecordOf(c, id, "P"); c.NextRecord(1))
        if (startsWith(c.GetField("DESCR"), "VERTEX"))
            transformPoint(c, "VX1", "VY1", t);
    // The result is done even when no record has the id.
    return kIdDone;
}

} // namespace grvnttgeo
