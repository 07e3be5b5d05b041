// What the control knows of its source without a window: the column map, the values the
// grid pulls, how the grid is filled and which block a copy covers; and the copy views.
#include "value_grid_doubles.h"
#include "valuegridcontrol/value_grid_binding.h"

#include "uilib/clipboard/value_grid_text.h"
#include "uilib/value_grid_row_cells.h"

#include "com/bstr.h"
#include "com/error_info.h"

#include <gtest/gtest.h>

namespace
{
using namespace valuegridcontrol;
using namespace valuegridtest;

// The model the grid pulls from: the binding's answers.
class BindingModel final : public IGridValueModel
{
  public:
    // Holds a reference to the binding, so the binding must outlive the model.
    explicit BindingModel(const ValueGridBinding& binding) : binding_(binding) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IUnknown::iid || iid == IGridValueModel::iid) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Release never deletes, since the model lives on the stack; refs only counts what views hold,
    // for the tests to check.
    ULONG Release() override { return --refs; }
    HRESULT GetGridValue(LONG row, LONG col, VARIANT* value) override
    {
        return binding_.GridValue(row, col, value);
    }
    ULONG refs = 0;

  private:
    const ValueGridBinding& binding_;
};

// A listener that only notes the calls.
class NullListener final : public ISAValueGridListener
{
  public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT OnValueReading() override { return S_OK; }
    HRESULT OnValueRead() override { return S_OK; }
    HRESULT OnValueRefreshing() override { return S_OK; }
    HRESULT OnValueRefreshed() override { return S_OK; }
    ULONG refs = 0;
};

// The fields the sources are built with; column 1 is an Int32 and column 2 a memo.
const std::vector<FieldColumn> kThreeFields = {{u"Name", qzFieldValueTypeStringField},
                                               {u"Size", qzFieldValueTypeInt32sField},
                                               {u"Notes", qzFieldValueTypePersistentMemoField}};

class Binding : public ::testing::Test
{
  protected:
    // Clearing here unadvises the listener from whatever source the test left set.
    void TearDown() override { binding.Clear(&listener); }
    // Going by the tests below, this source has 250 records, of which it reads 100 at first.
    LazySource source{kThreeFields, 250, 100};
    NullListener listener;
    ValueGridBinding binding;
    GridDouble grid;
};

TEST_F(Binding, VisibleColumnsChooseAndOrderTheSourcesColumnsAndAnAbsentFieldGetsNoValues)
{
    ASSERT_EQ(binding.SetSource(&source, &listener), S_OK);
    // An empty map means grid column i is source column i.
    EXPECT_TRUE(binding.ColumnMap().empty()) << "without visible columns the columns pass unchanged";
    EXPECT_EQ(source.listeners.size(), 1u);

    CComPtr<IQZXField> notes, size, size2, stranger = MakeField({u"Stranger", qzFieldValueTypeStringField});
    source.fields->get_Item(2, &notes);
    source.fields->get_Item(1, &size);
    const CComPtr<IQZXFields> visible = MakeFields({notes, stranger, size});
    const uilib::CallOut call(nullptr, nullptr);
    ASSERT_TRUE(binding.SetVisibleColumns(call, visible));
    EXPECT_FALSE(binding.SetVisibleColumns(call, visible)) << "the same collection changes nothing";
    ASSERT_EQ(binding.RebuildColumnMap(), S_OK);
    // Notes is source column 2, Size is column 1, and the field the source lacks maps to -1.
    EXPECT_EQ(binding.ColumnMap(), (std::vector<LONG>{2, -1, 1}));
    EXPECT_EQ(binding.ShownColumnCount(), 3);

    struct Cell {
        LONG row, col;
        HRESULT result;
        CComVariant value;
    };
    // Grid row 0 is the header and grid row r is record r - 1, so row 5 is record 4, and grid
    // column 2 is source column 1 through the map.
    const Cell cells[] = {
        {0, 0, S_OK, CComVariant(u"Notes")},
        {0, 1, S_OK, CComVariant(u"Stranger")}, // the header names the field the source lacks
        {1, 0, S_OK, CComVariant(LONG(2))},     // record 0 of source column 2
        {5, 2, S_OK, CComVariant(LONG(401))},
        {1, 1, E_INVALIDARG, CComVariant()}, // asked with column -1: no value
        {1, 3, E_INVALIDARG, CComVariant()}, // beyond the map
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE(testing::Message() << cell.row << "," << cell.col);
        CComVariant value;
        EXPECT_EQ(binding.GridValue(cell.row, cell.col, &value), cell.result);
        ASSERT_EQ(value.vt, cell.value.vt);
        if (value.vt == VT_BSTR)
            EXPECT_EQ(Text(value), Text(cell.value));
        else
            EXPECT_EQ(value.lVal, cell.value.lVal);
    }
    // A null out-pointer is refused before any lookup.
    EXPECT_EQ(binding.GridValue(0, 0, nullptr), E_POINTER);

    binding.SetSource(nullptr, &listener);
    EXPECT_TRUE(source.listeners.empty()) << "the old source is unadvised";
    CComVariant nothing;
    // With no source, every cell reads as empty and succeeds.
    EXPECT_EQ(binding.GridValue(1, 0, &nothing), S_OK);
    EXPECT_EQ(nothing.vt, VT_EMPTY);
}

