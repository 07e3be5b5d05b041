/*
 * Maps the dBASE columns of a layer record onto its members and converts values to and from text.
 * fieldSpecs gives the column layout, indexed by Field. numberMember and textMember turn a Field
 * into a member pointer, and the accessors share that one mapping; COLOR is handled on its own.
 * Numbers are written in their shortest exact form and parsed strictly. Texts are trimmed except
 * free text, checked against the column width, and upper-cased for KIND.
 */
#include "grvocx/record.h"

#include "grvocx/error.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace grvocx
{

namespace
{
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

const std::array<FieldSpec, kFieldCount>& fieldSpecs()
{
    // Numbers get 24 columns: the shortest exact form of any double fits, so a value reads
    // back bit for bit. The declared decimals only tell other readers that it is no integer.
    static const std::array<FieldSpec, kFieldCount> specs{{
        {"SECTION", 'C', 1, 0},
        {"DESCR", 'C', 20, 0},
        {"VX1", 'N', 24, 10},
        {"VY1", 'N', 24, 10},
        {"VX2", 'N', 24, 10},
        {"VY2", 'N', 24, 10},
        {"RAD", 'N', 24, 10},
        {"TEXT", 'C', 120, 0},
        {"ID", 'C', 20, 0},
        {"KIND", 'C', 8, 0},
        {"BLOCK", 'C', 32, 0},
        {"LAYER", 'C', 32, 0},
        {"JUST", 'C', 4, 0},
        {"COLOR", 'N', 6, 0},
    }};
    return specs;
}

std::optional<Field> fieldByName(std::string_view name)
{
    // The name is trimmed and compared ignoring case, so " vx1 " finds VX1; the position in
    // fieldSpecs is cast to Field, so both must keep the same order.
    const auto t = trim(name);
    const auto& specs = fieldSpecs();
    for (int i = 0; i < kFieldCount; ++i)
        if (equalsNoCase(t, specs[i].name))
            return static_cast<Field>(i);
    return std::nullopt;
}

std::string formatNumber(double v)
{
    if (v == 0)
        return "0"; // also for -0: dBASE readers know no negative zero
    char buf[64];
    // Without a precision, to_chars writes the shortest form that reads back to the same double,
    // such as "0.1" for 0.1, and 64 bytes hold any of them.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::optional<double> parseNumber(std::string_view text)
{
    size_t b = 0, e = text.size();
    // Numbers stand right-aligned in wide columns: the spaces before them go eight at a time.
    while (e - b >= 8 && std::memcmp(text.data() + b, "        ", 8) == 0)
        b += 8;
    // After the eight-space steps, the remaining leading blanks go one by one, as do all trailing
    // ones; an all-blank field reads as 0.
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    if (b == e)
        return 0.0;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    // from_chars does not accept a leading plus sign, so one is skipped here: "  +12.5" gives
    // 12.5.
    if (*first == '+')
        ++first;
    double v = 0;
    auto res = std::from_chars(first, last, v);
    // Trailing characters such as "12a" stop short of last and fail; "inf" and "nan" parse but are
    // refused as not finite.
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace
{

// The member behind each field, so that every accessor below shares one mapping.
double Record::*numberMember(Field f)
{
    switch (f) {
    case Field::Vx1:
        return &Record::vx1;
    case Field::Vy1:
        return &Record::vy1;
    case Field::Vx2:
        return &Record::vx2;
    case Field::Vy2:
        return &Record::vy2;
    case Field::Rad:
        return &Record::rad;
    default:
        return nullptr;
    }
}

SmallString Record::*textMember(Field f)
{
    switch (f) {
    case Field::Section:
        return &Record::section;
    case Field::Descr:
        return &Record::descr;
    case Field::Text:
        return &Record::text;
    case Field::Id:
        return &Record::id;
    case Field::Kind:
        return &Record::kind;
    case Field::Block:
        return &Record::block;
    case Field::Layer:
        return &Record::layer;
    case Field::Just:
        return &Record::just;
    default:
        return nullptr;
    }
}

int clampedColor(double v)
{
    // Clamped to the 16-bit range before the cast, so 1e9 becomes 32767 rather than an
    // out-of-range conversion.
    return static_cast<int>(std::clamp(v, -32768.0, 32767.0));
}

} // namespace

std::string Record::get(Field f) const
{
    // COLOR is a number without a double member, so it is answered before the member lookups.
    if (f == Field::Color)
        return std::to_string(color);
    if (auto number = numberMember(f))
        return formatNumber(this->*number);
    if (auto textField = textMember(f))
        return (this->*textField).str();
    return {};
}

void Record::set(Field f, std::string_view value)
{
    const auto& column = fieldSpecs()[static_cast<int>(f)];
    // Free texts keep their blanks; keys and names are kept without them, and what is kept
    // must fit the field.
    const bool freeText = f == Field::Descr || f == Field::Text;
    // The width check counts what is kept: ID "  A1 " is stored as "A1" and counts 2 characters,
    // while DESCR keeps and counts its blanks.
    const std::string_view kept = column.type == 'C' && !freeText ? trimmedView(value) : value;
    if (column.type == 'C' && kept.size() > static_cast<size_t>(column.width))
        throw GrvocxError("text \"" + std::string(value) + "\" is longer than the " +
                          std::to_string(column.width) + " characters of field " + column.name);
    // Numbers parse the untrimmed value, since parseNumber strips blanks itself; a bad value
    // throws before the record changes.
    if (f == Field::Color || numberMember(f)) {
        auto v = parseNumber(value);
        if (!v)
            throw GrvocxError("\"" + std::string(value) + "\" is not a number for field " + column.name);
        setNumber(f, *v);
        return;
    }
    setText(f, kept);
}

void Record::setNumber(Field f, double v)
{
    if (f == Field::Color)
        color = clampedColor(v);
    else if (auto number = numberMember(f))
        this->*number = v;
}

void Record::setText(Field f, std::string_view v)
{
    auto textField = textMember(f);
    if (!textField)
        return;
    auto& field = this->*textField;
    field.assign(v);
    // KIND alone is upper-cased in place after assignment: "road" is stored as "ROAD".
    if (f == Field::Kind)
        for (char* c = field.data(); c != field.data() + field.size(); ++c)
            *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}

std::string_view Record::textField(Field f) const
{
    auto member = textMember(f);
    return member ? (this->*member).view() : std::string_view();
}

int Record::formatNumberField(Field f, char* buf, int size) const
{
    double v = 0;
    if (f == Field::Color)
        v = color;
    else if (auto number = numberMember(f))
        v = this->*number;
    // Zero, negative zero included, is written as "0", as formatNumber does.
    if (v == 0) {
        buf[0] = '0';
        return 1;
    }
    auto res = std::to_chars(buf, buf + size, v);
    return static_cast<int>(res.ptr - buf);
}

std::string_view trimmedView(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string trim(std::string_view s)
{
    return std::string(trimmedView(s));
}

std::string upper(std::string_view s)
{
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace grvocx
