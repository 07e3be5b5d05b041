// Message templates with numbered inserts, wildcard patterns, locale comparison and the
// ANSI code page.
#include "cs_fixture.h"

#include "com/tests/counted_client.h"
#include "cs/cs_system.h"
#include "cs/cs_text.h"

#include <cstring>
#include <vector>

namespace
{
// An empty fixture, so these tests share CsTest's setup and teardown.
class csText : public CsTest
{
};

// Formats into a buffer of capacity characters prefilled with '#', so any character the formatter
// did not write stays visible, and returns the text up to the first NUL; ok, when given, receives
// FormatInserts' answer.
std::u16string format(const char16_t* templateText, std::vector<CSInsert> arguments, size_t capacity = 512,
                      bool* ok = nullptr)
{
    std::vector<OLECHAR> buffer(capacity, u'#');
    const bool done = cs::FormatInserts(buffer.data(), capacity, templateText, arguments);
    if (ok)
        *ok = done;
    return buffer.data();
}
} // namespace

// Inserts are %n followed by a type letter (s, d, l or c), and %% gives a literal percent. The
// failing cases show that an argument used twice, an argument left unused when the template has
// inserts, a missing argument, a space or an unknown letter after the number, and a type that does
// not match its argument each fail with an empty result.
TEST_F(csText, InsertsAreNumberedTypedAndEachUsedOnce)
{
    const struct {
        const char16_t* templateText;
        std::vector<CSInsert> arguments;
        bool ok;
        std::u16string result;
    } cases[] = {
        {u"Internal error - %1s %2s.", {u"A", u"B"}, true, u"Internal error - A B."},
        {u"%2s before %1s", {u"one", u"two"}, true, u"two before one"},
        {u"%1d|%2l|%3c|100%%", {int16_t(-5), uint32_t(4000000000u), u'x'}, true, u"-5|4000000000|x|100%"},
        {u"no inserts", {u"ignored"}, true, u"no inserts"},
        {u"%1s and %1s", {u"A", u"B"}, false, u""},
        {u"%2s alone", {u"A", u"B"}, false, u""},
        {u"%11s", {u"A"}, false, u""},
        {u"%1 s", {u"A"}, false, u""},
        {u"%1x", {u"A"}, false, u""},
        {u"%1s %2s", {u"A"}, false, u""},
        {u"%1d", {u"text"}, false, u""},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(format(c.templateText, c.arguments, 512, &ok), c.result) << Utf8(c.templateText);
        EXPECT_EQ(ok, c.ok) << Utf8(c.templateText);
    }
}

// With 512 characters of room, the 600-character insert fills 511 of them, the last three being
// dots, and the terminator takes the last. In the 8-character case 7 fit: ab, then xy, then the
// dots, giving abxy....
TEST_F(csText, AnInsertTooLongIsCutToEndInDotsAtTheBuffersEnd)
{
    const std::u16string longText(600, u'a');
    const std::u16string full = format(u"%1s", {longText});
    ASSERT_EQ(full.size(), 511u) << "the buffer filled to its last character";
    EXPECT_EQ(full.substr(508), u"...");
    EXPECT_EQ(format(u"ab%1s", {u"xyzuvw"}, 8), u"abxy...");
    EXPECT_EQ(format(u"abc%1sd", {u"xyz"}, 6), u"abcd") << "under five characters left: left out";
    EXPECT_EQ(format(u"abcdefgh", {}, 4), u"abc") << "literal text while it fits";

    // Through the string table, in the 512 characters of FormatMessageText.
    OLECHAR* text = cs::FormatMessageText(14411, {longText, u"B"});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::char_traits<char16_t>::length(text), 511u);
    delete[] text;
    EXPECT_EQ(cs::FormatMessageText(14700, {}), nullptr) << "no such string";
}

