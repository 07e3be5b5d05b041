// The tokenizer step: tokens, separators and quoting.
#include "ruzo_zedu/lib/token_iterator.h"

#include <gtest/gtest.h>

namespace
{
// One step of NextToken: the text it gave and whether it flagged that text as a separator; the
// defaulted == lets whole vectors be compared.
struct Piece {
    std::u16string token;
    bool separator;
    bool operator==(const Piece&) const = default;
};

std::vector<Piece> tokens(const char16_t* text, std::vector<std::u16string> separators,
                          std::u16string quote = u"", std::u16string escaped = u"")
{
    TokenIterator it;
    it.SetText(text);
    it.Separators() = std::move(separators);
    it.SetQuote(std::move(quote));
    it.SetEscapedQuote(std::move(escaped));
    std::vector<Piece> pieces;
    std::u16string token;
    // The starting value is only a placeholder, because NextToken sets it on each step.
    bool separator = true;
    // The cap of 100 pieces stops an iterator that never ends, so the comparison fails instead of
    // the test hanging.
    while (it.NextToken(token, separator) && pieces.size() < 100)
        pieces.push_back({token, separator});
    return pieces;
}
} // namespace

TEST(ruzoTokenizer, StepsTable)
{
    // The cases check several rules. Separators are tried in the listed order rather than by
    // length, so with < listed first "a<=b" splits into a, < and =b. Each separator is its own
    // piece with no empty token between neighbours. Quoted parts join the surrounding token, and a
    // doubled quote inside yields one quote. An unclosed quote runs to the end of the text, and an
    // empty separator in the list matches nothing.
    const struct {
        const char16_t* text;
        std::vector<std::u16string> separators;
        std::u16string quote, escaped;
        std::vector<Piece> expected;
    } cases[] = {
        {u"", {u","}, u"", u"", {}},
        {u"a,b", {u","}, u"", u"", {{u"a", false}, {u",", true}, {u"b", false}}},
        {u",,", {u","}, u"", u"", {{u",", true}, {u",", true}}},
        {u"ab", {}, u"", u"", {{u"ab", false}}},
        {u"a<=b<c",
         {u"<=", u"<"},
         u"",
         u"",
         {{u"a", false}, {u"<=", true}, {u"b", false}, {u"<", true}, {u"c", false}}},
        {u"a<=b", {u"<", u"<="}, u"", u"", {{u"a", false}, {u"<", true}, {u"=b", false}}},
        {u"\"x,y\",z", {u","}, u"\"", u"\"\"", {{u"x,y", false}, {u",", true}, {u"z", false}}},
        {u"\"a\"\"b\"", {u","}, u"\"", u"\"\"", {{u"a\"b", false}}},
        {u"\"\",a", {u","}, u"\"", u"\"\"", {{u"", false}, {u",", true}, {u"a", false}}},
        {u"a\"b,c\"d", {u","}, u"\"", u"\"\"", {{u"ab,cd", false}}},
        {u"\"open,end", {u","}, u"\"", u"\"\"", {{u"open,end", false}}},
        {u"x,,y", {u",", u""}, u"", u"", {{u"x", false}, {u",", true}, {u",", true}, {u"y", false}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens(c.text, c.separators, c.quote, c.escaped), c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

TEST(ruzoTokenizer, TokenLongerThanItsTextNeverOverflows)
{
    // Each short escaped quote stands for a long quote text: the token outgrows the text.
    std::u16string text = u"<<q>>";
    // Inside the quotes, each of the 300 one-unit escapes stands for the five-unit quote, so the
    // 310-unit text yields a 1500-unit token.
    text += std::u16string(300, u'~');
    text += u"<<q>>";
    std::u16string expected;
    for (int i = 0; i < 300; ++i)
        expected += u"<<q>>";
    EXPECT_EQ(tokens(text.c_str(), {u","}, u"<<q>>", u"~"), (std::vector<Piece>{{expected, false}}));
}

TEST(ruzoTokenizer, MatchAtNeverReadsPastTheEnd)
{
    TokenIterator it;
    it.SetText(u"abc");
    // MatchAt is true only when the whole pattern fits from that position; at the end, position 3,
    // only the empty pattern matches, and position 7 lies past the end.
    EXPECT_TRUE(it.MatchAt(1, u"bc"));
    EXPECT_FALSE(it.MatchAt(2, u"cd"));
    EXPECT_FALSE(it.MatchAt(3, u"c"));
    EXPECT_TRUE(it.MatchAt(3, u""));
    EXPECT_FALSE(it.MatchAt(7, u"a"));
}

TEST(ruzoTokenizer, QuoteEscapesEveryQuoteInside)
{
    TokenIterator it;
    it.SetQuote(u"'");
    it.SetEscapedQuote(u"''");
    const struct {
        const char16_t* text;
        std::optional<std::u16string> quoted;
    } cases[] = {
        {u"plain", u"'plain'"}, {u"it's", u"'it''s'"},   {u"''", u"''''''"},
        {u"", u"''"},           {nullptr, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(it.Quote(c.text), c.quoted);
}
