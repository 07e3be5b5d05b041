// The OLE DB rowset over a value grid: rows found out by probing, text bindings that never
// write past their length, columns without a supported type, and the refusals of GetData.
#include "value_grids_fixture.h"

#include "datadef/field_value_types.h"
#include "datadef/simple_model.h"

#include "com/oledb_convert.h"
#include "com/utf.h"

#include <rapidcheck/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

namespace
{
// A value grid of one column whose rows are the given values (texts unless told otherwise).
class TextGrid : public ISAValueGrid
{
  public:
    // Each text becomes a BSTR variant. fieldType only sets the type the column reports through
    // ColumnInfo; it does not change how the values are stored.
    explicit TextGrid(const std::vector<std::u16string>& texts, LONG fieldType = qzFieldValueTypeStringField)
        : fieldType_(fieldType)
    {
        for (const std::u16string& text : texts)
            values_.emplace_back(text);
    }
    // Takes cells of any variant type as they are: numbers, dates, error values and strings with
    // unpaired surrogates reach the rowset unchanged.
    TextGrid(std::vector<CComVariant> values, LONG fieldType)
        : values_(std::move(values)), fieldType_(fieldType)
    {
    }
    // Runs at every `value` before it answers (on the caller's thread).
    std::function<void(LONG row)> answering;
    // Built by the first ColumnInfo call and handed out on every later call. Calling ColumnInfo
    // once on the test thread means later calls from other threads find it already made.
    CComPtr<IQZXRowsetMetaData> metaData;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object = iid == IUnknown::iid || iid == ISAValueGrid::iid ? this : nullptr;
        // No AddRef here: AddRef and Release return fixed counts and never free the grid, so each
        // test keeps its grid as a local that outlives the rowset over it.
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT RowCount(LONG* rows) override
    {
        *rows = LONG(values_.size());
        return S_OK;
    }
    HRESULT ColumnCount(LONG* columns) override
    {
        *columns = 1;
        return S_OK;
    }
    HRESULT Header(LONG, VARIANT* header) override
    {
        header->vt = VT_BSTR;
        header->bstrVal = SysAllocString(u"Text");
        return S_OK;
    }
    HRESULT value(LONG row, LONG, VARIANT* cell) override
    {
        // Empties the cell first, so a row past the end, answered with S_FALSE, leaves VT_EMPTY
        // rather than whatever the caller's VARIANT held.
        VariantInit(cell);
        // The hook runs before the range check, so even a probe one row past the end, such as the
        // rowset's search for where the rows stop, reaches it.
        if (answering)
            answering(row);
        if (row < 0 || size_t(row) >= values_.size())
            return S_FALSE;
        // Copies the stored variant, so the rowset can clear its cell without touching values_; a
        // BSTR is duplicated by the copy.
        return VariantCopy(cell, &values_[size_t(row)]);
    }
    HRESULT LastRecordFetched(VARIANT_BOOL* last) override
    {
        *last = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT ColumnInfo(IQZXRowsetMetaData** out) override
    {
        if (!metaData) {
            // Empty if the class cannot be made, in which case the field calls below have nothing
            // to work on.
            metaData = ValueGrids_make<IQZXRowsetMetaData>();
            CComPtr<IQZXFields> fields;
            metaData->get_DataFields(&fields);
            CComPtr<IDispatch> made;
            datadef::CreateSimpleField(&made);
            CComPtr<IQZXField> field;
            made.QueryInterface(field);
            // Named like Header's answer; the type comes from the constructor, and a blob type is
            // what makes the column unsupported in one test.
            field->put_Name(CComBSTR(u"Text"));
            field->put_type(fieldType_);
            fields->Add(field);
        }
        *out = metaData;
        // The caller gets its own reference, as COM out parameters require, while the member keeps
        // the one it already holds.
        metaData->AddRef();
        return S_OK;
    }
    HRESULT Refresh() override { return S_FALSE; }
    HRESULT Advise(ISAValueGridListener*) override { return S_FALSE; }
    HRESULT Unadvise(ISAValueGridListener*) override { return S_FALSE; }

  private:
    template <class I> static CComPtr<I> ValueGrids_make()
    {
        CComPtr<I> object;
        CoCreateInstance(CLSID_RowsetMetaData, nullptr, CLSCTX_ALL, I::iid, object.out());
        return object;
    }
    std::vector<CComVariant> values_;
    LONG fieldType_;
};

std::u16string wide(const ReadCell& cell)
{
    std::u16string text;
    // Reads two bytes at a time up to the first zero unit or the end of the bound buffer, and
    // drops an odd trailing byte. For "abcdefgh" bound into 10 bytes the buffer holds a, b, c, d
    // and a zero, so the loop returns "abcd".
    for (size_t i = 0; i + 1 < cell.value.size(); i += 2) {
        char16_t c;
        // memcpy, because the buffer's bytes need not be aligned for char16_t.
        std::memcpy(&c, &cell.value[i], 2);
        if (!c)
            break;
        text.push_back(c);
    }
    return text;
}
std::string narrow(const ReadCell& cell)
{
    // strnlen stops at the buffer's end, so a cell without a terminator still yields no byte past
    // the bound value.
    return std::string(reinterpret_cast<const char*>(cell.value.data()),
                       strnlen(reinterpret_cast<const char*>(cell.value.data()), cell.value.size()));
}
} // namespace

TEST_F(ValueGrids, GetNextRowsProbesTheGridForItsRowCount)
{
    // The placeholder answers every row, a rowset grid knows where its data ends.
    auto numbers = placeholder(3, 2);
    TextGrid texts({u"a", u"b", u"c", u"d", u"e"});
    // A grid over a rowset over the text grid: its data ends after five rows, and the outer rowset
    // has to find that end by probing.
    auto fiveRows = gridOver(rowsetOver(&texts));
    struct Case {
        ISAValueGrid* grid;
        DBROWCOUNT asked;
        size_t returned;
        HRESULT result;
    } cases[] = {{numbers, 10, 10, S_OK}, {fiveRows, 10, 5, DB_S_ENDOFROWSET}, {fiveRows, 0, 0, S_OK}};
    for (const Case& c : cases) {
        auto rowset = rowsetOver(c.grid);
        HRESULT hr = E_FAIL;
        const auto rows = NextRows(rowset, c.asked, &hr);
        EXPECT_EQ(hr, c.result);
        EXPECT_EQ(rows.size(), c.returned);
        // Each case's rows are released before the next case makes a new rowset.
        ReleaseAll(rowset, rows);
    }
}

TEST_F(ValueGrids, RowsetOverFiveRowsEndsAfterThem)
{
    TextGrid texts({u"a", u"b", u"c", u"d", u"e"});
    auto grid = gridOver(rowsetOver(&texts));
    auto rowset = rowsetOver(grid);
    HRESULT hr = E_FAIL;
    auto rows = NextRows(rowset, 10, &hr);
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
    ASSERT_EQ(rows.size(), 5u);
    // rows[4] is the fifth row; 20 bytes hold "e" and its terminator with room to spare.
    EXPECT_EQ(wide(Read(rowset, rows[4], 1, DBTYPE_WSTR, 20)), u"e");
    ReleaseAll(rowset, rows);
    // Forward only: no way back.
    EXPECT_TRUE(NextRows(rowset, 1, &hr, -1).empty());
    EXPECT_EQ(hr, DB_E_CANTSCROLLBACKWARDS);
    // A negative count asks to fetch backwards, which is refused with its own code.
    EXPECT_TRUE(NextRows(rowset, -1, &hr).empty());
    EXPECT_EQ(hr, DB_E_CANTFETCHBACKWARDS);
    // RestartPosition is the only way back: the next fetch starts again at "a".
    rowset->RestartPosition(DB_NULL_HCHAPTER);
    rows = NextRows(rowset, 2, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(wide(Read(rowset, rows[0], 1, DBTYPE_WSTR, 20)), u"a");
    ReleaseAll(rowset, rows);
}

TEST_F(ValueGrids, TextBindingsStopAtTheirLength)
{
    TextGrid texts({u"abcdefgh", u"abc", u"\u00e8\u00e8\u00e8", u"x\U0001F600"});
    auto rowset = rowsetOver(&texts);
    auto rows = NextRows(rowset, 4);
    ASSERT_EQ(rows.size(), 4u);
    // Lengths count the whole text in bytes, not what fit. "abcdefgh" as WSTR is 16 bytes, and 10
    // bytes hold four characters and a two-byte terminator, so "abcd" arrives TRUNCATED. Narrow
    // into 4 bytes gives "abc", length 8. "èèè" is six UTF-8 bytes; 4 bytes would split the second
    // è, so only the first arrives. "x" plus the emoji's surrogate pair make 6 bytes; 6 bytes hold
    // x and the terminator, and the pair is not split.
    struct Case {
        size_t row;
        DBTYPE type;
        DBLENGTH maxLength;
        DBSTATUS status;
        DBLENGTH length;
        std::u16string wideText;
        std::string narrowText;
    } cases[] = {
        {0, DBTYPE_WSTR, 10, DBSTATUS_S_TRUNCATED, 16, u"abcd", ""},
        {1, DBTYPE_WSTR, 100, DBSTATUS_S_OK, 6, u"abc", ""},
        {1, DBTYPE_STR, 100, DBSTATUS_S_OK, 3, u"", "abc"},
        {0, DBTYPE_STR, 4, DBSTATUS_S_TRUNCATED, 8, u"", "abc"},
        {2, DBTYPE_STR, 4, DBSTATUS_S_TRUNCATED, 6, u"", "\xc3\xa8"},
        {3, DBTYPE_WSTR, 6, DBSTATUS_S_TRUNCATED, 6, u"x", ""},
    };
    for (const Case& c : cases) {
        const ReadCell got = Read(rowset, rows[c.row], 1, c.type, c.maxLength);
        EXPECT_EQ(got.result, S_OK);
        EXPECT_EQ(got.status, c.status) << c.row << " " << c.maxLength;
        EXPECT_EQ(got.length, c.length) << c.row << " " << c.maxLength;
        // The fixture's overrun flag is checked for every case, truncated or not.
        EXPECT_FALSE(got.overrun) << c.row << " " << c.maxLength;
        if (c.type == DBTYPE_WSTR)
            EXPECT_EQ(wide(got), c.wideText);
        else
            EXPECT_EQ(narrow(got), c.narrowText);
    }
    ReleaseAll(rowset, rows);
}

TEST_F(ValueGrids, AColumnWithoutASupportedTypeReadsAsNull)
{
    // A blob column has no OLE DB type here, so it is described as DBTYPE_ERROR and its cells read
    // as null.
    TextGrid blobs(std::vector<std::u16string>{u"bytes"}, qzFieldValueTypeBlobField);
    auto rowset = rowsetOver(&blobs);
    CComPtr<IColumnsInfo> columns;
    rowset.QueryInterface(columns);
    DBORDINAL count = 0;
    DBCOLUMNINFO* info = nullptr;
    OLECHAR* names = nullptr;
    ASSERT_EQ(columns->GetColumnInfo(&count, &info, &names), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(info[0].wType, DBTYPE_ERROR);
    // Ordinals count from 1, and the name is the field name given by ColumnInfo.
    EXPECT_EQ(info[0].iOrdinal, 1u);
    EXPECT_EQ(std::u16string(info[0].pwszName), u"Text");
    CoTaskMemFree(info);
    CoTaskMemFree(names);
    auto rows = NextRows(rowset, 1);
    const ReadCell got = Read(rowset, rows.at(0), 1, DBTYPE_WSTR, 20);
    // Null with length 0, not an error status, even though the grid holds the text "bytes" in that
    // cell.
    EXPECT_EQ(got.status, DBSTATUS_S_ISNULL);
    EXPECT_EQ(got.length, 0u);
    ReleaseAll(rowset, rows);
}

TEST_F(ValueGrids, ReplacingTheGridDescribesItsColumns)
{
    auto owner = make<IRowsetOnValueGrid>(CLSID_CIRowsetOnValueGrid);
    // The column count follows each grid put in: 3, then 6, then 0 once the grid is taken away.
    owner->put_ValueGrid(placeholder(2, 3));
    CComPtr<IColumnsInfo> columns;
    owner.QueryInterface(columns);
    auto countColumns = [&] {
        DBORDINAL count = 0;
        DBCOLUMNINFO* info = nullptr;
        OLECHAR* names = nullptr;
        columns->GetColumnInfo(&count, &info, &names);
        CoTaskMemFree(info);
        CoTaskMemFree(names);
        return count;
    };
    EXPECT_EQ(countColumns(), 3u);
    owner->put_ValueGrid(placeholder(2, 6));
    EXPECT_EQ(countColumns(), 6u);
    CComPtr<ISAValueGrid> held;
    owner->get_ValueGrid(&held);
    EXPECT_NE(held.get(), nullptr);
    // With no grid the rowset describes no columns and hands back a null grid.
    owner->put_ValueGrid(nullptr);
    EXPECT_EQ(countColumns(), 0u);
    owner->get_ValueGrid(&held);
    EXPECT_EQ(held.get(), nullptr);
}

TEST_F(ValueGrids, GetDataRefusesWhatItCannotRead)
{
    auto rowset = rowsetOver(placeholder(3, 2));
    auto rows = NextRows(rowset, 1);
    ASSERT_EQ(rows.size(), 1u);
    CComPtr<IAccessor> accessor;
    rowset.QueryInterface(accessor);
    DBBINDING binding{};
    binding.iOrdinal = 1;
    binding.dwPart = DBPART_VALUE;
    // A four-byte DBTYPE_I4 value, read straight into number.
    binding.cbMaxLen = 4;
    binding.wType = DBTYPE_I4;
    HACCESSOR handle = 0;
    // Made against column 1 of the two; creating the accessor involves no row.
    ASSERT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &binding, 0, &handle, nullptr), S_OK);
    LONG number = 0;
    // Each refusal changes one argument from the call that succeeds below: a null buffer, a row
    // handle never handed out, an accessor handle never made.
    EXPECT_EQ(rowset->GetData(rows[0], handle, nullptr), E_INVALIDARG);
    EXPECT_EQ(rowset->GetData(rows[0] + 7, handle, &number), DB_E_BADROWHANDLE);
    EXPECT_EQ(rowset->GetData(rows[0], handle + 9, &number), DB_E_BADACCESSORHANDLE);
    EXPECT_EQ(rowset->GetData(rows[0], handle, &number), S_OK); // "0" of the text column, as a number
    binding.iOrdinal = 3;
    HACCESSOR beyond = 0;
    // Creating the accessor succeeds even with ordinal 3 on a two-column grid. The ordinal is
    // refused only when GetData reads it.
    ASSERT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &binding, 0, &beyond, nullptr), S_OK);
    EXPECT_EQ(rowset->GetData(rows[0], beyond, &number), DB_E_BADORDINAL);
    accessor->ReleaseAccessor(handle, nullptr);
    accessor->ReleaseAccessor(beyond, nullptr);
    ReleaseAll(rowset, rows);
    // Both the row and the accessor are released by now, and the expected refusal is the one for
    // the row handle.
    EXPECT_EQ(rowset->GetData(rows[0], handle, &number), DB_E_BADROWHANDLE);
}