TEST_F(Binding, AFullReloadShowsTheReadRowsAndOneMoreWhileTheSourceHasMore)
{
    binding.SetSource(&source, &listener);
    ReloadGrid(&grid, binding, true);
    // 102 rows come from 1 header row, the 100 read records and 1 more that stands for the unread
    // rest.
    EXPECT_EQ(grid.rows, 102) << "header, 100 records and one more";
    EXPECT_EQ(grid.cols, 3);
    EXPECT_EQ(grid.fixedRows, 1);
    EXPECT_EQ(grid.calls,
              (std::vector<std::string>{"ResizeGrid 0 0 0 0 plain 0", "ResizeGrid 102 3 0 0 plain 0",
                                        "ResizeGrid -1 -1 1 0 face 0", "SetSelectedEx 1 0 1 3",
                                        "EnsureVisibility 1 0"}));

    grid.calls.clear();
    ReloadGrid(&grid, binding, false);
    // A partial reload changes nothing when the row count has not moved.
    EXPECT_TRUE(grid.calls.empty()) << "a partial reload of an unchanged size does nothing";

    // The selection is moved off the first record so that the next reload has to keep it.
    grid.SetSelectedEx(40, 0, 1, 3);
    grid.calls.clear();
    CComVariant value;
    // Asking for record 150 makes the source read its next batch, so 200 records are read and the
    // grid has 202 rows.
    source.value(150, 0, &value); // the next batch
    ReloadGrid(&grid, binding, false);
    EXPECT_EQ(grid.rows, 202);
    EXPECT_EQ(grid.calls.back(), "SetSelectedEx 40 0 1 3") << "the selected row is kept";

    source.value(kReadEverything, 0, &value);
    ReloadGrid(&grid, binding, false);
    // 251 rows come from the header plus 250 records; the placeholder row goes once the source has
    // no more.
    EXPECT_EQ(grid.rows, 251) << "no extra row once everything is read";

    binding.SetSource(nullptr, &listener);
    grid.calls.clear();
    ReloadGrid(&grid, binding, true);
    // Without a source, only the header row stays, with no columns.
    EXPECT_EQ(grid.calls,
              (std::vector<std::string>{"ResizeGrid 0 0 0 0 plain 0", "ResizeGrid 1 0 1 0 face 4"}));
}

TEST_F(Binding, LastRecordReadsTheSourceToItsEnd)
{
    binding.SetSource(&source, &listener);
    // 249 is the index of the last of the 250 records, known only once the source has been read to
    // its end.
    EXPECT_EQ(binding.LastRecord(102), 249);
    EXPECT_TRUE(binding.ReadEverything());
    EXPECT_EQ(binding.RowCount(), 250);
}

