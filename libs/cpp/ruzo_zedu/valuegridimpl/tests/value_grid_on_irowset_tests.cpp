// The value grid over an OLE DB rowset: columns as fields, rows read lazily a batch of
// 100 at a time, the listener's brackets, and what a failing provider leaves behind.
#include "memory_rowset.h"

#include "ruzo_zedu/valuegridimpl/rowset_reader.h"
#include "ruzo_zedu/valuegridimpl/value_grid_on_irowset.h"
#include "ruzo_zedu/valuegridimpl/value_grid_tables.h"

#include "datadef/qzx_interfaces.h"

#include "com/oledb_convert.h"
#include "com/safearray.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Each test builds its own grid with no outer object and keeps two interfaces on it: the grid
// itself for reading, and its owner interface for handing rowsets over.
struct Grid {
    CComPtr<ISAValueGrid> grid;
    CComPtr<ISAValueGridOnIRowset> owner;
    Grid()
    {
        // The create call is checked with EXPECT, not ASSERT, so a failure is reported and the
        // test goes on.
        EXPECT_EQ(CreateValueGridOnIRowset(nullptr, ISAValueGrid::iid, grid.out()), S_OK);
        grid.QueryInterface(owner);
    }
    // Passes any object straight through, including null or an object that is no rowset, so tests
    // can see each of those outcomes.
    HRESULT put(IUnknown* rowset) { return owner->put_Rowset(rowset); }
    // Out values are not cleared by the callee: each read clears the caller's first.
    HRESULT value(LONG row, LONG column, CComVariant* cell)
    {
        cell->Clear();
        return grid->value(row, column, cell);
    }
    HRESULT header(LONG column, CComVariant* text)
    {
        text->Clear();
        return grid->Header(column, text);
    }
    LONG rows()
    {
        // Starts at -1 so that a RowCount that writes nothing shows as -1 rather than as an empty
        // grid.
        LONG count = -1;
        grid->RowCount(&count);
        return count;
    }
    bool last()
    {
        // Starts at a value that is neither VARIANT_TRUE nor VARIANT_FALSE, so a call that writes
        // nothing reads as not last.
        VARIANT_BOOL done = 5;
        grid->LastRecordFetched(&done);
        return done == VARIANT_TRUE;
    }
    // Reaches a column's field through the metadata's data fields, taking `index` as the same
    // zero-based column index that value() and Header() take.
    CComPtr<IQZXField> field(LONG index)
    {
        CComPtr<IQZXRowsetMetaData> metaData;
        grid->ColumnInfo(&metaData);
        CComPtr<IQZXFields> fields;
        metaData->get_DataFields(&fields);
        CComPtr<IQZXField> found;
        fields->get_Item(index, &found);
        return found;
    }
};

// Counts the listener's calls and checks that they come in pairs; at each OnValueRead it
// notes the counts the grid gives then.
class Listener : public ISAValueGridListener
{
  public:
    // The listener answers no interface, and its AddRef and Release return fixed counts without
    // freeing anything. Its life is therefore that of its scope in the test, whatever references
    // the grid holds.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT OnValueReading() override
    {
        // A second OnValueReading before the OnValueRead that closes the first would fail here.
        // `pairs` counts the fetches that were started.
        EXPECT_FALSE(reading);
        reading = true;
        ++pairs;
        return S_OK;
    }
    HRESULT OnValueRead() override
    {
        EXPECT_TRUE(reading);
        reading = false;
        // Only tests that set `grid` look at the counts. Calling back into the grid from inside
        // the notification shows what any listener would see at that moment.
        if (grid) {
            grid->RowCount(&rowsSeen);
            grid->LastRecordFetched(&lastSeen);
        }
        return S_OK;
    }
    // Refresh events are not counted; no test here depends on them.
    HRESULT OnValueRefreshing() override { return S_OK; }
    HRESULT OnValueRefreshed() override { return S_OK; }
    bool reading = false;
    int pairs = 0;
    // Not owned: the test sets this to the grid it created and keeps that grid alive for the
    // listener's use.
    ISAValueGrid* grid = nullptr;
    // Stays at -1 when no OnValueRead with a grid ever arrived, which lets a test tell "never
    // notified" from a count of zero.
    LONG rowsSeen = -1;
    VARIANT_BOOL lastSeen = VARIANT_FALSE;
};

// Row i holds LONG i in its one column, so value(r, 0) giving r shows that rows arrive in order
// and land at the right index.
std::vector<std::vector<CComVariant>> numbered(int count)
{
    std::vector<std::vector<CComVariant>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({CComVariant(LONG(i))});
    return rows;
}