namespace
{
// A generated value of a number or date type and the value a consumer reading its text
// back must find.
struct Generated {
    CComVariant value;
    // Empty for every type but dates; readsBackAs compares dates against this text alone.
    std::string expectedDate; // for a date: its neutral text, made from its parts
};

rc::Gen<Generated> generatedValue()
{
    // First the values the screen's form rounds or groups.
    CComVariant largest;
    // INT64_MAX has more significant digits than a double holds, so it reads back exactly only if
    // it is written as an integer.
    largest.vt = VT_I8;
    largest.llVal = INT64_MAX;
    // oneOf picks among the six generators with equal chance, so the fixed values turn up often
    // rather than by luck.
    return rc::gen::oneOf(
        rc::gen::element(Generated{CComVariant(1.0 / 3), {}}, Generated{CComVariant(1234.5678), {}},
                         Generated{CComVariant(-0.1), {}}, Generated{CComVariant(5e-324), {}},
                         Generated{largest, {}}),
        rc::gen::map(rc::gen::arbitrary<uint64_t>(),
                     [](uint64_t bits) {
                         // Any 64-bit pattern as a double, subnormals and extremes included.
                         // Infinities and NaNs become 1/3, because readsBackAs compares with ==
                         // and NaN equals nothing.
                         double d;
                         std::memcpy(&d, &bits, sizeof d);
                         return Generated{CComVariant(std::isfinite(d) ? d : 1.0 / 3.0), {}};
                     }),
        rc::gen::map(rc::gen::arbitrary<uint32_t>(),
                     [](uint32_t bits) {
                         float f;
                         std::memcpy(&f, &bits, sizeof f);
                         // The same for float: every finite bit pattern, non-finite ones replaced
                         // by 1234.5678f.
                         return Generated{CComVariant(std::isfinite(f) ? f : 1234.5678f), {}};
                     }),
        rc::gen::map(rc::gen::arbitrary<int64_t>(),
                     [](int64_t n) {
                         CComVariant v;
                         v.vt = VT_I8;
                         v.llVal = n;
                         return Generated{v, {}};
                     }),
        rc::gen::map(rc::gen::arbitrary<int64_t>(),
                     [](int64_t n) {
                         CComVariant v;
                         v.vt = VT_CY;
                         // CY is a 64-bit count of ten-thousandths, so int64 12345 stands for
                         // 1.2345.
                         v.cyVal.int64 = n;
                         return Generated{v, {}};
                     }),
        rc::gen::map(rc::gen::tuple(rc::gen::inRange(100, 10000), rc::gen::inRange(1, 13),
                                    rc::gen::inRange(1, 29), rc::gen::inRange(0, 86400)),
                     [](const std::tuple<int, int, int, int>& parts) {
                         // Upper bounds are exclusive: years 100 to 9999, months 1 to 12, days 1
                         // to 28 so every month has the day, and seconds 0 to 86399 split into
                         // hour, minute and second. For example, 3725 gives 01:02:05.
                         const auto [year, month, day, second] = parts;
                         DBTIMESTAMP stamp{};
                         stamp.year = SHORT(year);
                         stamp.month = USHORT(month);
                         stamp.day = USHORT(day);
                         stamp.hour = USHORT(second / 3600);
                         stamp.minute = USHORT(second / 60 % 60);
                         stamp.second = USHORT(second % 60);
                         CComVariant v;
                         v.vt = VT_DATE;
                         // Fills v.date from the stamp. The expected text is built from the same
                         // parts, not from the resulting date.
                         com::oledb::DateFromTimestamp(stamp, &v.date);
                         char text[32];
                         // At midnight the expected text has no time part; any other second gives
                         // the full time.
                         if (second == 0)
                             std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
                         else
                             std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month,
                                           day, second / 3600, second / 60 % 60, second % 60);
                         return Generated{v, text};
                     }));
}

