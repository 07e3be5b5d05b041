/*
 * Formats one integer or one string through a client pattern without handing the pattern itself to
 * snprintf. Parse splits the pattern into a literal prefix, one checked conversion and a literal
 * suffix; FormatInteger rebuilds a conversion string from the checked pieces for snprintf,
 * FormatText cuts and pads the string itself, and Assemble joins prefix, value and suffix and cuts
 * the result to kMaxDisplayText.
 */
#include "safe_format.h"

#include <cstdio>
#include <string_view>

namespace gridengine
{

namespace
{

// Width and precision beyond the longest display text only pad what is cut anyway.
constexpr int kMaxField = int(kMaxDisplayText);

struct Conversion {
    std::u16string prefix; // literal text before it, escapes resolved
    std::u16string suffix;
    std::string flags;
    int width = -1;
    int precision = -1;
    char length = 0; // 'l', 'h' or 0
    char type = 0;
};

// Refuses any value above kMaxField, which also keeps the 64-bit running value far from overflow;
// false when no digit stands at i.
bool ReadNumber(std::u16string_view s, size_t& i, int& out)
{
    if (i >= s.size() || s[i] < u'0' || s[i] > u'9')
        return false;
    int64_t n = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        n = n * 10 + (s[i] - u'0');
        if (n > kMaxField)
            return false;
        ++i;
    }
    out = int(n);
    return true;
}

// The pattern split around its one conversion; none for any other pattern.
std::optional<Conversion> Parse(const OLECHAR* pattern)
{
    if (!pattern)
        return std::nullopt;
    const std::u16string_view s(pattern);
    // Example: "Qty: %5d pcs" gives prefix "Qty: ", width 5, type d and suffix " pcs".
    Conversion c;
    bool found = false;
    for (size_t i = 0; i < s.size(); ++i) {
        // Literal text goes to the prefix until the conversion is found, and to the suffix after
        // it.
        std::u16string& literal = found ? c.suffix : c.prefix;
        if (s[i] != u'%') {
            literal += s[i];
            continue;
        }
        // A lone % at the end makes the pattern unusable.
        if (++i >= s.size())
            return std::nullopt;
        if (s[i] == u'%') {
            literal += u'%';
            continue;
        }
        if (found)
            return std::nullopt; // a second conversion has no argument
        found = true;
        while (i < s.size() && std::u16string_view(u"-+ 0#").find(s[i]) != std::u16string_view::npos) {
            if (c.flags.size() >= 5)
                return std::nullopt;
            c.flags += char(s[i++]);
        }
        // A width only starts at 1 to 9, since a leading 0 was taken as a flag above.
        if (i < s.size() && s[i] >= u'1' && s[i] <= u'9' && !ReadNumber(s, i, c.width))
            return std::nullopt;
        if (i < s.size() && s[i] == u'.') {
            ++i;
            // A dot with no digits means precision 0, as printf reads it.
            c.precision = 0;
            if (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && !ReadNumber(s, i, c.precision))
                return std::nullopt;
        }
        if (i < s.size() && (s[i] == u'l' || s[i] == u'h'))
            c.length = char(s[i++]);
        if (i >= s.size())
            return std::nullopt;
        if (std::u16string_view(u"diuxXos").find(s[i]) == std::u16string_view::npos)
            return std::nullopt; // %n, %*d, %f, %p and every other conversion
        c.type = char(s[i]);
    }
    if (!found)
        return std::nullopt;
    return c;
}

std::u16string Assemble(const Conversion& c, std::u16string_view value)
{
    std::u16string out = c.prefix;
    out.append(value);
    out += c.suffix;
    // The cut counts prefix and suffix as well as the value.
    if (out.size() > kMaxDisplayText)
        out.resize(kMaxDisplayText);
    return out;
}

} // namespace

std::optional<std::u16string> FormatInteger(const OLECHAR* pattern, uint32_t bits, bool isSigned)
{
    (void)isSigned; // the conversion decides how the bits are read, as printf would
    const auto c = Parse(pattern);
    if (!c || c->type == 's')
        return std::nullopt;
    // The conversion handed to snprintf is rebuilt from the checked pieces only.
    std::string conversion = "%" + c->flags;
    if (c->width >= 0)
        conversion += std::to_string(c->width);
    if (c->precision >= 0)
        conversion += "." + std::to_string(c->precision);
    if (c->length)
        conversion += c->length;
    conversion += c->type;
    // Width and precision are each at most kMaxField, which keeps the field snprintf writes below
    // this size.
    char buffer[2 * kMaxField + 64];
    // Example: bits 0xFFFFFFFF print as -1 with %d and 4294967295 with %u; with %hu only the low
    // 16 bits are read, giving 65535.
    const bool asSigned = c->type == 'd' || c->type == 'i';
    int n;
    if (c->length == 'l')
        n = asSigned
                ? std::snprintf(buffer, sizeof buffer, conversion.c_str(), long(int32_t(bits)))
                : std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<unsigned long>(bits));
    else if (c->length == 'h')
        n = asSigned ? std::snprintf(buffer, sizeof buffer, conversion.c_str(), int(short(bits)))
                     : std::snprintf(buffer, sizeof buffer, conversion.c_str(),
                                     unsigned(static_cast<unsigned short>(bits)));
    else
        n = asSigned ? std::snprintf(buffer, sizeof buffer, conversion.c_str(), int32_t(bits))
                     : std::snprintf(buffer, sizeof buffer, conversion.c_str(), bits);
    if (n < 0)
        return std::nullopt;
    // n is the length snprintf wanted, so it is clamped to what the buffer holds.
    const std::string_view digits(buffer, std::min(size_t(n), sizeof buffer - 1));
    return Assemble(*c, std::u16string(digits.begin(), digits.end()));
}

std::optional<std::u16string> FormatText(const OLECHAR* pattern, const OLECHAR* text)
{
    const auto c = Parse(pattern);
    if (!c || c->type != 's' || c->length)
        return std::nullopt;
    // A null text formats as an empty string.
    std::u16string_view value(text ? text : u"");
    if (c->precision >= 0 && value.size() > size_t(c->precision))
        value = value.substr(0, size_t(c->precision));
    std::u16string field(value);
    // Example: %-4.2s with "abcdef" cuts to "ab" and pads to "ab  "; flags other than - change
    // nothing here.
    if (c->width > 0 && field.size() < size_t(c->width)) {
        const std::u16string pad(size_t(c->width) - field.size(), u' ');
        field = c->flags.find('-') != std::string::npos ? field + pad : pad + field;
    }
    return Assemble(*c, field);
}

} // namespace gridengine