// One 4-byte integer column named N. `failing` names the row whose GetData fails, and defaults to
// none.
CComPtr<IRowset> numbers(int count, std::optional<DBROWCOUNT> failing = {})
{
    return MemoryRowset::Make({column(u"N", DBTYPE_I4, 4)}, numbered(count), failing);
}

} // namespace

// Traced cases, with a batch size of 100. Asking for row 2147483647 of 250 rows reads 100, 100 and
// then 50; the short third batch ends the data, so the grid answers S_FALSE with 250 rows, last
// set, after 3 fetches. With exactly 100 rows, row 99 needs one fetch. Row 100 needs a second
// fetch, which finds nothing: the first batch came back full, so the grid could not yet know the
// data had ended. A negative row fetches nothing.
TEST(ValueGridOnIRowset, ReadsBatchesAsRowsAreAsked)
{
    struct Case {
        int rows;
        LONG asked;
        HRESULT result;
        LONG count;
        bool last;
        int fetches;
    } cases[] = {
        {250, 0, S_OK, 100, false, 1},  {250, 2147483647, S_FALSE, 250, true, 3},
        {100, 99, S_OK, 100, false, 1}, {100, 100, S_FALSE, 100, true, 2},
        {0, 0, S_FALSE, 0, true, 1},    {5, -1, S_FALSE, 0, false, 0},
    };
    // Each case gets a fresh grid and listener, so counts from one case never carry into the next.
    for (const Case& c : cases) {
        Grid grid;
        Listener listener;
        // Set before Advise so that the first OnValueRead can already query the grid.
        listener.grid = grid.grid;
        ASSERT_EQ(grid.put(numbers(c.rows)), S_OK);
        // Advised after the put, so the pairs counted are those of the value() call alone.
        EXPECT_EQ(grid.grid->Advise(&listener), S_OK);
        CComVariant value;
        EXPECT_EQ(grid.value(c.asked, 0, &value), c.result) << c.rows << " " << c.asked;
        EXPECT_EQ(grid.rows(), c.count) << c.rows << " " << c.asked;
        EXPECT_EQ(grid.last(), c.last) << c.rows << " " << c.asked;
        EXPECT_EQ(listener.pairs, c.fetches) << c.rows << " " << c.asked;
        EXPECT_FALSE(listener.reading);
        // When nothing was fetched, rowsSeen keeps its -1 and there is nothing to compare.
        if (c.fetches > 0) {
            // The portion is stored and counted before the listener hears of it.
            EXPECT_EQ(listener.rowsSeen, c.count) << c.rows << " " << c.asked;
            EXPECT_EQ(listener.lastSeen != VARIANT_FALSE, c.last) << c.rows << " " << c.asked;
        }
        // The numbered rows make the value read equal the row that was asked for.
        if (c.result == S_OK)
            EXPECT_EQ(value.lVal, c.asked);
        // The listener was declared after the grid, so it is destroyed first. Unadvising here
        // keeps the grid from holding it past that point.
        grid.grid->Unadvise(&listener);
    }
}