// Whether `text` reads back as exactly `value`.
bool readsBackAs(const std::string& text, const Generated& generated)
{
    const VARIANT& v = generated.value;
    const char* begin = text.data();
    const char* end = begin + text.size();
    switch (v.vt) {
    case VT_R8: {
        double d = 0;
        // from_chars must consume the whole text (ptr == end) and give exactly the stored value,
        // so a rounded, grouped or padded text fails.
        const auto read = std::from_chars(begin, end, d);
        return read.ec == std::errc() && read.ptr == end && d == v.dblVal;
    }
    case VT_R4: {
        float f = 0;
        const auto read = std::from_chars(begin, end, f);
        return read.ec == std::errc() && read.ptr == end && f == v.fltVal;
    }
    case VT_I8: {
        int64_t n = 0;
        const auto read = std::from_chars(begin, end, n);
        return read.ec == std::errc() && read.ptr == end && n == v.llVal;
    }
    case VT_CY: {
        // Exact decimal: the digits without the point are the ten-thousandths.
        const size_t point = text.find('.');
        // Worked case: "-12.5" has one decimal, and its digits "-125" padded with "000" read as
        // -125000, which is -12.5 in ten-thousandths.
        const size_t decimals = point == std::string::npos ? 0 : text.size() - point - 1;
        // More than four decimals cannot be the exact text of a CY value.
        if (decimals > 4)
            return false;
        std::string digits =
            point == std::string::npos ? text : text.substr(0, point) + text.substr(point + 1);
        digits.append(4 - decimals, '0');
        int64_t n = 0;
        const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        return read.ec == std::errc() && read.ptr == digits.data() + digits.size() && n == v.cyVal.int64;
    }
    case VT_DATE:
        // Dates compare as text, against the form built in generatedValue.
        return text == generated.expectedDate;
    default:
        return false;
    }
}
} // namespace

