#include "grvocx/record.h"

#include "grvocx/error.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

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
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::optional<double> parseNumber(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    if (b == e)
        return 0.0;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    if (*first == '+')
        ++first;
    double v = 0;
    auto res = std::from_chars(first, last, v);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string Record::get(Field f) const
{
    switch (f) {
    case Field::Section:
        return section;
    case Field::Descr:
        return descr;
    case Field::Vx1:
        return formatNumber(vx1);
    case Field::Vy1:
        return formatNumber(vy1);
    case Field::Vx2:
        return formatNumber(vx2);
    case Field::Vy2:
        return formatNumber(vy2);
    case Field::Rad:
        return formatNumber(rad);
    case Field::Text:
        return text;
    case Field::Id:
        return id;
    case Field::Kind:
        return kind;
    case Field::Block:
        return block;
    case Field::Layer:
        return layer;
    case Field::Just:
        return just;
    case Field::Color:
        return std::to_string(color);
    }
    return {};
}

void Record::set(Field f, std::string_view value)
{
    const auto& column = fieldSpecs()[static_cast<int>(f)];
    if (column.type == 'C' && value.size() > static_cast<size_t>(column.width))
        throw GrvocxError("text \"" + std::string(value) + "\" is longer than the " +
                          std::to_string(column.width) + " characters of field " + column.name);
    auto number = [&](double& target) {
        auto v = parseNumber(value);
        if (!v)
            throw GrvocxError("\"" + std::string(value) + "\" is not a number for field " +
                              fieldSpecs()[static_cast<int>(f)].name);
        target = *v;
    };
    switch (f) {
    case Field::Section:
        section = trim(value);
        break;
    case Field::Descr:
        descr = std::string(value);
        break;
    case Field::Vx1:
        number(vx1);
        break;
    case Field::Vy1:
        number(vy1);
        break;
    case Field::Vx2:
        number(vx2);
        break;
    case Field::Vy2:
        number(vy2);
        break;
    case Field::Rad:
        number(rad);
        break;
    case Field::Text:
        text = std::string(value);
        break;
    case Field::Id:
        id = trim(value);
        break;
    case Field::Kind:
        kind = upper(trim(value));
        break;
    case Field::Block:
        block = trim(value);
        break;
    case Field::Layer:
        layer = trim(value);
        break;
    case Field::Just:
        just = trim(value);
        break;
    case Field::Color: {
        double c = 0;
        number(c);
        color = static_cast<int>(std::clamp(c, -32768.0, 32767.0));
        break;
    }
    }
}

void Record::setNumber(Field f, double v)
{
    switch (f) {
    case Field::Vx1:
        vx1 = v;
        break;
    case Field::Vy1:
        vy1 = v;
        break;
    case Field::Vx2:
        vx2 = v;
        break;
    case Field::Vy2:
        vy2 = v;
        break;
    case Field::Rad:
        rad = v;
        break;
    case Field::Color:
        color = static_cast<int>(std::clamp(v, -32768.0, 32767.0));
        break;
    default:
        break;
    }
}

void Record::setText(Field f, std::string_view v)
{
    switch (f) {
    case Field::Section:
        section.assign(v);
        break;
    case Field::Descr:
        descr.assign(v);
        break;
    case Field::Text:
        text.assign(v);
        break;
    case Field::Id:
        id.assign(v);
        break;
    case Field::Kind:
        kind = upper(v);
        break;
    case Field::Block:
        block.assign(v);
        break;
    case Field::Layer:
        layer.assign(v);
        break;
    case Field::Just:
        just.assign(v);
        break;
    default:
        break;
    }
}

const std::string& Record::textField(Field f) const
{
    static const std::string none;
    switch (f) {
    case Field::Section:
        return section;
    case Field::Descr:
        return descr;
    case Field::Text:
        return text;
    case Field::Id:
        return id;
    case Field::Kind:
        return kind;
    case Field::Block:
        return block;
    case Field::Layer:
        return layer;
    case Field::Just:
        return just;
    default:
        return none;
    }
}

int Record::formatNumberField(Field f, char* buf, int size) const
{
    double v = 0;
    switch (f) {
    case Field::Vx1:
        v = vx1;
        break;
    case Field::Vy1:
        v = vy1;
        break;
    case Field::Vx2:
        v = vx2;
        break;
    case Field::Vy2:
        v = vy2;
        break;
    case Field::Rad:
        v = rad;
        break;
    case Field::Color:
        v = color;
        break;
    default:
        break;
    }
    if (v == 0) {
        buf[0] = '0';
        return 1;
    }
    auto res = std::to_chars(buf, buf + size, v);
    return static_cast<int>(res.ptr - buf);
}

std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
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
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace grvocx