// Rows already read are lent whole with the values value() gives; a row not read yet is not
// lent and nothing is read for it, nor for a column the rows lack.
TEST(ValueGridOnIRowset, LendsTheCellsOfRowsReadAndReadsNothingForThem)
{
    // Two rows of two columns; the second row's text cell is empty, so lending an empty value is
    // covered as well.
    Grid grid;
    ASSERT_EQ(grid.put(MemoryRowset::Make(
                  {column(u"N", DBTYPE_I4, 4), column(u"T", DBTYPE_WSTR, 20)},
                  {{CComVariant(LONG(7)), CComVariant(u"seven")}, {CComVariant(LONG(8)), CComVariant()}})),
              S_OK);
    CComPtr<ISAValueGridRowCells> lender;
    ASSERT_EQ(grid.grid.QueryInterface(lender), S_OK);
    // Compares values of any type through their text form. A null BSTR is read as an empty string.
    const auto asText = [](const VARIANT& value) {
        CComVariant text;
        EXPECT_EQ(VariantChangeType(&text, &value, 0, VT_BSTR), S_OK);
        return std::u16string(text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal));
    };
    // The columns are asked for in reverse order, so cells[i] must match columns[i] and not the
    // column's own position.
    const LONG backwards[] = {1, 0};
    // The test never clears these cells, in keeping with cells that are lent rather than copied.
    VARIANT cells[2];
    // Lending never fetches: with nothing read, the call gives S_FALSE and the row count stays 0.
    EXPECT_EQ(lender->LendRowCells(0, 2, backwards, cells), S_FALSE) << "nothing read yet";
    EXPECT_EQ(grid.rows(), 0);

    CComVariant first;
    // Reading row 0 fetches the first batch. Its batch size of 100 takes in both rows, so row 1
    // can be lent too.
    ASSERT_EQ(grid.value(0, 0, &first), S_OK);
    struct Case {
        LONG row;
        HRESULT result;
    } cases[] = {{0, S_OK}, {1, S_OK}, {2, S_FALSE}, {-1, S_FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(lender->LendRowCells(c.row, 2, backwards, cells), c.result);
        if (c.result != S_OK)
            continue;
        for (int i = 0; i < 2; ++i) {
            CComVariant read;
            // Each lent cell must match value() for the same row and column in type as well as in
            // text.
            ASSERT_EQ(grid.value(c.row, backwards[i], &read), S_OK);
            EXPECT_EQ(cells[i].vt, read.vt) << "column " << backwards[i];
            EXPECT_EQ(asText(cells[i]), asText(read)) << "column " << backwards[i];
        }
    }
    // Column 2 does not exist in two-column rows, and that refuses the whole row with S_FALSE. A
    // negative count is an argument error.
    const LONG absent[] = {0, 2};
    EXPECT_EQ(lender->LendRowCells(0, 2, absent, cells), S_FALSE);
    EXPECT_EQ(lender->LendRowCells(0, -1, absent, cells), E_INVALIDARG);
}

// Trace with row 130 failing: the first fetch reads rows 0 to 99. The second reads rows 100 to
// 129, fails at 130 and raises before its batch is added. It still sends its OnValueRead, which
// makes two pairs.
TEST(ValueGridOnIRowset, AFailingProviderEndsTheRequestAndKeepsWhatWasRead)
{
    Grid grid;
    Listener listener;
    ASSERT_EQ(grid.put(numbers(250, 130)), S_OK);
    grid.grid->Advise(&listener);
    CComVariant value;
    EXPECT_EQ(grid.value(99, 0, &value), S_OK);
    EXPECT_EQ(grid.value(150, 0, &value), E_FAIL);
    // A failed read leaves the cell empty; the helper cleared it first, and the grid writes
    // nothing into it.
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(listener.pairs, 2);
    EXPECT_FALSE(listener.reading);
    // The rows after the failure are not skipped: the grid keeps failing there.
    EXPECT_EQ(grid.value(150, 0, &value), E_FAIL);
    // The partial batch of rows 100 to 129 is dropped, so the count stays at the first batch. Last
    // stays false because more-to-fetch is only changed after a batch is stored.
    EXPECT_EQ(grid.rows(), 100);
    EXPECT_FALSE(grid.last());
    // Rows from batches stored before the failure stay readable.
    EXPECT_EQ(grid.value(42, 0, &value), S_OK);
    EXPECT_EQ(value.lVal, 42);
}