// Numbers and dates bound as text reach an OLE DB consumer whole and in the neutral form,
// whatever the screen shows (1/3, 1234.5678, 9223372036854775807, money to the
// ten-thousandth, dates with their time); bound as VARIANT they are the values themselves.
// Error values (cells the grid's source could not read) at random places among them fail
// their text bindings alone, with the status of a value without text, and arrive as
// VARIANTs with their codes.
TEST_F(ValueGrids, NumbersAndDatesBoundAsTextReadBackAsTheStoredValue)
{
    // Four cells in five are numbers or dates; one in five is an error value with any SCODE.
    const auto valueOrError = rc::gen::weightedOneOf<Generated>(
        {{4, generatedValue()}, {1, rc::gen::map(rc::gen::arbitrary<SCODE>(), [](SCODE code) {
                                     CComVariant error;
                                     error.vt = VT_ERROR;
                                     error.scode = code;
                                     return Generated{error, {}};
                                 })}});
    const auto check = [](const std::vector<Generated>& values) {
        std::vector<CComVariant> cells;
        for (const Generated& g : values)
            cells.push_back(g.value);
        // All cells go into one number column, so the error cells sit among the numbers at the
        // positions the vector gives them.
        TextGrid grid(cells, qzFieldValueTypeNumberField);
        auto rowset = rowsetOver(&grid);
        const auto rows = NextRows(rowset, DBROWCOUNT(values.size()));
        RC_ASSERT(rows.size() == values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const ReadCell got = Read(rowset, rows[i], 1, DBTYPE_STR, 100);
            if (values[i].value.vt == VT_ERROR) {
                // An error cell fails both text bindings with this status, while the other cells
                // in the same rowset still read.
                RC_ASSERT(got.status == DBSTATUS_E_CANTCONVERTVALUE);
                RC_ASSERT(Read(rowset, rows[i], 1, DBTYPE_WSTR, 200).status == DBSTATUS_E_CANTCONVERTVALUE);
                const ReadCell whole = Read(rowset, rows[i], 1, DBTYPE_VARIANT, sizeof(VARIANT));
                VARIANT arrived;
                // The VARIANT binding's bytes are copied out of the read's buffer so that they can
                // be inspected as a VARIANT.
                std::memcpy(&arrived, whole.value.data(), sizeof arrived);
                RC_ASSERT(arrived.vt == VT_ERROR);
                RC_ASSERT(arrived.scode == values[i].value.scode);
                continue;
            }
            RC_ASSERT(got.status == DBSTATUS_S_OK);
            const std::string text = narrow(got);
            // The reported length is the byte count without the terminator, so it must equal what
            // narrow found.
            RC_ASSERT(text.size() == got.length);
            if (!readsBackAs(text, values[i]))
                RC_FAIL("vt " + std::to_string(values[i].value.vt) + " read back from \"" + text + "\"");
            // The neutral forms are ASCII, so widening each byte gives the expected wide text.
            RC_ASSERT(wide(Read(rowset, rows[i], 1, DBTYPE_WSTR, 200)) ==
                      std::u16string(text.begin(), text.end()));
            const ReadCell whole = Read(rowset, rows[i], 1, DBTYPE_VARIANT, sizeof(VARIANT));
            VARIANT arrived;
            std::memcpy(&arrived, whole.value.data(), sizeof arrived);
            RC_ASSERT(arrived.vt == values[i].value.vt);
            // The eight bytes at the start of the union hold llVal, dblVal, cyVal and date alike,
            // so one comparison covers every generated type.
            RC_ASSERT(std::memcmp(&arrived.llVal, &values[i].value.llVal, 8) == 0);
            // Clears what the VARIANT binding handed over in the copied value.
            VariantClear(&arrived);
        }
        ReleaseAll(rowset, rows);
    };
    EXPECT_TRUE(rc::check("generated numbers and dates among error values",
                          [&] { check(*rc::gen::container<std::vector<Generated>>(valueOrError)); }));
}