// A backslash makes * and ? literal, and a doubled backslash matches one backslash. A backslash
// before an ordinary letter matches with or without that backslash in the text. An empty pattern
// matches only empty text, and repeated stars match like one.
TEST_F(csText, WildcardPatterns)
{
    const struct {
        const char16_t* text;
        const char16_t* pattern;
        bool caseSensitive;
        bool match;
    } cases[] = {
        {u"report.rpt", u"*.rpt", true, true},
        {u"report.rpt", u"*.RPT", true, false},
        {u"report.rpt", u"*.RPT", false, true},
        {u"a*", u"a\\*", true, true},
        {u"ab", u"a\\*", true, false},
        {u"a?", u"a\\?", true, true},
        {u"ab", u"a\\?", true, false},
        {u"ab", u"a?", true, true},
        {u"a\\b", u"a\\b", true, true},
        {u"ab", u"a\\b", true, true},
        {u"a\\", u"a\\\\", true, true},
        {u"a", u"a**", true, true},
        {u"", u"*", true, true},
        {u"", u"", true, true},
        {u"x", u"", true, false},
        {u"abc", u"a*c*", true, true},
        {u"abc", u"a*d", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cs::WildcardMatch(c.text, c.pattern, c.caseSensitive), c.match)
            << Utf8(c.text) << " against " << Utf8(c.pattern);

    // Many stars against a text that almost matches: pattern x text steps, not 200^20.
    const std::u16string text(200, u'a');
    std::u16string pattern;
    for (int i = 0; i < 20; ++i)
        pattern += u"*a";
    EXPECT_FALSE(cs::WildcardMatch(text.c_str(), (pattern + u"b").c_str(), true));
    EXPECT_TRUE(cs::WildcardMatch(text.c_str(), pattern.c_str(), true));
}

// CompareText answers 1, 2 or 3 for less, equal and greater. A length of -1 reads to the
// terminator. A null string with length 0 compares as empty, so b is greater. Without
// NORM_IGNORECASE, lowercase sorts before uppercase.
TEST_F(csText, ComparisonsFollowTheUsersLocale)
{
    EXPECT_EQ(cs::CompareText(0, u"", -1, u"", -1), 2);
    EXPECT_EQ(cs::CompareText(0, u"", -1, u"a", -1), 1);
    EXPECT_EQ(cs::CompareText(0, u"b", -1, nullptr, 0), 3);
    EXPECT_EQ(cs::CompareText(0, u"abc", -1, u"ABC", -1), 1);
    EXPECT_EQ(cs::CompareText(cs::NORM_IGNORECASE, u"abc", -1, u"ABC", -1), 2);
    EXPECT_EQ(cs::CompareText(0, u"\u00e9t\u00e9", -1, u"ete", -1), 3)
        << "accents sort after the plain letter";
    EXPECT_EQ(cs::CompareText(0, u"\u00e9t\u00e9", -1, u"f", -1), 1) << "and before the next letter";
    // StartsWith compares case-sensitively when its third argument is true. A null prefix matches
    // anything, and a prefix longer than the text does not match.
    EXPECT_TRUE(cs::StartsWith(u"Report.rpt", u"report", false));
    EXPECT_FALSE(cs::StartsWith(u"Report.rpt", u"report", true));
    EXPECT_FALSE(cs::StartsWith(u"Re", u"Report", false));
    EXPECT_TRUE(cs::StartsWith(u"anything", nullptr, true));
}

TEST_F(csText, TextToTheAnsiCodePage)
{
    // A character with a place in code page 1252 becomes its single byte there, and one without a
    // place becomes a question mark. A null input gives a null result.
    EXPECT_EQ(cs::AnsiCodePage(), 1252);
    const auto bytes = cs::ToAnsi(u"\u00e9\u20ac\u2192a");
    ASSERT_NE(bytes, nullptr);
    EXPECT_STREQ(bytes.get(), "\xE9\x80?a");
    EXPECT_EQ(cs::ToAnsi(nullptr), nullptr);
    // SafeCopy with a null source leaves an empty string and returns the destination; with a null
    // destination it returns null.
    OLECHAR copy[8] = u"xxxxxxx";
    EXPECT_EQ(cs::SafeCopy(copy, nullptr), copy);
    EXPECT_EQ(copy[0], 0);
    EXPECT_EQ(cs::SafeCopy(nullptr, u"a"), nullptr);
}

TEST_F(csText, SystemQueries)
{
    EXPECT_TRUE(cs::IsHttpUrl(u"https://server/folder"));
    EXPECT_TRUE(cs::IsHttpUrl(u"http://server"));
    EXPECT_FALSE(cs::IsHttpUrl(u"HTTP://server"));
    EXPECT_FALSE(cs::IsHttpUrl(nullptr));
    OLECHAR buffer[8];
    // GetLongPath returns the length written when the path fits, 6 here in 8 characters. Otherwise
    // it returns the capacity needed with the terminator: 13 characters need 14.
    EXPECT_EQ(cs::GetLongPath(u"/tmp/a", buffer, 8), 6u);
    EXPECT_EQ(std::u16string(buffer), u"/tmp/a");
    EXPECT_EQ(cs::GetLongPath(u"/tmp/abcdefgh", buffer, 8), 14u) << "the capacity needed";
    // For this key GetProfileText answers the default it is given, or an empty string for a null
    // default.
    EXPECT_EQ(cs::GetProfileText(u"windows", u"device", nullptr), u"");
    EXPECT_EQ(cs::GetProfileText(u"windows", u"device", u"none"), u"none");
    std::u16string abbreviation;
    cs::GetLanguageAbbreviation(abbreviation, 0x0410);
    EXPECT_EQ(abbreviation, u"ITA");
}

namespace
{
// Answers IUnknown only, and counts its references.
using Plain = comtest::CountedClient<IUnknown>;
} // namespace

// The out value starts at 1 so that an untouched out value is told apart from null. Each found
// interface gains a reference, which the loop releases, so a count of 1 at the end shows that the
// added and released references balance, and that the refused IDispatch lookup kept none.
TEST_F(csText, AnInterfaceOutOfAVariant)
{
    Plain plain;
    IUnknown* pointer = &plain;
    IUnknown* none = nullptr;
    VARIANT direct{}, byReference{}, empty{}, nullObject{}, text{}, nested{};
    direct.vt = VT_UNKNOWN;
    direct.punkVal = &plain;
    byReference.vt = VT_UNKNOWN | VT_BYREF;
    byReference.ppunkVal = &pointer;
    nullObject.vt = VT_UNKNOWN | VT_BYREF;
    nullObject.ppunkVal = &none;
    text.vt = VT_BSTR;
    nested.vt = VT_VARIANT | VT_BYREF;
    nested.pvarVal = &direct;
    const struct {
        const VARIANT* value;
        bool answer;
        bool found;
        const char* why;
    } cases[] = {
        {&direct, true, true, "an object"},
        {&byReference, true, true, "an object by reference"},
        {&nested, true, true, "a variant by reference"},
        {&nullObject, true, false, "a null object leaves the out value"},
        {&empty, false, false, "empty"},
        {&text, false, false, "a text"},
    };
    for (const auto& c : cases) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(cs::InterfaceFromVariant(*c.value, IUnknown::iid, &out), c.answer) << c.why;
        EXPECT_EQ(out, c.found ? static_cast<void*>(&plain) : reinterpret_cast<void*>(1)) << c.why;
        if (c.found)
            plain.Release();
    }
    void* out = nullptr;
    EXPECT_FALSE(cs::InterfaceFromVariant(direct, IDispatch::iid, &out)) << "an interface it does not answer";
    EXPECT_EQ(plain.refs, 1u);
}