// Column sizes become field lengths: wide text doubles (50 becomes 100), narrow text is multiplied
// by four (10 becomes 40), and other types keep their size. An unbounded text column gets the
// largest LONG and becomes a memo field.
TEST(ValueGridOnIRowset, ColumnsBecomeFields)
{
    DBTIMESTAMP stamp{2024, 2, 29, 13, 30, 15, 0};
    DATE when = 0;
    ASSERT_TRUE(com::oledb::DateFromTimestamp(stamp, &when));
    CComVariant date;
    date.vt = VT_DATE;
    date.date = when;
    CComVariant money;
    money.vt = VT_CY;
    // Money in a number column comes back as VT_R8, as the Price case below expects.
    money.cyVal.int64 = 123456; // 12.3456
    auto rowset = MemoryRowset::Make(
        {column(u"Name", DBTYPE_WSTR, 50), column(u"Memo", DBTYPE_WSTR, DB_UNBOUNDED_LENGTH),
         column(u"Code", DBTYPE_STR, 10), column(u"When", DBTYPE_DBTIMESTAMP, 16),
         column(u"Price", DBTYPE_CY, 8), column(u"Count", DBTYPE_I2, 2)},
        {{CComVariant(u"x"), CComVariant(), CComVariant(u"c"), date, money, CComVariant()}});
    Grid grid;
    ASSERT_EQ(grid.put(rowset), S_OK);
    struct Case {
        LONG type, length;
        VARTYPE valueType;
    } cases[] = {
        {qzFieldValueTypeStringField, 100, VT_BSTR},
        {qzFieldValueTypePersistentMemoField, 2147483647, VT_EMPTY},
        {qzFieldValueTypeStringField, 40, VT_BSTR},
        {qzFieldValueTypeDateTimeField, 16, VT_DATE},
        {qzFieldValueTypeNumberField, 8, VT_R8},
        {qzFieldValueTypeInt16sField, 2, VT_EMPTY},
    };
    // The grid must show exactly one column per case, or the loop below would index past the
    // table.
    LONG columns = 0;
    grid.grid->ColumnCount(&columns);
    ASSERT_EQ(columns, LONG(std::size(cases)));
    for (LONG i = 0; i < columns; ++i) {
        LONG type = -1, length = -1;
        grid.field(i)->get_type(&type);
        grid.field(i)->get_Length(&length);
        EXPECT_EQ(type, cases[i].type) << i;
        EXPECT_EQ(length, cases[i].length) << i;
        CComVariant value;
        EXPECT_EQ(grid.value(0, i, &value), S_OK);
        EXPECT_EQ(value.vt, cases[i].valueType) << i;
    }
    CComVariant value;
    // The timestamp must survive as the same DATE it was built from, and the money as its double.
    grid.value(0, 3, &value);
    EXPECT_DOUBLE_EQ(value.date, when);
    grid.value(0, 4, &value);
    EXPECT_DOUBLE_EQ(value.dblVal, 12.3456);
    // Six columns make 0 to 5 valid. Both 6 and -1 are argument errors, and neither writes the
    // cell.
    EXPECT_EQ(grid.value(0, 6, &value), E_INVALIDARG);
    EXPECT_EQ(grid.value(0, -1, &value), E_INVALIDARG);
    EXPECT_EQ(value.vt, VT_EMPTY);

    CComVariant header;
    // The header is the column's name until a heading text is put on its field, and the heading
    // text from then on.
    EXPECT_EQ(grid.header(3, &header), S_OK);
    EXPECT_EQ(std::u16string(header.bstrVal), u"When");
    grid.field(3)->put_HeadingText(CComBSTR(u"Date"));
    EXPECT_EQ(grid.header(3, &header), S_OK);
    EXPECT_EQ(std::u16string(header.bstrVal), u"Date");
    // Unlike value(), a header past the last column succeeds and gives an empty variant.
    EXPECT_EQ(grid.header(9, &header), S_OK);
    EXPECT_EQ(header.vt, VT_EMPTY);
}

TEST(ValueGridOnIRowset, ReplacingTheRowsetReplacesRowsAndColumns)
{
    Grid grid;
    CComVariant value;
    // With no rowset handed over yet, there are no rows, which is S_FALSE and not an error.
    EXPECT_EQ(grid.value(0, 0, &value), S_FALSE);
    ASSERT_EQ(grid.put(numbers(5)), S_OK);
    EXPECT_EQ(grid.value(4, 0, &value), S_OK);
    CComPtr<IUnknown> held;
    grid.owner->get_Rowset(&held);
    EXPECT_NE(held.get(), nullptr);

    // The second rowset replaces both the rows and the columns: row 0 is now text, and row 4 of
    // the five-row rowset is gone.
    ASSERT_EQ(grid.put(MemoryRowset::Make({column(u"A", DBTYPE_WSTR, 5), column(u"B", DBTYPE_I4, 4)},
                                          {{CComVariant(u"new"), CComVariant(LONG(1))}})),
              S_OK);
    EXPECT_EQ(grid.value(0, 0, &value), S_OK);
    EXPECT_EQ(std::u16string(value.bstrVal), u"new");
    EXPECT_EQ(grid.value(4, 0, &value), S_FALSE);

    // Putting null empties the grid: no columns, no rows, and get_Rowset gives null.
    EXPECT_EQ(grid.put(nullptr), S_OK);
    LONG columns = -1;
    grid.grid->ColumnCount(&columns);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(grid.rows(), 0);
    grid.owner->get_Rowset(&held);
    EXPECT_EQ(held.get(), nullptr);

    // An object that is no rowset is refused and leaves the grid empty.
    ASSERT_EQ(grid.put(numbers(5)), S_OK);
    CComPtr<IUnknown> notARowset;
    // Another value grid, asked for IUnknown, stands in for an object that has no IRowset.
    CreateValueGridOnIRowset(nullptr, IUnknown::iid, notARowset.out());
    // The put empties the grid before it queries the object, so the refusal also drops the five
    // rows put just before.
    EXPECT_EQ(grid.put(notARowset), E_NOINTERFACE);
    EXPECT_EQ(grid.value(0, 0, &value), S_FALSE);
    EXPECT_EQ(grid.rows(), 0);
    // Refresh answers S_FALSE on the emptied grid.
    EXPECT_EQ(grid.grid->Refresh(), S_FALSE);
}