// While the client's grid answers one thread (the row-count probe of a fetch, or a cell a
// binding reads), another thread's calls on the rowset go through: the rowset holds no lock
// during the answer. A second thread still waiting after ten seconds counts as blocked.
TEST_F(ValueGrids, NoLockIsHeldWhileTheClientsGridAnswers)
{
    TextGrid grid({u"a", u"b", u"c", u"d", u"e"});
    auto owner = make<IRowsetOnValueGrid>(CLSID_CIRowsetOnValueGrid);
    ASSERT_EQ(owner->put_ValueGrid(&grid), S_OK);
    CComPtr<IRowset> rowset;
    owner.QueryInterface(rowset);
    CComPtr<IQZXRowsetMetaData> described; // made on this thread
    // Fills the grid's cached metaData now, so the second thread's GetColumnInfo reuses it instead
    // of creating it there.
    grid.ColumnInfo(&described);

    std::vector<HROW> held;
    // The calls the second thread makes, in order, while the first thread is inside the grid's
    // answer. AddRefRows and then ReleaseRows leave held[0]'s count where it was, so GetData can
    // still read that row.
    const std::pair<const char*, std::function<void()>> others[] = {
        {"GetNextRows", [&] { ReleaseAll(rowset, NextRows(rowset, 2)); }},
        {"AddRefRows", [&] { rowset->AddRefRows(1, held.data(), nullptr, nullptr); }},
        {"ReleaseRows", [&] { rowset->ReleaseRows(1, held.data(), nullptr, nullptr, nullptr); }},
        {"GetData", [&] { Read(rowset, held[0], 1, DBTYPE_WSTR, 20); }},
        {"GetColumnInfo",
         [&] {
             CComPtr<IColumnsInfo> columns;
             rowset.QueryInterface(columns);
             DBORDINAL count = 0;
             DBCOLUMNINFO* info = nullptr;
             OLECHAR* names = nullptr;
             columns->GetColumnInfo(&count, &info, &names);
             CoTaskMemFree(info);
             CoTaskMemFree(names);
         }},
        {"RestartPosition", [&] { rowset->RestartPosition(DB_NULL_HCHAPTER); }},
        {"get_ValueGrid",
         [&] {
             CComPtr<ISAValueGrid> got;
             owner->get_ValueGrid(&got);
         }},
        {"put_ValueGrid", [&] { owner->put_ValueGrid(&grid); }},
    };
    // The first stage's fetch probes the grid for its end; the second reads held[0]'s cell. Both
    // reach value on this thread.
    const std::pair<const char*, std::function<void()>> stages[] = {
        {"a fetch's row count", [&] { ReleaseAll(rowset, NextRows(rowset, 3)); }},
        {"a cell read for a binding", [&] { Read(rowset, held[0], 1, DBTYPE_WSTR, 20); }},
    };
    for (const auto& [stage, call] : stages) {
        SCOPED_TRACE(stage);
        // Each stage starts at the first row and holds one row. That row is taken before the hook
        // is set, so its fetch does not arm the hook.
        rowset->RestartPosition(DB_NULL_HCHAPTER);
        held = NextRows(rowset, 1);
        ASSERT_EQ(held.size(), 1u);
        // Only the first value call in a stage starts the second thread; later calls, from either
        // thread, pass straight through.
        std::atomic<bool> armed{true};
        std::atomic<size_t> done{0};
        std::thread second;
        bool blocked = false;
        size_t waitedIn = 0;
        // Outlives the answer: a blocked second thread still ends after it.
        std::promise<void> finished;
        grid.answering = [&](LONG) {
            if (!armed.exchange(false))
                return;
            std::future<void> finishing = finished.get_future();
            // The thread captures by reference; everything it uses lives until the join below.
            second = std::thread([&] {
                // COM must be initialised on each new thread before it calls the rowset; this one
                // joins the multithreaded apartment.
                CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                for (const auto& other : others) {
                    other.second();
                    ++done;
                }
                CoUninitialize();
                finished.set_value();
            });
            // The wait happens inside the answer, so whatever the rowset's call holds on the first
            // thread is still held. Ten seconds without the promise being set counts as blocked.
            blocked = finishing.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
            // done counts finished calls, so it indexes the call still in progress. It is clamped
            // so the message never indexes past others.
            waitedIn = std::min(done.load(), std::size(others) - 1);
        };
        call();
        // If value was never called, no thread was started and there would be nothing to join.
        ASSERT_FALSE(armed) << "the grid was asked";
        // Joined even after a block: the second thread can finish once the answer has returned.
        second.join();
        EXPECT_FALSE(blocked) << "the second thread waited in " << others[waitedIn].first;
        // Cleared so the grid answers plainly while held is released and the next stage fetches.
        grid.answering = nullptr;
        ReleaseAll(rowset, held);
    }
}

