// The query texts clients send: SELECT * | SI_ names FROM CI_INFOOBJECTS [WHERE condition],
// where a condition joins `SI_name = value` comparisons (an unsigned 32-bit number or a text
// in single quotes, '' standing for one quote) with AND, OR and parentheses. Keywords and
// names in any case, blanks anywhere between the pieces. Anything else is refused, so a
// caller's text never reaches the database as SQL: the parsed condition is turned into
// SQL with every value bound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace repository
{

// A value compared with: a number or a text.
using QueryValue = std::variant<uint32_t, std::string>;

struct Condition {
    enum Kind { Compare, And, Or } kind = Compare;
    // Compare: the property name in capitals and the value.
    std::string property;
    QueryValue value;
    // And, Or: two or more parts.
    std::vector<Condition> parts;
};

struct Query {
    // Empty for *, else the names asked for in capitals.
    std::vector<std::string> properties;
    // None: every object.
    std::unique_ptr<Condition> condition;
};

// Throws StoreError(InvalidArgument) for a text outside the grammar.
Query ParseQuery(const std::string& text);

} // namespace repository