TEST(ValueGridOnIRowset, ListenersAreKeptOnce)
{
    Grid grid;
    Listener listener;
    // Advising null is not an error; it is answered S_FALSE, as is advising the same listener
    // twice.
    EXPECT_EQ(grid.grid->Advise(nullptr), S_FALSE);
    EXPECT_EQ(grid.grid->Advise(&listener), S_OK);
    EXPECT_EQ(grid.grid->Advise(&listener), S_FALSE);
    ASSERT_EQ(grid.put(numbers(3)), S_OK);
    CComVariant value;
    // One fetch reads all three rows. A single pair shows that the listener is held once, and that
    // the put itself sent no notifications.
    grid.value(0, 0, &value);
    EXPECT_EQ(listener.pairs, 1);
    EXPECT_EQ(grid.grid->Unadvise(&listener), S_OK);
    // Unadvising a listener not held, or null, is answered S_FALSE.
    EXPECT_EQ(grid.grid->Unadvise(&listener), S_FALSE);
    EXPECT_EQ(grid.grid->Unadvise(nullptr), S_FALSE);
}

// Row entries released by one fetch are reused by the next: a row still held keeps its
// value, a new row has its own value and one reference, a released handle stays invalid.
TEST(RowsetProvider, ReusedRowEntriesBelongToTheirNewRows)
{
    std::vector<std::vector<CComVariant>> texts;
    for (const char16_t* text : {u"r0", u"r1", u"r2", u"r3"})
        texts.push_back({CComVariant(text)});
    CComPtr<IRowset> rowset = MemoryRowset::Make({column(u"T", DBTYPE_WSTR, 10)}, texts);
    CComPtr<IAccessor> accessors;
    ASSERT_EQ(rowset.QueryInterface(accessors), S_OK);
    // A single binding of column ordinal 1's value as a VARIANT, with no length or status parts.
    DBBINDING binding{};
    binding.iOrdinal = 1;
    binding.dwPart = DBPART_VALUE;
    binding.wType = DBTYPE_VARIANT;
    binding.cbMaxLen = sizeof(VARIANT);
    HACCESSOR accessor = DB_NULL_HACCESSOR;
    ASSERT_EQ(accessors->CreateAccessor(DBACCESSOR_ROWDATA, 1, &binding, sizeof(VARIANT), &accessor, nullptr),
              S_OK);
    const auto text = [&](HROW row) {
        CComVariant value;
        EXPECT_EQ(rowset->GetData(row, accessor, &value), S_OK);
        return value.vt == VT_BSTR ? std::u16string(value.bstrVal) : std::u16string(u"(not text)");
    };
    // Passing a filled `into` makes GetNextRows write the handles into the caller's array instead
    // of allocating one.
    const auto fetch = [&](HROW* into) {
        DBCOUNTITEM obtained = 0;
        EXPECT_EQ(rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 2, &obtained, &into), S_OK);
        EXPECT_EQ(obtained, 2u);
    };
    HROW first[2], second[2];
    fetch(first);
    DBREFCOUNT refs = 0;
    // A count of zero after the release means this handle's entry is free, so the next fetch can
    // reuse it.
    ASSERT_EQ(rowset->ReleaseRows(1, &first[0], nullptr, &refs, nullptr), S_OK);
    EXPECT_EQ(refs, 0u);
    fetch(second);
    // The row still held keeps its own value even though its neighbour's entry was reused.
    EXPECT_EQ(text(first[1]), u"r1");
    EXPECT_EQ(text(second[0]), u"r2");
    EXPECT_EQ(text(second[1]), u"r3");
    DBROWSTATUS status = DBROWSTATUS_S_OK;
    // A handle fully released is refused even if its entry now serves another row.
    EXPECT_EQ(rowset->AddRefRows(1, &first[0], nullptr, &status), DB_E_ERRORSOCCURRED);
    EXPECT_EQ(status, DBROWSTATUS_E_INVALID);
    ASSERT_EQ(rowset->ReleaseRows(2, second, nullptr, nullptr, nullptr), S_OK);
    ASSERT_EQ(rowset->ReleaseRows(1, &first[1], nullptr, &refs, nullptr), S_OK);
    EXPECT_EQ(refs, 0u);
    EXPECT_EQ(rowset->GetData(second[0], accessor, &binding), DB_E_BADROWHANDLE);
    accessors->ReleaseAccessor(accessor, nullptr);
}

