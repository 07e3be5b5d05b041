// A value grid turned into clipboard text, byte for byte.
#include "fake_value_grid.h"

#include "uilib/clipboard/value_grid_text.h"

#include "com/bstr.h"
#include "com/error_info.h"
#include "com/ptr.h"
#include "com/safearray.h"
#include "com/utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace
{

// Checks the HRESULT of the call, then copies the text by its BSTR length, so a failed call (text
// left null) gives an empty string and no stray character is lost or added.
std::u16string TextOf(FakeGrid& grid, HRESULT expected = S_OK)
{
    BSTR text = nullptr;
    EXPECT_EQ(ValueGridToText(&grid, &text), expected);
    std::u16string result(text ? text : u"", SysStringLen(text));
    SysFreeString(text);
    return result;
}

// Sets vt by hand and lets `set` fill the union member that this type reads, for the value types
// that are built no other way here.
CComVariant Typed(VARTYPE type, void (*set)(VARIANT&))
{
    CComVariant value;
    value.vt = type;
    set(value);
    return value;
}

} // namespace

TEST(valueGridText, GridsGiveTheirTextExactly)
{
    // VT_NULL has no case of its own: its conversion to text fails, so it must still come out as
    // an empty quoted cell.
    CComVariant nullValue;
    nullValue.vt = VT_NULL;
    struct Case {
        const char* name;
        std::vector<CComVariant> headers;
        std::vector<std::vector<CComVariant>> rows;
        std::u16string expected;
    };
    // Every cell, headers included, is followed by a tab and every line by a line feed, so an
    // empty grid is just "\n". A VT_EMPTY cell or a non-text header writes nothing before its tab,
    // while VT_NULL writes "\"\"". Money is scaled by 10000, so 125000 gives 12.5. Date 45351.5625
    // is day 45351, 2024-02-29, plus 0.5625 × 24 = 13.5 hours, giving 13:30. Date -1.25 is one day
    // back, 1899-12-29, plus a quarter day, 06:00. A float reaches the text through its double
    // value.
    const std::vector<Case> cases = {
        {"empty grid", {}, {}, u"\n"},
        {"number and empty cell", {u"A", u"B"}, {{LONG(1), CComVariant()}}, u"\"A\"\t\"B\"\t\n\"1\"\t\t\n"},
        {"header that is no text", {LONG(7), u"B"}, {}, u"\t\"B\"\t\n"},
        {"quotes doubled; carriage return, line feed and tab kept",
         {u"Sa\"y"},
         {{u"a\r\nb\tc\""}},
         u"\"Sa\"\"y\"\t\n\"a\r\nb\tc\"\"\"\t\n"},
        {"zero characters in a header and a cell marked, nothing after them lost",
         {CComVariant(std::u16string_view(u"H\0", 2))},
         {{CComVariant(std::u16string_view(u"a\0b\0", 4))}, {u"next row"}},
         u"\"H\u2400\"\t\n\"a\u2400b\u2400\"\t\n\"next row\"\t\n"},
        {"a surrogate pair kept", {u"A"}, {{u"\U0001F600"}}, u"\"A\"\t\n\"\U0001F600\"\t\n"},
        {"value without text form keeps its place",
         {u"A", u"B"},
         {{nullValue, u"x"}},
         u"\"A\"\t\"B\"\t\n\"\"\t\"x\"\t\n"},
        {"every kind of value in the text the platform gives it",
         {u"A"},
         {{Typed(VT_I1, [](VARIANT& v) { v.cVal = -128; })},
          {Typed(VT_UI1, [](VARIANT& v) { v.bVal = 255; })},
          {Typed(VT_I2, [](VARIANT& v) { v.iVal = -32768; })},
          {Typed(VT_UI2, [](VARIANT& v) { v.uiVal = 65535; })},
          {LONG(-2147483647 - 1)},
          {Typed(VT_UI4, [](VARIANT& v) { v.ulVal = 4294967295u; })},
          {Typed(VT_INT, [](VARIANT& v) { v.intVal = 7; })},
          {Typed(VT_UINT, [](VARIANT& v) { v.uintVal = 8; })},
          {Typed(VT_I8, [](VARIANT& v) { v.llVal = INT64_MIN; })},
          {Typed(VT_UI8, [](VARIANT& v) { v.ullVal = UINT64_MAX; })},
          {Typed(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; })},
          {Typed(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_FALSE; })},
          {3.141592653589793},
          {-0.1},
          {1e300},
          {5e-324},
          {0.0},
          {Typed(VT_R4, [](VARIANT& v) { v.fltVal = 3.14159274f; })},
          {Typed(VT_CY, [](VARIANT& v) { v.cyVal.int64 = INT64_MIN; })},
          {Typed(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 125000; })},
          {Typed(VT_DATE, [](VARIANT& v) { v.date = 45351.5625; })},
          {Typed(VT_DATE, [](VARIANT& v) { v.date = 45351; })},
          {CComVariant(u"")}},
         u"\"A\"\t\n"
         u"\"-128\"\t\n"
         u"\"255\"\t\n"
         u"\"-32768\"\t\n"
         u"\"65535\"\t\n"
         u"\"-2147483648\"\t\n"
         u"\"4294967295\"\t\n"
         u"\"7\"\t\n"
         u"\"8\"\t\n"
         u"\"-9223372036854775808\"\t\n"
         u"\"18446744073709551615\"\t\n"
         u"\"-1\"\t\n"
         u"\"0\"\t\n"
         u"\"3.141592653589793\"\t\n"
         u"\"-0.1\"\t\n"
         u"\"1E+300\"\t\n"
         u"\"4.94065645841247E-324\"\t\n"
         u"\"0\"\t\n"
         u"\"3.1415927410125732\"\t\n"
         u"\"-922337203685477.5808\"\t\n"
         u"\"12.5\"\t\n"
         u"\"2024-02-29 13:30:00\"\t\n"
         u"\"2024-02-29\"\t\n"
         u"\"\"\t\n"},
        {"dates, money and reals at the edges of their texts",
         {u"A"},
         {{Typed(VT_DATE, [](VARIANT& v) { v.date = 0.75; })},
          {Typed(VT_DATE, [](VARIANT& v) { v.date = -1.25; })},
          {Typed(VT_DATE, [](VARIANT& v) { v.date = -657434.0; })},
          {Typed(VT_DATE, [](VARIANT& v) { v.date = 2958465.5; })},
          {Typed(VT_CY, [](VARIANT& v) { v.cyVal.int64 = -5; })},
          {Typed(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 1200; })},
          {Typed(VT_CY, [](VARIANT& v) { v.cyVal.int64 = INT64_MAX; })},
          {Typed(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 0; })},
          {std::numeric_limits<double>::quiet_NaN()},
          {-std::numeric_limits<double>::infinity()},
          {123456789012345678.0},
          {Typed(VT_R4, [](VARIANT& v) { v.fltVal = 1e-45f; })},
          {Typed(VT_DATE, [](VARIANT& v) { v.date = 45351.0 + 1.5 / 86400; })},
          {Typed(VT_DATE, [](VARIANT& v) { v.date = 45351.0 + 86399.999 / 86400; })},
          {0.1 + 0.2}},
         u"\"A\"\t\n"
         u"\"18:00:00\"\t\n"
         u"\"1899-12-29 06:00:00\"\t\n"
         u"\"0100-01-01\"\t\n"
         u"\"9999-12-31 12:00:00\"\t\n"
         u"\"-0.0005\"\t\n"
         u"\"0.12\"\t\n"
         u"\"922337203685477.5807\"\t\n"
         u"\"0\"\t\n"
         u"\"NAN\"\t\n"
         u"\"-INF\"\t\n"
         u"\"1.2345678901234568E+17\"\t\n"
         u"\"1.401298464324817E-45\"\t\n"
         u"\"2024-02-29 00:00:01.5\"\t\n" // a part of a second, to the millisecond
         u"\"2024-02-29 23:59:59.999\"\t\n"
         u"\"0.30000000000000004\"\t\n"},
    };
    // A fresh grid per case, so nothing carries over; the case name is printed on a mismatch.
    for (const Case& c : cases) {
        FakeGrid grid;
        grid.headers = c.headers;
        grid.rows = c.rows;
        EXPECT_EQ(TextOf(grid), c.expected) << c.name;
    }
}

