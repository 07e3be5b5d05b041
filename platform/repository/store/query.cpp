/*
 * Parses query text by recursive descent over one position in the text. parse reads the SELECT
 * list and the FROM clause, then a WHERE condition through orCondition, andCondition and primary.
 * AND binds tighter than OR, and parentheses recurse back into orCondition. Any unexpected piece
 * throws through fail, which reports a 1-based character position. word reads one run of letters,
 * digits and underscores in capitals, which is how keywords and names match in any case.
 */
#include "repository/store/query.h"

#include "store_error.h"

#include <cctype>
#include <limits>

namespace repository
{
namespace
{

// Deeper nesting than any client writes; keeps a hostile text from exhausting the stack.
constexpr int maxDepth = 32;

class Parser
{
  public:
    explicit Parser(const std::string& text) : text_(text) {}

    // Anything after CI_INFOOBJECTS must begin with WHERE, and only blanks may follow the
    // condition. For example, "select si_id, si_name from ci_infoobjects" gives the properties
    // SI_ID and SI_NAME and no condition.
    Query parse()
    {
        Query query;
        keyword("SELECT");
        skipBlanks();
        if (peek() == '*') {
            ++at_;
        } else {
            query.properties.push_back(name());
            while (skipBlanks(), peek() == ',') {
                ++at_;
                query.properties.push_back(name());
            }
        }
        keyword("FROM");
        keyword("CI_INFOOBJECTS");
        skipBlanks();
        if (at_ < text_.size()) {
            keyword("WHERE");
            query.condition = std::make_unique<Condition>(orCondition(0));
            skipBlanks();
        }
        if (at_ != text_.size())
            fail();
        return query;
    }

  private:
    [[noreturn]] void fail() const
    {
        throw StoreError(Failure::InvalidArgument,
                         "The query is not allowed at character " + std::to_string(at_ + 1) + ".");
    }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipBlanks()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    static bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
    std::string word()
    {
        skipBlanks();
        std::string result;
        while (at_ < text_.size() && isWordChar(text_[at_]))
            result += char(std::toupper(static_cast<unsigned char>(text_[at_++])));
        return result;
    }
    void keyword(const char* expected)
    {
        if (word() != expected)
            fail();
    }
    // The position is restored when the word differs, so a following name, parenthesis or closing
    // piece is read again from the same place.
    bool tryKeyword(const char* expected)
    {
        const size_t start = at_;
        if (word() == expected)
            return true;
        at_ = start;
        return false;
    }
    std::string name()
    {
        std::string result = word();
        // The SI_ prefix and at least one more character are required, so "SI_" alone is refused.
        if (result.size() <= 3 || result.compare(0, 3, "SI_") != 0)
            fail();
        return result;
    }
    // A quoted text runs to the first single quote that is not doubled: 'it''s' gives it's, and an
    // unclosed quote fails. A number is plain digits, with no sign.
    QueryValue value()
    {
        skipBlanks();
        if (peek() == '\'') {
            std::string text;
            for (++at_;; ++at_) {
                if (at_ >= text_.size())
                    fail();
                if (text_[at_] == '\'') {
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
                        text += '\'';
                        ++at_;
                        continue;
                    }
                    ++at_;
                    return text;
                }
                text += text_[at_];
            }
        }
        if (!std::isdigit(static_cast<unsigned char>(peek())))
            fail();
        uint64_t number = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            number = number * 10 + uint64_t(text_[at_++] - '0');
            // The value is checked after each digit in 64 bits, so 4294967295 passes and
            // 4294967296 fails before anything can wrap.
            if (number > std::numeric_limits<uint32_t>::max())
                fail();
        }
        // Digits run straight into letters, as in 12AB, are refused rather than read as 12.
        if (isWordChar(peek()))
            fail();
        return uint32_t(number);
    }
    // Depth grows only with parentheses, so 32 nested levels are read and the 33rd fails here.
    Condition primary(int depth)
    {
        if (depth > maxDepth)
            fail();
        skipBlanks();
        if (peek() == '(') {
            ++at_;
            Condition inner = orCondition(depth + 1);
            skipBlanks();
            if (peek() != ')')
                fail();
            ++at_;
            return inner;
        }
        Condition compare;
        compare.property = name();
        skipBlanks();
        if (peek() != '=')
            fail();
        ++at_;
        compare.value = value();
        return compare;
    }
    // Collects one flat list while the keyword repeats: A AND B AND C gives one And of three
    // parts. Under Or each part is an AND group, so SI_A = 1 OR SI_B = 2 AND SI_C = 3 gives Or(A,
    // And(B, C)). A lone part comes back unwrapped.
    Condition joined(Condition::Kind kind, const char* word, Condition first, int depth)
    {
        if (!tryKeyword(word))
            return first;
        Condition all;
        all.kind = kind;
        all.parts.push_back(std::move(first));
        do
            all.parts.push_back(kind == Condition::And ? primary(depth) : andCondition(depth));
        while (tryKeyword(word));
        return all;
    }
    Condition andCondition(int depth) { return joined(Condition::And, "AND", primary(depth), depth); }
    Condition orCondition(int depth) { return joined(Condition::Or, "OR", andCondition(depth), depth); }

    // This is a reference, so a Parser must not outlive the text it was given, as ParseQuery
    // ensures by parsing within the call.
    const std::string& text_;
    size_t at_ = 0;
};

} // namespace

Query ParseQuery(const std::string& text)
{
    return Parser(text).parse();
}

} // namespace repository
