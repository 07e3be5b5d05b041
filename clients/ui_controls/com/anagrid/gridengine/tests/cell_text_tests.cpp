/*
 * Checks how a cell's value becomes its display text: by value type, by the printf-like format
 * string of its format descriptor, by length and by locale, and that copying keeps date kinds.
 * Text reads the display text into a buffer of kDisplayBufferSize and can report the value kind.
 * FormattedCell gives a cell a format taken from the shared FormatPool. LocaleScope sets LC_ALL
 * for one case and puts it back afterwards.
 */
#include "gridengine/cell.h"
#include "gridengine/safe_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace gridengine;

namespace
{

std::u16string Text(const CCellData& cell, char* kind = nullptr)
{
    OLECHAR buffer[kDisplayBufferSize];
    return cell.GetDisplayText(kind, buffer, kDisplayBufferSize);
}

// A cell whose format string is the given one.
struct FormattedCell {
    CCellData cell;
    explicit FormattedCell(const OLECHAR* format)
    {
        CFormatDescriptor look;
        look.SetFormatString(format);
        // Acquire yields the pool handle for this descriptor; the Release below balances this
        // helper's own Acquire once the cell has been given the handle.
        const DescriptorHandle h = FormatPool().Acquire(look);
        cell.SetFormatHandle(h);
        FormatPool().Release(h);
    }
};

struct LocaleScope {
    std::string old;
    explicit LocaleScope(const char* name)
    {
        if (const char* v = std::getenv("LC_ALL"))
            old = v;
        setenv("LC_ALL", name, 1);
    }
    ~LocaleScope()
    {
        // An LC_ALL that was unset, or set to an empty string, is unset again on exit.
        if (old.empty())
            unsetenv("LC_ALL");
        else
            setenv("LC_ALL", old.c_str(), 1);
    }
};

} // namespace