// A value the text cannot carry whole stops the copy with a message, in a header or a cell;
// a refused value of a cell is named by its row and column, and is refused whichever way the
// grid hands its rows.
TEST(valueGridText, AValueWithoutWholeTextIsRefusedWithAMessage)
{
    // One day past 2958465.5, which the first test accepts as 9999-12-31 12:00.
    const CComVariant pastTheYears = [] {
        CComVariant v;
        v.vt = VT_DATE;
        v.date = 2958466.0;
        return v;
    }();
    CComVariant bytes;
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
    const struct {
        const char* name;
        CComVariant header;
        CComVariant cell;
        // Matched as a substring of the error description.
        std::u16string named; // what the message says of the cell
    } cases[] = {
        {"a lone high surrogate", u"A", u"a\xD800z",
         u"row 2, column \"A\" holds a character without its surrogate"},
        {"a lone surrogate in a header", u"H\xDC00", u"x",
         u"The header of column 2 holds a character without"},
        {"a lone low surrogate at the end", u"A", u"a\xDC00", u"row 2, column \"A\""},
        {"a high surrogate at the end", u"A", u"a\xD83D", u"row 2, column \"A\""},
        {"a date past the year 9999", u"Due", pastTheYears, u"row 2, column \"Due\""},
        {"a date before the year 100", u"A",
         [] {
             CComVariant v;
             v.vt = VT_DATE;
             v.date = -657435.0;
             return v;
         }(),
         u"row 2, column \"A\""},
        {"an error value", u"Price", Typed(VT_ERROR, [](VARIANT& v) { v.scode = E_FAIL; }),
         u"row 2, column \"Price\" holds the error 0x80004005"},
        {"an error value under no header", CComVariant(), Typed(VT_ERROR, [](VARIANT& v) { v.scode = 1; }),
         u"row 2, column 2 holds the error 0x00000001"},
        {"bytes", u"Picture", bytes, u"row 2, column \"Picture\" holds binary data"},
    };
    for (const auto& c : cases)
        for (const bool lent : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (lent ? ", rows lent" : ""));
            FakeGrid grid;
            grid.lendsRows = lent;
            // The refused value sits in column 2 and, for a cell, in the second data row (row 2).
            // An empty header leaves the column named only by its number.
            grid.headers = {u"First", c.header};
            grid.rows = {{u"a", u"b"}, {u"c", c.cell}};
            // A refusal returns DISP_E_TYPEMISMATCH and hands out no text.
            EXPECT_EQ(TextOf(grid, DISP_E_TYPEMISMATCH), u"");
            CComPtr<IErrorInfo> info;
            // The refusal must have left error information on the thread for the caller to read.
            ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
            CComBSTR description;
            info->GetDescription(&description);
            EXPECT_GT(description.Length(), 0u);
            EXPECT_NE(std::u16string(description.view()).find(c.named), std::u16string::npos)
                << com::ToUtf8(std::u16string(description.view()));
        }
}

