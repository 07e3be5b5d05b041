// Counted strings, UTF conversions and identifiers.
#include "com/bstr.h"
#include "com/guid.h"
#include "com/large_block.h"
#include "com/utf.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(comBstr, KeepsLengthAndEmbeddedZeros)
{
    // The literal holds five units and a terminator; passing 5 makes the zero at index 2 part of
    // the string instead of its end, so the length must come back as 5, not 2.
    const char16_t text[] = u"ab\0cd";
    BSTR b = SysAllocStringLen(text, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 5u);
    // The byte length is the unit count times two: 5 × 2 = 10.
    EXPECT_EQ(SysStringByteLen(b), 10u);
    // One zero unit is stored past the counted length, at index 5, even though the copied text
    // held no zero there.
    EXPECT_EQ(b[5], 0);
    EXPECT_EQ(std::u16string(b, 5), std::u16string(text, 5));
    SysFreeString(b);
    // A null string counts as empty and freeing it is allowed; both are part of the contract
    // checked here.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(comBstr, ReallocationCopiesFromItsOwnText)
{
    BSTR b = SysAllocString(u"hello world");
    // The source lies inside the string being reallocated (b + 6 is "world"), so the copy must
    // read the old text before that storage is reused or freed.
    ASSERT_TRUE(SysReAllocStringLen(&b, b + 6, 5));
    EXPECT_EQ(std::u16string(b), u"world");
    EXPECT_EQ(SysStringLen(b), 5u);

    // From its own start it grows and shrinks in place: the text kept, the new part zero.
    ASSERT_TRUE(SysReAllocStringLen(&b, b, 100000));
    EXPECT_EQ(SysStringLen(b), 100000u);
    EXPECT_EQ(std::u16string(b, 5), u"world");
    // Every unit past the kept five, 99995 of them, must read as zero.
    EXPECT_EQ(std::u16string(b + 5, 100000 - 5), std::u16string(100000 - 5, u'\0'));
    EXPECT_EQ(b[100000], 0);
    // Writing the last unit means the shrink to 3 must lay down a fresh zero at index 3; the next
    // check reads up to the first zero and sees "wor" only if it did.
    b[99999] = u'x';
    ASSERT_TRUE(SysReAllocStringLen(&b, b, 3));
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(std::u16string(b), u"wor");
    SysFreeString(b);
}

// Strings past the size offered huge pages: growing one in place, copying and converting one
// keep every character.
TEST(comBstr, LargeStringsKeepTheirTextWhenGrownAndConverted)
{
    // This is a thousand units more than fit in kLargeBlockBytes, so the string is past that size.
    const UINT large = UINT(com::kLargeBlockBytes / sizeof(OLECHAR)) + 1000;
    BSTR b = SysAllocString(u"head");
    ASSERT_TRUE(SysReAllocStringLen(&b, b, large));
    // Filling from index 4 keeps "head" and leaves the last unit to mark the end with é.
    std::fill(b + 4, b + large, u'x');
    b[large - 1] = u'\u00e9';
    ASSERT_TRUE(SysReAllocStringLen(&b, b, large + large / 2));
    EXPECT_EQ(std::u16string(b, 4), u"head");
    EXPECT_TRUE(std::all_of(b + 4, b + large - 1, [](char16_t c) { return c == u'x'; }));
    EXPECT_EQ(b[large - 1], u'\u00e9');
    // The range ends one past the new length, so the terminator at large + large / 2 is checked
    // along with the zeroed growth.
    EXPECT_TRUE(std::all_of(b + large, b + large + large / 2 + 1, [](char16_t c) { return c == 0; }));

    BSTR copy = SysAllocStringLen(b, large);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string_view(copy, SysStringLen(copy)), std::u16string_view(b, large));
    EXPECT_EQ(copy[large], 0);
    SysFreeString(copy);

    const std::string utf8 = com::ToUtf8({b, large});
    // "head" and each 'x' take one byte and é takes two: (large − 1) + 2 = large + 1 bytes.
    ASSERT_EQ(utf8.size(), size_t(large) + 1);
    EXPECT_EQ(utf8.compare(0, 4, "head"), 0);
    // The first byte after index 4 that is not 'x' is the lead byte of é, at large − 1.
    EXPECT_EQ(utf8.find_first_not_of('x', 4), size_t(large) - 1);
    EXPECT_EQ(utf8.substr(large - 1), "\xc3\xa9");

    ASSERT_TRUE(SysReAllocStringLen(&b, b, 3));
    EXPECT_EQ(std::u16string(b), u"hea");
    SysFreeString(b);
}