namespace
{
CComVariant Decimal(bool negative, BYTE scale, uint32_t high, uint64_t low)
{
    // 0x80 in sign marks a negative value. scale is the power of ten dividing the 96-bit Hi32:Lo64
    // mantissa, so (true, 28, 0, 1) is -1e-28.
    DECIMAL d{};
    d.sign = negative ? 0x80 : 0;
    d.scale = scale;
    d.Hi32 = high;
    d.Lo64 = low;
    CComVariant v;
    // DECIMAL is as large as VARIANT and overlays it whole, with its reserved first field where vt
    // sits. The copy therefore comes first and vt is set after it; the other order would overwrite
    // vt.
    std::memcpy(static_cast<VARIANT*>(&v), &d, sizeof d);
    v.vt = VT_DECIMAL;
    return v;
}
// Whether every surrogate of `text` is in a pair: only such a text has UTF-8.
bool wellFormed(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        // Worked cases: in "a\xD800z" the high surrogate is followed by 'z', so the text is not
        // well formed; "\xDC00" is a low surrogate with no high one before it, so it is not
        // either.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (high || low)
            return false;
    }
    return true;
}
CComVariant OfType(VARTYPE type, double date)
{
    // Writes only vt and the date member, whose days count from the DATE epoch, as the quarter-day
    // case below shows.
    CComVariant v;
    v.vt = type;
    v.date = date;
    return v;
}
} // namespace