// A cell read for a VARIANT binding is handed over rather than copied: the row read again
// gives the same values, and a grid holds the same whether the rows carry their values or
// have each cell read when asked.
TEST(RowsetProvider, CellsReadOneByOneComeWholeEveryTime)
{
    // The cells include an empty string and an empty variant, so handing over is checked for
    // values with nothing to copy.
    const std::vector<std::vector<CComVariant>> values = {
        {CComVariant(u"first text"), CComVariant(LONG(7)), CComVariant()},
        {CComVariant(u""), CComVariant(2.5), CComVariant(u"x")},
    };
    const std::vector<com::oledb::RowsetProvider::Column> columns = {
        column(u"T", DBTYPE_WSTR, 20), column(u"N", DBTYPE_R8, 8), column(u"U", DBTYPE_WSTR, 20)};
    const auto asText = [](const VARIANT& value) {
        CComVariant text;
        if (value.vt == VT_EMPTY)
            return std::u16string(u"(empty)");
        EXPECT_EQ(VariantChangeType(&text, &value, 0, VT_BSTR), S_OK);
        return std::u16string(text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal));
    };
    // Both provider modes are run: rows that carry their values, and cells read only when GetData
    // asks for them.
    for (const bool cellByCell : {false, true}) {
        SCOPED_TRACE(cellByCell ? "cell by cell" : "rows carrying their values");
        CComPtr<IRowset> rowset = MemoryRowset::Make(columns, values, {}, cellByCell);
        CComPtr<IAccessor> accessors;
        ASSERT_EQ(rowset.QueryInterface(accessors), S_OK);
        DBBINDING bindings[3]{};
        for (int c = 0; c < 3; ++c) {
            bindings[c].iOrdinal = DBORDINAL(c + 1);
            // Each binding writes its VARIANT at its column's slot, matching the array of three
            // cells read below.
            bindings[c].obValue = DBBYTEOFFSET(c) * sizeof(VARIANT);
            bindings[c].dwPart = DBPART_VALUE;
            bindings[c].wType = DBTYPE_VARIANT;
            bindings[c].cbMaxLen = sizeof(VARIANT);
        }
        HACCESSOR accessor = DB_NULL_HACCESSOR;
        ASSERT_EQ(accessors->CreateAccessor(DBACCESSOR_ROWDATA, 3, bindings, 3 * sizeof(VARIANT), &accessor,
                                            nullptr),
                  S_OK);
        HROW handles[2];
        HROW* into = handles;
        DBCOUNTITEM obtained = 0;
        ASSERT_EQ(rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 2, &obtained, &into), S_OK);
        // Every row is read twice; a cell handed over on the first read must still be whole on the
        // second.
        for (int read = 0; read < 2; ++read)
            for (size_t r = 0; r < 2; ++r) {
                CComVariant cells[3];
                ASSERT_EQ(rowset->GetData(handles[r], accessor, cells), S_OK);
                for (size_t c = 0; c < 3; ++c) {
                    SCOPED_TRACE(testing::Message() << "read " << read << ", row " << r << ", column " << c);
                    EXPECT_EQ(cells[c].vt, values[r][c].vt);
                    EXPECT_EQ(asText(cells[c]), asText(values[r][c]));
                }
            }
        rowset->ReleaseRows(2, handles, nullptr, nullptr, nullptr);
        accessors->ReleaseAccessor(accessor, nullptr);

        // The same data through a grid must give the same text and number in either mode.
        Grid grid;
        ASSERT_EQ(grid.put(MemoryRowset::Make(columns, values, {}, cellByCell)), S_OK);
        CComVariant text, number;
        ASSERT_EQ(grid.value(0, 0, &text), S_OK);
        ASSERT_EQ(grid.value(1, 1, &number), S_OK);
        EXPECT_EQ(std::u16string(text.bstrVal, SysStringLen(text.bstrVal)), u"first text");
        EXPECT_EQ(number.vt, VT_R8);
        EXPECT_EQ(number.dblVal, 2.5);
    }
}

