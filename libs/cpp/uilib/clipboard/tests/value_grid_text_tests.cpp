// A value grid turned into clipboard text, byte for byte.
#include "fake_value_grid.h"

#include "clipboard/value_grid_text.h"

#include "com/bstr.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

namespace
{

std::u16string TextOf(FakeGrid& grid, HRESULT expected = S_OK)
{
    BSTR text = nullptr;
    EXPECT_EQ(ValueGridToText(&grid, &text), expected);
    std::u16string result(text ? text : u"", SysStringLen(text));
    SysFreeString(text);
    return result;
}

} // namespace

TEST(valueGridText, GridsGiveTheirTextExactly)
{
    CComVariant nullValue;
    nullValue.vt = VT_NULL;
    struct Case {
        const char* name;
        std::vector<CComVariant> headers;
        std::vector<std::vector<CComVariant>> rows;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {"empty grid", {}, {}, u"\n"},
        {"number and empty cell", {u"A", u"B"}, {{LONG(1), CComVariant()}}, u"\"A\"\t\"B\"\t\n\"1\"\t\t\n"},
        {"header that is no text", {LONG(7), u"B"}, {}, u"\t\"B\"\t\n"},
        {"quotes and carriage returns replaced, line feed and tab kept",
         {u"Sa\"y"},
         {{u"a\r\nb\tc\""}},
         u"\"Sa'y\"\t\n\"a \nb\tc'\"\t\n"},
        {"value without text form keeps its place", {u"A", u"B"}, {{nullValue, u"x"}}, u"\"A\"\t\"B\"\t\n\"\"\t\"x\"\t\n"},
    };
    for (const Case& c : cases) {
        FakeGrid grid;
        grid.headers = c.headers;
        grid.rows = c.rows;
        EXPECT_EQ(TextOf(grid), c.expected) << c.name;
    }
}

TEST(valueGridText, FailingGridCallStopsTheText)
{
    FakeGrid grid;
    grid.headers = {CComVariant(u"A")};
    grid.rows = {{CComVariant(u"1")}, {CComVariant(u"2")}};
    grid.failAt = std::pair(LONG(1), LONG(0));
    EXPECT_EQ(TextOf(grid, DISP_E_BADINDEX), u"");

    grid.failAt.reset();
    grid.failCount = E_FAIL;
    EXPECT_EQ(TextOf(grid, E_FAIL), u"");

    BSTR text = nullptr;
    EXPECT_EQ(ValueGridToText(nullptr, &text), E_POINTER);
    EXPECT_EQ(ValueGridToText(&grid, nullptr), E_POINTER);
}

TEST(valueGridText, LongGridGrowsPastTheFirstCapacity)
{
    FakeGrid grid;
    grid.headers = {CComVariant(u"Col")};
    for (int r = 0; r < 3000; ++r)
        grid.rows.push_back({CComVariant(LONG(r))});
    const std::u16string text = TextOf(grid);
    EXPECT_EQ(text.substr(text.size() - 8), u"\"2999\"\t\n");
}