// Each value the grid can hold, bound as wide and as narrow text, arrives as a text that
// names that value and no other, or its binding fails with a status: a text that reads back
// as a neighbouring value, or a character replaced, passes for the stored value.
TEST_F(ValueGrids, EveryValueBoundAsTextIsTheStoredValueOrFails)
{
    // The largest VT_UI8, beyond any signed 64-bit integer and beyond the exact range of a double.
    CComVariant unsigned64;
    unsigned64.vt = VT_UI8;
    unsigned64.ullVal = UINT64_MAX;
    CComVariant error;
    error.vt = VT_ERROR;
    // Its case lists no text, so an OK status for it fails the test: only a failed binding passes.
    error.scode = DISP_E_PARAMNOTFOUND;
    // Where a value has several accepted spellings, each of them names that value exactly; a text
    // reading back as a neighbouring value is not in the list.
    struct Case {
        const char* what;
        CComVariant value;
        LONG fieldType;
        std::vector<std::u16string> exact; // the texts that name the value
    } const cases[] = {
        {"a date and a half second",
         OfType(VT_DATE, 45000.0 + 1.5 / 86400),
         qzFieldValueTypeDateField,
         {u"2023-03-15 00:00:01.5", u"2023-03-15 00:00:01.500"}},
        {"a date a millisecond before midnight",
         OfType(VT_DATE, 45000.0 + 86399.999 / 86400),
         qzFieldValueTypeDateField,
         {u"2023-03-15 23:59:59.999"}},
        {"a quarter day before the epoch",
         OfType(VT_DATE, -1.25),
         qzFieldValueTypeDateField,
         {u"1899-12-29 06:00:00"}},
        {"the first day a date holds",
         OfType(VT_DATE, -657434.0),
         qzFieldValueTypeDateField,
         {u"0100-01-01"}},
        {"the largest decimal",
         Decimal(false, 0, 0xFFFFFFFF, UINT64_MAX),
         qzFieldValueTypeNumberField,
         {u"79228162514264337593543950335"}},
        {"the smallest decimal step",
         Decimal(true, 28, 0, 1),
         qzFieldValueTypeNumberField,
         {u"-0.0000000000000000000000000001"}},
        {"the largest unsigned 64-bit integer",
         unsigned64,
         qzFieldValueTypeNumberField,
         {u"18446744073709551615"}},
        {"negative zero", CComVariant(-0.0), qzFieldValueTypeNumberField, {u"-0"}},
        {"a lone high surrogate", CComVariant(u"a\xD800z"), qzFieldValueTypeStringField, {u"a\xD800z"}},
        {"a lone low surrogate", CComVariant(u"\xDC00"), qzFieldValueTypeStringField, {u"\xDC00"}},
        {"an error value", error, qzFieldValueTypeNumberField, {}},
        {"not a number", CComVariant(std::nan("")), qzFieldValueTypeNumberField, {u"NaN", u"nan", u"NAN"}},
        {"minus infinity",
         CComVariant(-HUGE_VAL),
         qzFieldValueTypeNumberField,
         {u"-Infinity", u"-inf", u"-INF"}},
        {"true", CComVariant(true), qzFieldValueTypeBooleanField, {u"True", u"true", u"-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One row in one column of the case's field type.
        TextGrid grid({c.value}, c.fieldType);
        auto rowset = rowsetOver(&grid);
        const auto rows = NextRows(rowset, 1);
        ASSERT_EQ(rows.size(), 1u);
        // 400 and 200 bytes both hold the 30-character decimal texts, so truncation plays no part.
        const ReadCell asWide = Read(rowset, rows[0], 1, DBTYPE_WSTR, 400);
        const ReadCell asNarrow = Read(rowset, rows[0], 1, DBTYPE_STR, 200);
        const std::u16string wideText = wide(asWide);
        const std::string narrowText = narrow(asNarrow);
        // Only an OK status is checked against the list; any failure status passes.
        if (asWide.status == DBSTATUS_S_OK) {
            bool named = false;
            for (const std::u16string& text : c.exact)
                named = named || text == wideText;
            EXPECT_TRUE(named) << "wide text \"" << com::ToUtf8(wideText) << "\"";
        }
        if (asNarrow.status == DBSTATUS_S_OK) {
            // The narrow text is the wide one's UTF-8, where it has one.
            bool named = false;
            for (const std::u16string& text : c.exact)
                named = named || (wellFormed(text) && com::ToUtf8(text) == narrowText);
            EXPECT_TRUE(named) << "narrow text \"" << narrowText << "\"";
        }
        ReleaseAll(rowset, rows);
    }
}

namespace
{
// A TextGrid of two columns, both answering the same values.
class TwoColumnGrid : public TextGrid
{
  public:
    using TextGrid::TextGrid;
    HRESULT ColumnCount(LONG* columns) override
    {
        *columns = 2;
        return S_OK;
    }
    HRESULT ColumnInfo(IQZXRowsetMetaData** out) override
    {
        // Records whether metaData already existed. The second field is added only on the call
        // that created it, so repeated calls keep exactly two fields.
        const bool made = metaData != nullptr;
        // The base creates metaData with its Text field if needed and hands out a reference
        // through out.
        TextGrid::ColumnInfo(out);
        if (!made) {
            CComPtr<IQZXFields> fields;
            metaData->get_DataFields(&fields);
            CComPtr<IDispatch> dispatch;
            datadef::CreateSimpleField(&dispatch);
            CComPtr<IQZXField> field;
            dispatch.QueryInterface(field);
            field->put_Name(CComBSTR(u"Second"));
            field->put_type(qzFieldValueTypeStringField);
            fields->Add(field);
        }
        return S_OK;
    }
};
} // namespace

// A client reads a row's two columns on one thread; while its grid answers the first, a
// second thread puts a grid of one column in its place and asks for the columns. The read
// on the first thread ends with its values or a failure, and never reads past the columns
// the rowset now holds.
TEST_F(ValueGrids, AGridReplacedOnAnotherThreadDuringARead)
{
    // This local, named wide, hides the wide helper inside this test.
    TwoColumnGrid wide({u"a", u"b"});
    TextGrid narrowGrid({u"x", u"y"});
    auto owner = make<IRowsetOnValueGrid>(CLSID_CIRowsetOnValueGrid);
    ASSERT_EQ(owner->put_ValueGrid(&wide), S_OK);
    CComPtr<IRowset> rowset;
    owner.QueryInterface(rowset);
    CComPtr<IQZXRowsetMetaData> described; // made on this thread
    wide.ColumnInfo(&described);
    CComPtr<IQZXRowsetMetaData> alsoDescribed;
    // Both grids' metadata are made here on the test thread, so the second thread's GetColumnInfo
    // finds them already made.
    narrowGrid.ColumnInfo(&alsoDescribed);
    const auto rows = NextRows(rowset, 1);
    ASSERT_EQ(rows.size(), 1u);

    bool replaced = false;
    // Fires on the first value call made during GetData; the flag keeps any later call, such as
    // the second column's read, from starting another thread.
    wide.answering = [&](LONG) {
        if (replaced)
            return;
        replaced = true;
        // The thread is joined inside the answer, so the replacement and GetColumnInfo complete
        // while GetData is still waiting on this value call.
        std::thread([&] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            owner->put_ValueGrid(&narrowGrid);
            CComPtr<IColumnsInfo> columns;
            rowset.QueryInterface(columns);
            DBORDINAL count = 0;
            DBCOLUMNINFO* info = nullptr;
            OLECHAR* names = nullptr;
            columns->GetColumnInfo(&count, &info, &names);
            CoTaskMemFree(info);
            CoTaskMemFree(names);
            CoUninitialize();
        }).join();
    };
    CComPtr<IAccessor> accessor;
    ASSERT_EQ(rowset.QueryInterface(accessor), S_OK);
    // One Bound per column: the bindings place column i's status, length and BSTR at i *
    // sizeof(Bound) within read.
    struct Bound {
        DBSTATUS status;
        DBLENGTH length;
        BSTR value;
    };
    DBBINDING bindings[2]{};
    for (DBORDINAL i = 0; i < 2; ++i) {
        bindings[i].iOrdinal = i + 1;
        bindings[i].obStatus = i * sizeof(Bound) + offsetof(Bound, status);
        bindings[i].obLength = i * sizeof(Bound) + offsetof(Bound, length);
        bindings[i].obValue = i * sizeof(Bound) + offsetof(Bound, value);
        bindings[i].dwPart = DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS;
        // The BSTR pointer is the bound value, so the binding needs room for a pointer only.
        bindings[i].cbMaxLen = sizeof(BSTR);
        bindings[i].wType = DBTYPE_BSTR;
    }
    HACCESSOR handle = 0;
    ASSERT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, 2, bindings, 0, &handle, nullptr), S_OK);
    Bound read[2]{};
    // GetData may end with its values or with a failure; the test asks only that it returns and
    // that the grid was replaced.
    rowset->GetData(rows[0], handle, read);
    EXPECT_TRUE(replaced);
    // Only a column with an OK status carries a BSTR to free.
    for (const Bound& b : read)
        if (b.status == DBSTATUS_S_OK)
            SysFreeString(b.value);
    accessor->ReleaseAccessor(handle, nullptr);
    ReleaseAll(rowset, rows);
}