// A value without text fails its text binding alone, with the status a binding of another
// type gives for a value it cannot take; the row's other bindings are still written.
TEST(RowsetProvider, AValueWithoutTextFailsItsTextBindingAlone)
{
    CComVariant farDate;
    farDate.vt = VT_DATE;
    // A DATE so far out that neither text nor a timestamp can hold it, as the DATAOVERFLOW cases
    // expect.
    farDate.date = 1e10;
    CComVariant bytes;
    // An array of three bytes has no text form; the cases expect it to be refused as a value that
    // cannot be converted.
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
    CComVariant error;
    error.vt = VT_ERROR;
    error.scode = E_FAIL;
    const struct {
        const CComVariant& value;
        DBTYPE type;
        DBSTATUS status;
    } cases[] = {
        {farDate, DBTYPE_WSTR, DBSTATUS_E_DATAOVERFLOW},
        {farDate, DBTYPE_BSTR, DBSTATUS_E_DATAOVERFLOW},
        {farDate, DBTYPE_DBTIMESTAMP, DBSTATUS_E_DATAOVERFLOW},
        {bytes, DBTYPE_WSTR, DBSTATUS_E_CANTCONVERTVALUE},
        {bytes, DBTYPE_I4, DBSTATUS_E_CANTCONVERTVALUE},
        {error, DBTYPE_STR, DBSTATUS_E_CANTCONVERTVALUE},
    };
    for (const auto& c : cases)
        for (const bool cellByCell : {false, true}) {
            SCOPED_TRACE(testing::Message() << "vt " << c.value.vt << " as type " << c.type
                                            << (cellByCell ? ", cell by cell" : ""));
            CComPtr<IRowset> rowset = MemoryRowset::Make(
                {column(u"V", DBTYPE_VARIANT, sizeof(VARIANT)), column(u"N", DBTYPE_I4, 4)},
                {{c.value, CComVariant(LONG(5))}}, {}, cellByCell);
            CComPtr<IAccessor> accessors;
            ASSERT_EQ(rowset.QueryInterface(accessors), S_OK);
            struct {
                DBSTATUS status[2];
                DBLENGTH length[2];
                BYTE value[64];
                LONG number;
            } buffer{};
            DBBINDING bindings[2]{};
            for (int b = 0; b < 2; ++b) {
                bindings[b].iOrdinal = DBORDINAL(b + 1);
                // Each binding's status and length go into its own slot of the arrays at the head
                // of the buffer.
                bindings[b].obStatus = offsetof(decltype(buffer), status) + b * sizeof(DBSTATUS);
                bindings[b].obLength = offsetof(decltype(buffer), length) + b * sizeof(DBLENGTH);
                bindings[b].dwPart = DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS;
            }
            bindings[0].obValue = offsetof(decltype(buffer), value);
            bindings[0].wType = c.type;
            // Sixty-four bytes is the room each tested type gets for its value.
            bindings[0].cbMaxLen = sizeof buffer.value;
            bindings[1].obValue = offsetof(decltype(buffer), number);
            bindings[1].wType = DBTYPE_I4;
            bindings[1].cbMaxLen = sizeof buffer.number;
            HACCESSOR accessor = DB_NULL_HACCESSOR;
            ASSERT_EQ(
                accessors->CreateAccessor(DBACCESSOR_ROWDATA, 2, bindings, sizeof buffer, &accessor, nullptr),
                S_OK);
            HROW handle = DB_NULL_HROW;
            HROW* into = &handle;
            DBCOUNTITEM obtained = 0;
            ASSERT_EQ(rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 1, &obtained, &into), S_OK);
            // DB_S_ERRORSOCCURRED reports that some bindings failed and the rest were written. The
            // integer column still holds 5 with status OK.
            EXPECT_EQ(rowset->GetData(handle, accessor, &buffer), DB_S_ERRORSOCCURRED);
            EXPECT_EQ(buffer.status[0], c.status);
            EXPECT_EQ(buffer.status[1], DBSTATUS(DBSTATUS_S_OK));
            EXPECT_EQ(buffer.number, 5);
            rowset->ReleaseRows(1, &handle, nullptr, nullptr, nullptr);
            accessors->ReleaseAccessor(accessor, nullptr);
        }
}

namespace
{
// Whether money of `amount` arriving for a number column is taken as the general conversion
// there and back says: a number exactly when that gives the same money, money otherwise.
bool MoneyTakenAsTheConversionBothWaysSays(int64_t amount)
{
    // All three start out empty. None of them ever holds owned memory (only CY and R8), so none of
    // them is cleared.
    VARIANT money, asNumber, back;
    VariantInit(&money);
    VariantInit(&asNumber);
    VariantInit(&back);
    money.vt = VT_CY;
    money.cyVal.int64 = amount;
    // `exact` holds only when money turned into a double and back gives the same 64-bit amount.
    const bool exact = SUCCEEDED(VariantChangeType(&asNumber, &money, 0, VT_R8)) &&
                       SUCCEEDED(VariantChangeType(&back, &asNumber, 0, VT_CY)) && back.cyVal.int64 == amount;
    // A plain copy is enough, since a CY value owns nothing.
    VARIANT cell = money;
    TakeColumnType(&cell, VT_R8);
    return exact ? cell.vt == VT_R8 && cell.dblVal == asNumber.dblVal
                 : cell.vt == VT_CY && cell.cyVal.int64 == amount;
}
} // namespace

