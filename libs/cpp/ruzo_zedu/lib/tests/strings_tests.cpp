// Joining, comparing, the string buffer and the message formatter.
#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/sabstr.h"

#include <gtest/gtest.h>

namespace
{
// The arguments are added in order, so the first fills %1, the second %2, and so on.
std::u16string format(const char16_t* text, std::vector<std::u16string> arguments)
{
    SABStrFormat formatter(text);
    for (const std::u16string& a : arguments)
        formatter.AddArgument(a.c_str());
    const SABStrShared result = formatter.Format();
    EXPECT_FALSE(result.IsNull());
    return result.str();
}
} // namespace

TEST(ruzoFormat, PlaceholdersTable)
{
    // A percent sign followed by 60 nines is a placeholder number far past any argument count; the
    // expected text is the input unchanged.
    const std::u16string longRun = u"%" + std::u16string(60, u'9');
    // The cases check that a placeholder without an argument stays literal, that %% becomes one
    // percent sign, that a lone or trailing percent stays, that empty arguments vanish, and that a
    // placeholder may repeat. They also check that the digits after % are read as one number, so
    // %12 with three arguments stays %12 while %1a becomes the argument followed by a.
    const struct {
        const char16_t* format;
        std::vector<std::u16string> arguments;
        std::u16string expected;
    } cases[] = {
        {u"Record: %1/%2", {u"3", u"10"}, u"Record: 3/10"},
        {u"Record: %1/%2", {u"3"}, u"Record: 3/%2"},
        {u"%1 - %2", {u"Unspecified error", u"opening"}, u"Unspecified error - opening"},
        {u"100%%", {}, u"100%"},
        {u"%%1", {u"x"}, u"%1"},
        {u"end %", {}, u"end %"},
        {u"50% off", {u"x"}, u"50% off"},
        {u"[%1]", {u""}, u"[]"},
        {u"%1%2", {u"", u"b"}, u"b"},
        {u"%12", {u"a", u"b", u"c"}, u"%12"},
        {u"%0", {u"a"}, u"%0"},
        {u"%1 and %1", {u"x"}, u"x and x"},
        {u"%1a", {u"z"}, u"za"},
        {u"", {u"a"}, u""},
        {longRun.c_str(), {u"a"}, longRun},
    };
    // The failure message narrows each UTF-16 unit to a char, which is enough for these ASCII
    // formats.
    for (const auto& c : cases)
        EXPECT_EQ(format(c.format, c.arguments), c.expected)
            << std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format));
}

TEST(ruzoFormat, ArgumentsLongerThanTheFormatGrowTheBuffer)
{
    const std::u16string big(5000, u'x');
    // Each 5000-unit argument is used three times, giving 15004 units from a 10-unit format, so
    // the output buffer must grow past any size taken from the format.
    EXPECT_EQ(format(u"<%1|%1|%1>", {big}), u"<" + big + u"|" + big + u"|" + big + u">");
}

TEST(ruzoBuffer, AppendsGrowAndKeepTheText)
{
    SABStrBuffer buffer;
    // A null text, an empty text and a zero-length append each leave the buffer unallocated.
    buffer.Append(nullptr).Append(u"").AppendN(u"abc", 0);
    EXPECT_EQ(buffer.text, nullptr);
    buffer.Reserve(4);
    ASSERT_NE(buffer.text, nullptr);
    EXPECT_EQ(buffer.Used(), 0u);
    buffer.Append(u"ab").AppendChar(u'c');
    std::u16string expected = u"abc";
    // 500 appends of 7 units each on top of the first 3 give 3503 used units, enough to force
    // several reallocations.
    for (int i = 0; i < 500; ++i) {
        buffer.AppendN(u"0123456789", 7);
        expected += u"0123456";
    }
    EXPECT_EQ(std::u16string(buffer.text, buffer.Used()), expected);
    // The text stays null-terminated just past the used units.
    EXPECT_EQ(buffer.text[buffer.Used()], 0);
    // Doubling: capacity stays within twice what is used.
    EXPECT_LE(SysStringLen(buffer.text), 2 * buffer.Used() + 2);
    // Appending a piece of the buffer's own text, while it grows.
    const size_t before = buffer.Used();
    // The source points into the buffer's own text while the append may reallocate it: 3503 units
    // are appended to themselves, giving 7006.
    buffer.AppendN(buffer.text, before);
    EXPECT_EQ(std::u16string(buffer.text, buffer.Used()), expected + expected);
    // Free puts both text and end back to null.
    buffer.Free();
    EXPECT_EQ(buffer.text, nullptr);
    EXPECT_EQ(buffer.end, nullptr);
}

TEST(ruzoStrings, ConcatAndIsEqual)
{
    // Concat with an empty first piece and null others still returns a non-null BSTR of length 0,
    // which the caller frees.
    BSTR empty = SABStr::Concat(u"", nullptr, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
    // Fourteen pieces, a null and an empty one among them: the null and empty pieces add nothing
    // and the other twelve letters are joined in order.
    EXPECT_EQ(SABStr::ConcatShared(u"a", nullptr, u"", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j",
                                   u"k", u"l")
                  .str(),
              u"abcdefghijkl");

    const OLECHAR* same = u"x";
    // The cases check that null equals an empty text and itself, that case is ignored for
    // non-ASCII letters such as the accented e, and that a prefix is never equal to the longer
    // text.
    const struct {
        const OLECHAR* a;
        const OLECHAR* b;
        bool ignoreCase;
        bool equal;
    } cases[] = {
        {nullptr, u"", false, true},
        {nullptr, u"a", false, false},
        {nullptr, nullptr, false, true},
        {same, same, false, true},
        {u"abc", u"ABC", true, true},
        {u"abc", u"ABC", false, false},
        {u"perch\u00e9", u"PERCH\u00c9", true, true},
        {u"ab", u"abc", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SABStr::IsEqual(c.a, c.b, c.ignoreCase), c.equal);
}
