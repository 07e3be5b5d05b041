/*
 * Reads the engine's current-record fields as trimmed text or as numbers, and writes numbers back.
 * number reads through text, so padding blanks never stop parsing.
 */
#include "drawing/EntityFields.h"

#include "grvocx/grvocx.h"

#include <charconv>
#include <cmath>

namespace entity_fields
{

namespace
{
std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // Only spaces are stripped: for "  12 " first is 2 and the last non-blank is 3, so the length
    // is 2 and the result is "12".
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
} // namespace

std::string text(const grvocx::Grvocx& engine, const char* field)
{
    return trimmed(engine.GetField(field));
}

double number(const grvocx::Grvocx& engine, const char* field)
{
    const std::string t = text(engine, field);
    const char* first = t.data();
    // from_chars takes no leading '+', so it is stepped over and "+2.5" reads as 2.5.
    if (!t.empty() && *first == '+')
        ++first;
    double v = 0;
    auto res = std::from_chars(first, t.data() + t.size(), v);
    // A parse error, an out-of-range value, infinity or NaN gives 0. A text like "3abc" reads its
    // leading 3.
    return res.ec == std::errc() && std::isfinite(v) ? v : 0.0;
}

void setNumber(grvocx::Grvocx& engine, const char* field, double value)
{
    char buf[64];
    // 64 chars is more than the shortest round-trip form of any double needs.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    engine.SetField(field, std::string(buf, res.ptr));
}

bool startsWith(const std::string& text, const char* prefix)
{
    // Searching back from position 0 can match only at the start.
    return text.rfind(prefix, 0) == 0;
}

} // namespace entity_fields