TEST(ValueGridOnIRowset, MoneyInANumberColumnIsANumberOnlyWhereThatIsExact)
{
    // Zero, small amounts of both signs, the two ends of the int64 range, the value next to the
    // top end, and large amounts of both signs.
    const int64_t amounts[] = {0,
                               1,
                               -1,
                               123456,
                               -50000,
                               12345678901234567,
                               INT64_MAX,
                               INT64_MIN,
                               INT64_MAX - 1,
                               9007199254740993,
                               -9007199254740993};
    for (const int64_t amount : amounts)
        EXPECT_TRUE(MoneyTakenAsTheConversionBothWaysSays(amount)) << amount;
}

// The same over generated sums: anywhere in the range of money, and spread evenly over each
// length from 50 to 63 bits, where a double stops holding every ten-thousandth (sixteen sums a
// case, so that each length meets enough of them).
RC_GTEST_PROP(ValueGridOnIRowset, MoneyInANumberColumnIsANumberExactlyWhereTheConversionGivesItBack, ())
{
    // Each amount of chosen length sets bit `bits` and keeps the random low bits below it: with
    // bits 50 and low 5, it is 2^50 + 5. Since inRange stops before its upper end, bits is at most
    // 62. The magnitude therefore stays below 2^63 and can be negated.
    const auto ofLength = rc::gen::map(
        rc::gen::tuple(rc::gen::inRange(50, 63), rc::gen::arbitrary<uint64_t>(), rc::gen::arbitrary<bool>()),
        [](const std::tuple<int, uint64_t, bool>& t) {
            const auto [bits, low, negative] = t;
            const uint64_t top = uint64_t(1) << bits;
            const int64_t magnitude = int64_t(top | (low & (top - 1)));
            return negative ? -magnitude : magnitude;
        });
    // Sixteen amounts per case, each either any int64 or one of the chosen lengths.
    const auto amounts = *rc::gen::container<std::vector<int64_t>>(
        16, rc::gen::oneOf(rc::gen::arbitrary<int64_t>(), ofLength));
    for (const int64_t amount : amounts)
        RC_ASSERT(MoneyTakenAsTheConversionBothWaysSays(amount));
}

// Looks each member up by name in its dispatch table and checks the DISPID that comes back.
TEST(ValueGridTypeTables, MembersHaveTheirDispatchIds)
{
    struct Case {
        const com::dispatch::InterfaceTable* table;
        const char16_t* name;
        DISPID id;
    } cases[] = {
        {&valuegrid::valueGridTable, u"RowCount", 1},
        {&valuegrid::valueGridTable, u"ColumnCount", 2},
        {&valuegrid::valueGridTable, u"Header", 3},
        {&valuegrid::valueGridTable, u"value", 4},
        {&valuegrid::valueGridTable, u"LastRecordFetched", 6},
        {&valuegrid::valueGridTable, u"ColumnInfo", 7},
        {&valuegrid::valueGridTable, u"Refresh", 8},
        {&valuegrid::valueGridTable, u"Advise", 20},
        {&valuegrid::valueGridTable, u"Unadvise", 21},
        {&valuegrid::valueGridListenerTable, u"OnValueReading", 1},
        {&valuegrid::valueGridListenerTable, u"OnValueRead", 2},
        {&valuegrid::valueGridListenerTable, u"OnValueRefreshing", 3},
        {&valuegrid::valueGridListenerTable, u"OnValueRefreshed", 4},
        {&valuegrid::valueGridOnIRowsetTable, u"Rowset", 1},
    };
    for (const Case& c : cases) {
        std::u16string name = c.name;
        // The name is copied into a string the test owns, because the lookup takes LPOLESTR, a
        // non-const pointer.
        LPOLESTR names[] = {name.data()};
        // Starts at -9, a value none of the cases expect, so an id left unwritten fails the
        // comparison.
        DISPID id = -9;
        EXPECT_EQ(com::dispatch::GetIDsOfNames(*c.table, names, 1, &id), S_OK);
        EXPECT_EQ(id, c.id);
    }
}