TEST_F(Binding, ACopyCoversTheSelectionOrTheWholeGrid)
{
    binding.SetSource(&source, &listener);
    ReloadGrid(&grid, binding, true);
    struct Case {
        const char* name;
        bool selectionOnly;
        LONG selRow, selCol, selRows, selCols;
        GridBlock block;
    };
    // The whole grid is read to its end first; the grid double does not grow by itself, so
    // its 102 rows stand for the grid as it is.
    const Case cases[] = {
        {"selection", true, 5, 1, 3, 2, {5, 1, 3, 2}},
        {"whole grid asked for", false, 5, 1, 3, 2, {1, 0, 101, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetSelectedEx(c.selRow, c.selCol, c.selRows, c.selCols);
        // With selectionOnly the block is the selection itself. Otherwise it is rows 1..101 of the
        // double's 102 rows (the header is left out) across all 3 columns.
        const GridBlock block = CopyBlock(&grid, binding, c.selectionOnly);
        EXPECT_EQ(block.firstRow, c.block.firstRow);
        EXPECT_EQ(block.firstCol, c.block.firstCol);
        EXPECT_EQ(block.rows, c.block.rows);
        EXPECT_EQ(block.cols, c.block.cols);
    }
    // Asking for the whole grid read the source to its end.
    EXPECT_TRUE(binding.ReadEverything());
    ReloadGrid(&grid, binding, false);
    // A selection over every record and column is the whole grid.
    grid.SetSelectedEx(1, 0, 250, 3);
    const GridBlock all = CopyBlock(&grid, binding, true);
    EXPECT_EQ(all.firstRow, 1);
    EXPECT_EQ(all.rows, 250);
    EXPECT_EQ(all.cols, 3);
}

namespace
{
// Lends the rows of a table held in memory, as a source keeping its rows does.
class RowLender final : public ISAValueGridRowCells
{
  public:
    explicit RowLender(std::vector<std::vector<CComVariant>> rows) : rows_(std::move(rows)) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT LendRowCells(LONG row, LONG count, const LONG* columns, VARIANT* cells) override
    {
        // A row outside the table gives S_FALSE and fills no cells.
        if (row < 0 || size_t(row) >= rows_.size())
            return S_FALSE;
        for (LONG i = 0; i < count; ++i)
            cells[i] = rows_[size_t(row)][size_t(columns[i])];
        return S_OK;
    }

  private:
    std::vector<std::vector<CComVariant>> rows_;
};
} // namespace

// The screen shows a cell its source could not read as the error's text; a copy view hands
// the copy the error itself, whether the source lends its rows or each cell is read as
// stored, and the copy is refused naming the cell.
TEST_F(Binding, ACopyViewHandsErrorsOnForTheCopyToRefuse)
{
    CComVariant error;
    error.vt = VT_ERROR;
    error.scode = E_FAIL;
    const std::vector<std::vector<CComVariant>> table = {{CComVariant(u"a"), CComVariant(LONG(1))},
                                                         {CComVariant(u"b"), error},
                                                         {CComVariant(u"c"), CComVariant(LONG(3))}};
    LazySource source{{{u"A", qzFieldValueTypeStringField}, {u"B", qzFieldValueTypeInt32sField}}, 3, 10};
    // The source's cells come from the table, so the error sits at record 1, column 1, which is
    // grid row 2.
    source.cell = [&](LONG row, LONG column) { return table[size_t(row)][size_t(column)]; };
    binding.SetSource(&source, &listener);
    BindingModel model(binding);
    CComVariant shown;
    ASSERT_EQ(model.GetGridValue(2, 1, &shown), S_OK);
    // E_FAIL's code is formatted by MakeShownValue for the screen.
    EXPECT_EQ(Text(shown), u"(error 0x80004005)");

    RowLender lender(table);
    const auto readStored = [this](LONG row, LONG col, VARIANT* value) {
        return binding.StoredValue(row, col, value);
    };
    const struct {
        const char* how;
        SourceRows rows;
        ReadStored read;
    } cases[] = {
        {"rows lent by the source", SourceRows{&lender, -1, {0, 1}}, {}},
        {"cells read as stored", {}, readStored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const CComPtr<ISAValueGrid> view =
            MakeGridBlockView(&model, GridBlock{1, 0, 3, 2}, {}, c.rows, c.read);
        ASSERT_TRUE(view);
        BSTR text = nullptr;
        // The error refuses the whole copy: no text is handed out, and the error info names the
        // cell.
        EXPECT_EQ(ValueGridToText(view, &text), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(text, nullptr);
        CComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
        CComBSTR description;
        info->GetDescription(&description);
        EXPECT_NE(std::u16string(description.view()).find(u"row 2, column \"B\" holds the error 0x80004005"),
                  std::u16string::npos);
    }
    // The local source ends before TearDown, so it has to be unadvised here.
    binding.Clear(&listener);
}

TEST_F(Binding, ACopyViewShowsItsBlockAsTextAndIsACountedValueGrid)
{
    LazySource small{{{u"A", qzFieldValueTypeStringField}, {u"B", qzFieldValueTypeInt32sField}}, 3, 10};
    small.cell = [](LONG row, LONG column) {
        if (row == 1 && column == 1)
            return CComVariant();
        // Record 1's column B is empty, column A holds "last" only on record 2, and column B
        // otherwise holds the record's number.
        return column == 0 ? CComVariant(row == 2 ? u"last" : u"text") : CComVariant(LONG(row));
    };
    binding.SetSource(&small, &listener);
    BindingModel model(binding);
    CComPtr<ISAValueGrid> view = MakeGridBlockView(&model, GridBlock{1, 0, 3, 2});
    ASSERT_TRUE(view);
    // The view took one reference on the model while it was made.
    EXPECT_EQ(model.refs, 1u) << "the view keeps the model while it lives";
    BSTR text = nullptr;
    ASSERT_EQ(ValueGridToText(view, &text), S_OK);
    EXPECT_EQ(std::u16string(text, SysStringLen(text)),
              u"\"A\"\t\"B\"\t\n\"text\"\t\"0\"\t\n\"text\"\t\t\n\"last\"\t\"2\"\t\n");
    SysFreeString(text);

    CComPtr<IUnknown> unknown;
    EXPECT_EQ(view->QueryInterface(IUnknown::iid, unknown.out()), S_OK);
    CComPtr<IGridValueModel> notOne;
    EXPECT_EQ(view->QueryInterface(IGridValueModel::iid, notOne.out()), E_NOINTERFACE);
    CComVariant past;
    // Row 3 is past the view's three rows.
    EXPECT_EQ(view->value(3, 0, &past), S_FALSE);
    VARIANT_BOOL last = VARIANT_FALSE;
    EXPECT_EQ(view->LastRecordFetched(&last), S_OK);
    EXPECT_EQ(last, VARIANT_TRUE);
    // A view accepts no listeners.
    EXPECT_EQ(view->Advise(&listener), E_NOTIMPL);
    unknown.Release();
    view.Release();
    // Once both references to the view are gone, it has released the model.
    EXPECT_EQ(model.refs, 0u) << "and lets it go";
    // This small source also ends before TearDown, so it is unadvised here.
    binding.Clear(&listener);
}

} // namespace