TEST(valueGridText, FailingGridCallStopsTheText)
{
    FakeGrid grid;
    grid.headers = {CComVariant(u"A")};
    grid.rows = {{CComVariant(u"1")}, {CComVariant(u"2")}};
    // A read failing in the second data row must return its HRESULT unchanged, with none of the
    // rows read before it handed out.
    grid.failAt = std::pair(LONG(1), LONG(0));
    EXPECT_EQ(TextOf(grid, DISP_E_BADINDEX), u"");

    grid.failAt.reset();
    // With a failing count, the copy stops before any text is written.
    grid.failCount = E_FAIL;
    EXPECT_EQ(TextOf(grid, E_FAIL), u"");

    BSTR text = nullptr;
    // Both pointers are checked before anything is written.
    EXPECT_EQ(ValueGridToText(nullptr, &text), E_POINTER);
    EXPECT_EQ(ValueGridToText(&grid, nullptr), E_POINTER);
}

TEST(valueGridText, LongGridGrowsPastTheFirstCapacity)
{
    FakeGrid grid;
    grid.headers = {CComVariant(u"Col")};
    // The header plus 3000 rows of "\"r\"\t\n" make 22897 characters. Starting at 4096, capacity
    // grows by halves through 6144, 9216, 13824 and 20736 to 31104, so the buffer is reallocated
    // five times.
    for (int r = 0; r < 3000; ++r)
        grid.rows.push_back({CComVariant(LONG(r))});
    const std::u16string text = TextOf(grid);
    // The last 8 characters are the final row, showing that nothing was lost across the growth
    // steps.
    EXPECT_EQ(text.substr(text.size() - 8), u"\"2999\"\t\n");
}