TEST(comUtf, ConversionsReplaceWhatIsNotACharacter)
{
    const struct {
        std::u16string wide;
        std::string utf8;
    } roundTrips[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"perch\u00e9", "perch\xc3\xa9"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {u"ab\u00e9\u20acc\U0001F600d", "ab\xc3\xa9\xe2\x82\xac"
                                        "c\xf0\x9f\x98\x80"
                                        "d"},
        // Past blocks of ASCII, a pair split across them, more bytes than units.
        {std::u16string(16, u'a') + u"\u00e9" + std::u16string(14, u'b') + u"\U0001F600" +
             std::u16string(20, u'c'),
         std::string(16, 'a') + "\xc3\xa9" + std::string(14, 'b') + "\xf0\x9f\x98\x80" +
             std::string(20, 'c')},
        {std::u16string(40, u'\u20ac') + u"z",
         [] {
             std::string euros;
             for (int k = 0; k < 40; ++k)
                 euros += "\xe2\x82\xac";
             return euros + "z";
         }()},
    };
    // Each pair is checked both ways, so every UTF-8 text here must also read back as its UTF-16
    // form.
    for (const auto& c : roundTrips) {
        EXPECT_EQ(com::ToUtf8(c.wide), c.utf8);
        EXPECT_EQ(com::ToUtf16(c.utf8), c.wide);
    }
    // A lone surrogate of either kind becomes U+FFFD; its neighbours survive.
    EXPECT_EQ(com::ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xef\xbf\xbd"
                                                                         "b");
    // A low surrogate with no high one before it.
    EXPECT_EQ(com::ToUtf8(std::u16string{char16_t(0xDC00)}), "\xef\xbf\xbd");
    // A high surrogate at the very end, with nothing after it to pair with.
    EXPECT_EQ(com::ToUtf8(std::u16string{char16_t(0xD83D)}), "\xef\xbf\xbd");
    // Bad UTF-8: a stray continuation byte, an overlong form, a cut sequence, an encoded surrogate.
    const struct {
        std::string utf8;
        std::u16string wide;
    } malformed[] = {
        {"a\x80"
         "b",
         u"a\ufffd"
         "b"},
        {"\xc0\xaf", u"\ufffd\ufffd"},
        {"\xe2\x82", u"\ufffd\ufffd"},
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},
    };
    // The expected counts show the rule: the overlong pair, the cut sequence and the encoded
    // surrogate each give one U+FFFD per byte, not one per sequence.
    for (const auto& c : malformed)
        EXPECT_EQ(com::ToUtf16(c.utf8), c.wide) << c.utf8;
}

TEST(comGuid, RegistryFormRoundTrips)
{
    // Lower-case hex goes in; the text form comes back upper case, and parsing that text gives the
    // same identifier.
    constexpr GUID id = com::Guid("{37fdf8e3-d506-4149-aa69-6820f4239df3}");
    EXPECT_EQ(com::GuidToString(id), u"{37FDF8E3-D506-4149-AA69-6820F4239DF3}");
    GUID parsed{};
    ASSERT_TRUE(com::GuidFromString(u"{37FDF8E3-D506-4149-AA69-6820F4239DF3}", parsed));
    EXPECT_EQ(parsed, id);
    // Rejected in turn: no braces, one digit short, '+' in place of a hyphen, a 'G' among the
    // digits, and the empty string.
    for (const char16_t* bad :
         {u"37FDF8E3-D506-4149-AA69-6820F4239DF3", u"{37FDF8E3-D506-4149-AA69-6820F4239DF}",
          u"{37FDF8E3+D506-4149-AA69-6820F4239DF3}", u"{37FDF8E3-D506-4149-AA69-6820F4239DG3}", u""})
        EXPECT_FALSE(com::GuidFromString(bad, parsed)) << com::ToUtf8(bad);
    char16_t buffer[39];
    // 38 characters plus the terminator need 39 units; the count returned includes the terminator,
    // and one unit fewer gives 0.
    EXPECT_EQ(StringFromGUID2(id, buffer, 39), 39);
    EXPECT_EQ(StringFromGUID2(id, buffer, 38), 0);
}