// %hd keeps 16 bits, so 65537 (0x10001) shows as 1. Each \r and \n becomes a space, so "a\r\nb\nc"
// reads "a  b c". Null and deferred cells report 's' as their kind.
TEST(GridCellText, ByTypeCodeAndFormat)
{
    struct Case {
        const char* name;
        const OLECHAR* format;
        void (*set)(CCellData&);
        std::u16string expected;
        char kind;
    } cases[] = {
        {"null", nullptr, [](CCellData& c) { c.SetNull(); }, u"", 's'},
        {"deferred", nullptr, [](CCellData& c) { c.SetDeferred(); }, u"--", 's'},
        {"int", nullptr, [](CCellData& c) { c.SetInt(-42); }, u"-42", 'n'},
        {"uint", nullptr, [](CCellData& c) { c.SetUInt(4000000000u); }, u"4000000000", 'n'},
        {"int %ld", u"%ld", [](CCellData& c) { c.SetInt(7); }, u"7", 'n'},
        {"int padded", u"[%05d]", [](CCellData& c) { c.SetInt(42); }, u"[00042]", 'n'},
        {"uint hex", u"0x%X", [](CCellData& c) { c.SetUInt(255); }, u"0xFF", 'n'},
        {"int short", u"%hd", [](CCellData& c) { c.SetInt(65537); }, u"1", 'n'},
        {"percent escape", u"%d%%", [](CCellData& c) { c.SetInt(50); }, u"50%", 'n'},
        {"string", u"<%s>", [](CCellData& c) { c.SetString(u"ab"); }, u"<ab>", 's'},
        {"string width", u"%-4s|", [](CCellData& c) { c.SetString(u"ab"); }, u"ab  |", 's'},
        {"line breaks", nullptr, [](CCellData& c) { c.SetString(u"a\r\nb\nc"); }, u"a  b c", 's'},
        {"null string", nullptr, [](CCellData& c) { c.SetString(nullptr); }, u"", 's'},
    };
    for (const Case& c : cases) {
        FormattedCell cell(c.format);
        c.set(cell.cell);
        char kind = 0;
        EXPECT_EQ(Text(cell.cell, &kind), c.expected) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
}

TEST(GridCellText, LongStringsAreCutAt2048)
{
    for (size_t length : {size_t(2048), size_t(2049), size_t(5000)}) {
        CCellData cell;
        cell.SetString(std::u16string(length, u'x').c_str());
        const std::u16string text = Text(cell);
        // Up to 2048 characters are shown whole; a longer string keeps its first 2045 and ends
        // with "...", 2048 in all, e.g. for 5000.
        if (length <= 2048)
            EXPECT_EQ(text.size(), length);
        else
            EXPECT_EQ(text, std::u16string(2045, u'x') + u"...");
    }
}

TEST(GridCellText, HostileFormatsShowTheValueUnformatted)
{
    const std::u16string longPattern = std::u16string(10000, u'a') + u"%d";
    std::u16string fifty;
    for (int i = 0; i < 50; ++i)
        fifty += u"%d";
    const std::u16string patterns[] = {u"%n",         u"%s", u"%*d", u"%.*d", fifty,   u"%f",      u"%p",
                                       u"%99999999d", u"%",  u"abc", u"%ls",  u"%lld", u"%-#+ 0-d"};
    // Each pattern here falls back to the bare 12: no conversion, fifty conversions, %n, star
    // width, float, pointer, %s, a lone %, a width beyond the bound and repeated flags.
    for (const std::u16string& pattern : patterns) {
        FormattedCell cell(pattern.c_str());
        cell.cell.SetInt(12);
        EXPECT_EQ(Text(cell.cell), u"12")
            << std::string(pattern.begin(), pattern.begin() + std::min<size_t>(20, pattern.size()));
    }
    // A string value refuses integer conversions.
    FormattedCell text(u"%d");
    text.cell.SetString(u"word");
    EXPECT_EQ(Text(text.cell), u"word");
    // A long literal with one fitting conversion is kept within the display length.
    FormattedCell big(longPattern.c_str());
    big.cell.SetInt(1);
    // The 10000 literal characters and the 1 are cut to the 2048-character display length, so only
    // 'a's remain.
    EXPECT_EQ(Text(big.cell), std::u16string(2048, u'a'));
    // Width and precision are bounded.
    EXPECT_EQ(FormatInteger(u"%2048d", 1, true)->size(), 2048u);
    // A width of 2048 is the largest accepted; 2049 makes FormatInteger return nothing.
    EXPECT_FALSE(FormatInteger(u"%2049d", 1, true));
}

TEST(GridCellText, DatesAndNumbersFollowTheLocale)
{
    struct Case {
        const char* locale;
        char type;
        double value;
        std::u16string expected;
    } cases[] = {
        {"en_US.UTF-8", kCellDate, 45000.0, u"3/15/2023"},
        {"it_IT.UTF-8", kCellDate, 45000.0, u"15/3/2023"},
        {"en_US.UTF-8", kCellTime, 45000.5, u"12:00:00\u202FPM"},
        {"it_IT.UTF-8", kCellTime, 45000.5, u"12:00:00"},
        {"en_US.UTF-8", kCellDateTime, 45000.0, u"3/15/2023"},
        {"en_US.UTF-8", kCellDouble, 1234.5, u"1,234.50"},
        {"it_IT.UTF-8", kCellDouble, 1234.5, u"1.234,50"},
    };
    // Values are day counts: 45000 is 15 March 2023 and .5 adds noon; en_US puts a narrow no-break
    // space before PM.
    for (const Case& c : cases) {
        LocaleScope locale(c.locale);
        CCellData cell;
        if (c.type == kCellDouble)
            cell.SetDouble(c.value);
        else
            cell.SetDate(c.type, c.value);
        EXPECT_EQ(Text(cell), c.expected) << c.locale << " " << c.type;
    }
}

TEST(GridCellText, CopyKeepsDateKinds)
{
    for (char type : {kCellDate, kCellTime, kCellDateTime}) {
        CCellData from, to;
        from.SetDate(type, 45000.25);
        // The copy must keep the date kind as well as the number.
        ASSERT_TRUE(to.CopyValue(from, true));
        EXPECT_EQ(to.Type(), type);
        EXPECT_EQ(to.Double(), 45000.25);
    }
}
