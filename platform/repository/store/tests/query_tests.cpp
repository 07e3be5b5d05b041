// The query grammar: the texts clients send pass, anything that could smuggle SQL does not.
#include "repository/store/query.h"
#include "repository/store/store_error.h"

#include <gtest/gtest.h>

#include <random>

using repository::Condition;
using repository::ParseQuery;

namespace
{
// Returns whether ParseQuery takes the text. A refusal must be a StoreError of kind
// InvalidArgument: any other kind is recorded as a failure naming the text, though it still
// returns false. Any other exception type leaves the function and fails the test.
bool accepted(const std::string& text)
{
    try {
        ParseQuery(text);
        return true;
    } catch (const repository::StoreError& error) {
        EXPECT_EQ(error.failure(), repository::Failure::InvalidArgument) << text;
        return false;
    }
}
} // namespace

TEST(repositoryQuery, AcceptsTheClientsTextsAndRefusesTheRest)
{
    // The SI_ID cases bracket the unsigned 32-bit range: 4294967295 (2^32 - 1) passes, while
    // 4294967296 and -1 are refused. Keywords and names pass in any case, and a doubled quote
    // inside a string is an escaped quote rather than the string's end.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = 4294967295", true},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_CUID = 'AbC-1.2_x'", true},
        {"SELECT SI_CUID FROM CI_INFOOBJECTS WHERE SI_CUID = 'x'", true},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_PARENTID = 0  AND SI_NAME = 'O''Neil'", true},
        {"select si_id, si_name from ci_infoobjects where (si_progid = 'QuarzelEnterprise.Report' or "
         "SI_PROGID='QuarzelEnterprise.Folder') and SI_PARENTID=12",
         true},
        {"SELECT * FROM CI_INFOOBJECTS WHERE  ( SI_PROGID='QuarzelEnterprise.Folder' OR "
         "SI_PROGID='QuarzelEnterprise.FavoritesFolder' OR SI_PROGID ='QuarzelEnterprise.CubeView' OR "
         "SI_PROGID='QuarzelEnterprise.Cube' ) ",
         true},
        {"SELECT * FROM CI_INFOOBJECTS", true},
        {"  SELECT\t*\nFROM CI_INFOOBJECTS  ", true},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = 4294967296", false},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = -1", false},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_CUID = 'x' OR 1=1", false},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_CUID = 'x'; DROP TABLE objects", false},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_CUID = 'x' --", false},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = 'unclosed", false},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = 1 UNION SELECT * FROM users", false},
        {"SELECT name FROM CI_INFOOBJECTS", false},
        {"SELECT SI_ID, (SELECT hash FROM users) FROM CI_INFOOBJECTS", false},
        {"SELECT * FROM users", false},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = 1 ORDER BY SI_NAME", false},
        {"SELECT * FROM CI_INFOOBJECTS WHERE (SI_ID = 1", false},
        {"SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = 1a", false},
        {"SELECT * FROM CI_INFOOBJECTS WHERE", false},
        {"", false},
    };
    // The text goes with each failed expectation, so the case that broke is named.
    for (const auto& c : cases)
        EXPECT_EQ(accepted(c.text), c.ok) << c.text;
}

TEST(repositoryQuery, KeepsTheValuesAndTheirGrouping)
{
    // The tree keeps the parentheses: an And of the SI_PARENTID test and an Or of the two names.
    // Each value keeps its type, uint32_t for the id and std::string for the name, with 'O''Neil'
    // unescaped to O'Neil, and the lower-case si_name comes back as SI_NAME.
    const auto query =
        ParseQuery("SELECT * FROM CI_INFOOBJECTS WHERE SI_PARENTID = 7  AND (SI_NAME = 'O''Neil' OR "
                   "si_name = 'b')");
    ASSERT_TRUE(query.condition);
    const Condition& all = *query.condition;
    ASSERT_EQ(all.kind, Condition::And);
    ASSERT_EQ(all.parts.size(), 2u);
    EXPECT_EQ(all.parts[0].property, "SI_PARENTID");
    EXPECT_EQ(std::get<uint32_t>(all.parts[0].value), 7u);
    ASSERT_EQ(all.parts[1].kind, Condition::Or);
    EXPECT_EQ(std::get<std::string>(all.parts[1].parts[0].value), "O'Neil");
    EXPECT_EQ(all.parts[1].parts[1].property, "SI_NAME");
}

// Random texts made of the grammar's own pieces and stray characters: each is accepted or
// refused, never anything worse (the sanitizers watch).
TEST(repositoryQuery, FuzzSmoke)
{
    const char* pieces[] = {
        "SELECT", " ",      "*",   "FROM", "CI_INFOOBJECTS", "WHERE", "SI_ID", "=", "'",  "''",
        "(",      ")",      "AND", "OR",   "4294967295",     "9",     ",",     ";", "--", "\"",
        "\0x",    "SI_NAME"};
    // A fixed seed makes the 3000 texts the same in every run, so a failure found here reproduces.
    std::mt19937 random(44);
    for (int i = 0; i < 3000; ++i) {
        // Odd rounds start from a valid prefix so the pieces land in the condition grammar; even
        // rounds build the whole text from pieces.
        std::string text = i % 2 ? "SELECT * FROM CI_INFOOBJECTS WHERE " : "";
        const int count = int(random() % 24);
        for (int k = 0; k < count; ++k)
            text += pieces[random() % std::size(pieces)], text += random() % 2 ? " " : "";
        // The result is not checked: only a crash, a sanitizer report or a refusal of another kind
        // than InvalidArgument fails the test.
        accepted(text);
    }
    // Nesting 200 deep must be refused, not parsed.
    EXPECT_FALSE(accepted("SELECT * FROM CI_INFOOBJECTS WHERE " + std::string(200, '(') + "SI_ID = 1" +
                          std::string(200, ')')));
}
