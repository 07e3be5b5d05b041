// The grid control against a client that passes the extremes of every argument, and
// against saved states no one wrote by hand: each call either keeps within the grid or is
// refused with the grid as it was, and large grids stay lazy.
#include "hosted_grid_fixture.h"

#include "gridengine/grid_limits.h"
#include "scripted_value_model.h"

#include "uilib/gdi/device.h"

#include <cstring>
#include <functional>

namespace
{
using namespace gridtest;

constexpr LONG kLargest = 2147483647;

class HostileClient : public HostedGrid
{
  public:
    // What a refused call must leave: the shape, a written cell, the selection and a width.
    struct State {
        LONG rows, cols, fixedRows, fixedCols;
        char kind11;
        LONG selectedRows, colWidth1, colFormatLast;
        bool operator==(const State&) const = default;
    };
    State Read()
    {
        auto& grid = Impl().Grid();
        State s{grid.RowCount(),
                grid.ColCount(),
                grid.FixedRows(),
                grid.FixedCols(),
                grid.GetCell(1, 1, false)->Type(),
                0,
                0,
                0};
        control->get_NumSelectedRows(&s.selectedRows);
        control->get_ColWidth(1, &s.colWidth1);
        control->get_ColFormat(gridengine::kMaxCols - 1, &s.colFormatLast);
        return s;
    }
    HRESULT Call(DISPID id, std::vector<VARIANT> arguments, WORD kind = DISPATCH_METHOD)
    {
        return InvokeByDispid(Dispatch(), id, kind, std::move(arguments));
    }
    LONG Get(DISPID id, std::vector<VARIANT> arguments = {})
    {
        CComVariant result;
        EXPECT_EQ(InvokeByDispid(Dispatch(), id, DISPATCH_PROPERTYGET, std::move(arguments), &result), S_OK);
        return result.lVal;
    }
    // A row far down that still has no cells of its own.
    bool Lazy(int row) { return Impl().Grid().GetRowByLogical(row)->CellCount() == 0; }
    // The cells of `rows` rows of one column in the font of the first of them at a size.
    void SetFontSize(LONG row, LONG col, LONG rows, LONG points)
    {
        CComPtr<IFormatDesc> format;
        ASSERT_EQ(control->GetCellFormat(row, col, Bool(true), &format), S_OK);
        CComPtr<IFontDesc> font;
        ASSERT_EQ(format->GetFont(Bool(true), &font), S_OK);
        ASSERT_EQ(font->put_Size(points), S_OK);
        ASSERT_EQ(format->SetFont(font), S_OK);
        ASSERT_EQ(control->SetCellBlockFormat(row, col, rows, 1, format), S_OK);
    }
};

TEST_F(HostileClient, CallsPastTheGridAreRefusedAndChangeNothing)
{
    ASSERT_EQ(control->SetCellValue(1, 1, CComVariant(LONG(7))), S_OK);
    ASSERT_EQ(control->put_SelectMode(qgsm_MultiCell), S_OK);
    ASSERT_EQ(control->SetSelectedEx(2, 2, 3, 1), S_OK);
    struct Case {
        const char* what;
        DISPID id;
        std::vector<VARIANT> arguments;
        WORD kind;
    } cases[] = {
        {"rows past the limit", DISPID_QG_ROWS, {Long(gridengine::kMaxRows + 1)}, DISPATCH_PROPERTYPUT},
        {"negative rows", DISPID_QG_ROWS, {Long(-2)}, DISPATCH_PROPERTYPUT},
        {"columns past the limit", DISPID_QG_COLS, {Long(kLargest)}, DISPATCH_PROPERTYPUT},
        {"a resize past the limit",
         DISPID_QG_RESIZE_GRID,
         {Long(kLargest), Long(-1), Long(-1), Long(-1), Bool(true), Long(qgse_SetAllNull)},
         DISPATCH_METHOD},
        {"rows inserted past any count",
         DISPID_QG_INSERT_ROWS,
         {Long(1), Long(kLargest), Missing()},
         DISPATCH_METHOD},
        {"columns inserted past any count",
         DISPID_QG_INSERT_COLS,
         {Long(1), Long(kLargest - 3), Bool(true)},
         DISPATCH_METHOD},
        {"a selection left of the grid",
         DISPID_QG_SET_SELECTEDEX,
         {Long(-5), Long(0), Long(1), Long(1)},
         DISPATCH_METHOD},
        {"a selection below the grid",
         DISPID_QG_SET_SELECTEDEX,
         {Long(500), Long(0), Long(1), Long(1)},
         DISPATCH_METHOD},
        {"a selection of no rows",
         DISPID_QG_SET_SELECTEDEX,
         {Long(3), Long(1), Long(-5), Long(1)},
         DISPATCH_METHOD},
        {"a negative maximum width",
         DISPID_QG_RECALC_WIDTHS,
         {Long(0), Long(kLargest), Missing(), Long(-1)},
         DISPATCH_METHOD},
        {"a width no column has", DISPID_QG_COLUMN_WIDTH, {Long(1), Long(kLargest)}, DISPATCH_PROPERTYPUT},
        {"an option of a column no grid has",
         DISPID_QG_COLUMN_FORMAT,
         {Long(kLargest), Long(qgcfo_DateOnly)},
         DISPATCH_PROPERTYPUT},
    };
    for (Case& c : cases) {
        const State before = Read();
        EXPECT_EQ(Call(c.id, c.arguments, c.kind), E_INVALIDARG) << c.what;
        EXPECT_EQ(Read(), before) << c.what;
    }

    // The font size: its height is twenty times the size and must not overflow.
    CComPtr<IFormatDesc> format;
    ASSERT_EQ(control->GetCellFormat(1, 1, Bool(true), &format), S_OK);
    CComPtr<IFontDesc> font;
    ASSERT_EQ(format->GetFont(Bool(true), &font), S_OK);
    const CComPtr<IDispatch> fontDispatch(font.get());
    ASSERT_EQ(InvokeByDispid(fontDispatch, DISPID_QGFTD_SIZE, DISPATCH_PROPERTYPUT, {Long(12)}), S_OK);
    for (LONG size : {LONG(200000000), LONG(-5), kLargest})
        EXPECT_EQ(InvokeByDispid(fontDispatch, DISPID_QGFTD_SIZE, DISPATCH_PROPERTYPUT, {Long(size)}),
                  E_INVALIDARG)
            << size;
    LONG size = 0;
    ASSERT_EQ(font->get_Size(&size), S_OK);
    EXPECT_EQ(size, 12);
    ASSERT_EQ(font->put_Size(gridengine::kMaxFontPoints), S_OK);
    ASSERT_EQ(font->get_Size(&size), S_OK);
    EXPECT_EQ(size, gridengine::kMaxFontPoints);
}

// Focus and visibility take only cells of the grid: any other cell is refused with the
// focus, the scroll positions and the events as they were; -1 still takes the focus away.
TEST_F(HostileClient, FocusAndVisibilityOfCellsOutsideTheGridAreRefused)
{
    auto& grid = Impl().Grid();
    ASSERT_EQ(control->put_FocusMode(qgfm_SingleClick), S_OK);
    ASSERT_EQ(control->SetFocusedCell(3, 2), S_OK);
    Paint();
    struct Case {
        const char* what;
        DISPID id;
        LONG row, col;
    } cases[] = {
        {"focus on the largest row", DISPID_QG_SET_FOCUSED_CELL, kLargest, 1},
        {"focus one past the last row", DISPID_QG_SET_FOCUSED_CELL, 20, 1},
        {"focus one past the last column", DISPID_QG_SET_FOCUSED_CELL, 1, 6},
        {"focus left of the grid", DISPID_QG_SET_FOCUSED_CELL, 1, -2},
        {"focus above the grid", DISPID_QG_SET_FOCUSED_CELL, -7, 1},
        {"visibility one past the last row", DISPID_QG_ENSURE_VISIBILITY, 20, 1},
        {"visibility of the largest cell", DISPID_QG_ENSURE_VISIBILITY, kLargest, kLargest},
        {"visibility one past the last column", DISPID_QG_ENSURE_VISIBILITY, 1, 6},
        {"visibility above the grid", DISPID_QG_ENSURE_VISIBILITY, -1, 1},
    };
    for (const Case& c : cases) {
        log.clear();
        const std::vector<int> before = {grid.FirstRowOfPane(0), grid.FirstColOfPane(0), Window().FocusRow(),
                                         Window().FocusColumn()};
        EXPECT_EQ(Call(c.id, {Long(c.row), Long(c.col)}), E_INVALIDARG) << c.what;
        Paint();
        const std::vector<int> after = {grid.FirstRowOfPane(0), grid.FirstColOfPane(0), Window().FocusRow(),
                                        Window().FocusColumn()};
        EXPECT_EQ(after, before) << c.what;
        EXPECT_TRUE(Events(EVENTID_QG_FOCUS_NOTIFY).empty()) << c.what;
        EXPECT_TRUE(Events(EVENTID_QG_SCROLL_NOTIFY).empty()) << c.what;
    }
    ASSERT_EQ(control->SetFocusedCell(-1, -1), S_OK);
    EXPECT_EQ(Window().FocusRow(), -1);
}

TEST_F(HostileClient, CountsToTheEndReachTheEndAndPositionsPastItStopAtIt)
{
    auto& grid = Impl().Grid();
    // Scrolled far past the end of a grid with a fixed row and column: the last row and
    // column show, and hit tests answer from there.
    ASSERT_EQ(Call(DISPID_QG_SET_SCROLLED_ROWS, {Long(kLargest - 100)}), S_OK);
    ASSERT_EQ(Call(DISPID_QG_SET_SCROLLED_COLS, {Long(kLargest)}), S_OK);
    EXPECT_EQ(grid.FirstRowOfPane(0), 19);
    EXPECT_EQ(grid.FirstColOfPane(0), 5);
    const uilib::POINT last = CellCentre(19, 5);
    LONG row = -1, col = -1;
    ASSERT_EQ(control->FindRow(last.y, &row), S_OK);
    ASSERT_EQ(control->FindCol(last.x, &col), S_OK);
    EXPECT_EQ(row, 19);
    EXPECT_EQ(col, 5);
    ASSERT_EQ(Call(DISPID_QG_SET_SCROLLED_ROWS, {Long(0)}), S_OK);
    ASSERT_EQ(Call(DISPID_QG_SET_SCROLLED_COLS, {Long(0)}), S_OK);

    // A selection to the end selects what is there.
    ASSERT_EQ(control->put_SelectMode(qgsm_MultiCell), S_OK);
    ASSERT_EQ(Call(DISPID_QG_SET_SELECTEDEX, {Long(2), Long(1), Long(kLargest), Long(kLargest)}), S_OK);
    EXPECT_EQ(Get(DISPID_QG_NUM_SELECTED_ROWS), 18);
    EXPECT_EQ(Get(DISPID_QG_NUM_SELECTED_COLS), 5);
    EXPECT_TRUE(grid.IsCellSelected(19, 5));

    // Values reset to the end of the grid.
    ASSERT_EQ(Call(DISPID_QG_INVALIDATE_BLOCK,
                   {Long(1), Long(1), Long(kLargest), Long(kLargest), Long(qgia_SetDeferred)}),
              S_OK);
    EXPECT_EQ(grid.GetCell(19, 5, false)->Type(), gridengine::kCellDeferred);

    // Widths and heights fitted to the end: the last column as the first, the tall row.
    LONG before = 0;
    ASSERT_EQ(control->get_ColWidth(5, &before), S_OK);
    ASSERT_EQ(Call(DISPID_QG_RECALC_WIDTHS, {Long(1), Long(kLargest), Long(100), Missing()}), S_OK);
    LONG first = 0, lastWidth = 0;
    control->get_ColWidth(1, &first);
    control->get_ColWidth(5, &lastWidth);
    EXPECT_NE(lastWidth, before);
    EXPECT_EQ(lastWidth, first);
    SetFontSize(19, 2, 1, 40);
    ASSERT_EQ(control->SetCellValue(19, 2, CComVariant(u"Tall")), S_OK);
    ASSERT_EQ(Call(DISPID_QG_RECALC_HEIGHTS, {Long(1), Long(kLargest), Missing()}), S_OK);
    EXPECT_GT(grid.GetRowHeightPixels(19, false), 2 * grid.GetRowHeightPixels(18, false));
}

// Long grids with the face style, or all deferred or all Null, cost no cell per row.
TEST_F(HostileClient, LargeGridsStayLazy)
{
    auto& grid = Impl().Grid();
    constexpr LONG rows = 200000;
    ASSERT_EQ(Call(DISPID_QG_ROWS, {Long(rows)}, DISPATCH_PROPERTYPUT), S_OK);
    EXPECT_TRUE(Lazy(rows - 1));
    const gridengine::CFormatDescriptor& fixedLook = grid.GetCell(rows - 1, 0, false)->Format();
    EXPECT_EQ(fixedLook.FormatCode & qgfc_mask_3DFrame, qgfc_3DRaisedFrame);
    EXPECT_EQ(fixedLook.BackgroundColor, grid.FaceColor);
    EXPECT_EQ(grid.GetCell(rows - 1, 3, false)->Format().FormatCode & qgfc_mask_3DFrame, 0);
    for (LONG effect : {qgse_SetAllDeferred, qgse_SetAllNull, qgse_SetNewDeferred}) {
        ASSERT_EQ(
            Call(DISPID_QG_RESIZE_GRID, {Long(rows), Long(20), Long(-1), Long(-1), Bool(true), Long(effect)}),
            S_OK)
            << effect;
        EXPECT_TRUE(Lazy(rows / 2)) << effect;
    }
    EXPECT_EQ(grid.GetCell(rows / 2, 12, false)->Type(), gridengine::kCellNull);
    ASSERT_EQ(control->SetCellValue(rows / 2, 12, CComVariant(LONG(3))), S_OK);
    EXPECT_EQ(grid.GetCell(rows / 2, 12, false)->Type(), gridengine::kCellInt);
    EXPECT_EQ(grid.GetCell(rows / 2, 0, false)->Format().BackgroundColor, grid.FaceColor);
}

// Fitting the heights and widths of a long grid whose rows read as shared cells: the sizes
// are those of the same grid whose rows all have cells of their own, and the rows stay
// without cells; deferred cells are measured with their own row's value.
TEST_F(HostileClient, FittingLazyRowsGivesTheSizesOfRowsWithCellsAndKeepsThemLazy)
{
    constexpr LONG rows = 3000;
    auto& grid = Impl().Grid();
    ScriptedValueModel model;
    model.answer = [](LONG row, LONG col, VARIANT* value) {
        const std::u16string text(row == 2500 && col == 4 ? 40 : 1, u'W');
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        return S_OK;
    };
    struct Case {
        const char* what;
        QGResizeSideEffect effect;
        bool lazyAfter; // deferred values come row by row and give rows their cells
    } cases[] = {
        {"all null", qgse_SetAllNull, true},
        {"face style only", qgse_SetNone, true},
        {"all deferred", qgse_SetAllDeferred, false},
    };
    const LONG sampleRows[] = {1, 1000, 1999, 2000, 2500, rows - 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone), S_OK);
        ASSERT_EQ(control->ResizeGrid(rows, 6, 1, 1, VARIANT_TRUE, c.effect), S_OK);
        ASSERT_EQ(control->put_GridValueModel(&model), S_OK);
        // A tall font shared by the first two thousand rows of one column.
        SetFontSize(1, 2, 1999, 30);
        const int startHeight = grid.GetRowByLogical(1)->attri.size;
        const auto fit = [&] {
            for (LONG r = 1; r < rows; ++r)
                grid.GetRowByLogical(r)->attri.size = startHeight;
            for (LONG col = 1; col < 6; ++col)
                EXPECT_EQ(control->put_ColWidth(col, 1440), S_OK);
            EXPECT_EQ(Call(DISPID_QG_RECALC_HEIGHTS, {Long(1), Long(kLargest), Missing()}), S_OK);
            EXPECT_EQ(Call(DISPID_QG_RECALC_WIDTHS, {Long(1), Long(kLargest), Long(0), Missing()}), S_OK);
            std::vector<int> sizes;
            for (const LONG r : sampleRows)
                sizes.push_back(grid.GetRowByLogical(r)->attri.size);
            for (LONG col = 1; col < 6; ++col)
                sizes.push_back(grid.GetColByLogical(col)->attri.size);
            return sizes;
        };
        const std::vector<int> lazy = fit();
        EXPECT_EQ(Lazy(1000), c.lazyAfter);
        EXPECT_EQ(Lazy(rows - 1), c.lazyAfter);
        EXPECT_GT(lazy[1], lazy[3]) << "the tall font's rows are higher";
        if (!c.lazyAfter)
            EXPECT_GT(lazy[6 + 3], lazy[6 + 4]) << "a column fits the widest value of its rows";
        for (LONG r = 1; r < rows; ++r)
            ASSERT_NE(grid.GetCellForWrite(r, 0, false), nullptr);
        EXPECT_EQ(fit(), lazy) << "the same sizes when every row has cells";
        ASSERT_EQ(control->put_GridValueModel(nullptr), S_OK);
    }
}

// Every way to rows of deferred cells, fitted while the client answers one cell only: the
// rows that got no value stay without cells of their own, the one that did is measured with
// it, and each deferred cell is asked once per fitting. With no one to answer (no model, no
// sink), nothing is asked and every row stays lazy.
TEST_F(HostileClient, FittingDeferredRowsThatGetNoValueKeepsThemLazy)
{
    constexpr LONG rows = 3000, cols = 6;
    ScriptedValueModel model;
    model.answer = [](LONG row, LONG col, VARIANT* value) {
        if (row == 2500 && col == 4) {
            const std::u16string text(40, u'W');
            value->vt = VT_BSTR;
            value->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        }
        return S_OK;
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"ResizeGrid with every cell deferred",
         [&] { control->ResizeGrid(rows, cols, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred); }},
        {"Invalidate 2", [&] { control->Invalidate(qgia_SetDeferred); }},
        {"the default-deferred option",
         [&] {
             control->put_Options(qgo_DefaultDeferred);
             control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone);
             control->ResizeGrid(rows, cols, 1, 1, VARIANT_FALSE, qgse_SetNone);
         }},
        {"deferred rows inserted",
         [&] {
             control->DeleteRows(1, 2600);
             control->InsertRows(1, 2600, CComVariant(true));
         }},
        {"deferred columns inserted",
         [&] {
             control->DeleteCols(2, 3);
             control->InsertCols(2, 3, CComVariant(true));
         }},
    };
    auto& grid = Impl().Grid();
    for (const auto& [what, defer] : cases) {
        SCOPED_TRACE(what);
        ASSERT_EQ(control->put_Options(0), S_OK);
        ASSERT_EQ(control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone), S_OK);
        ASSERT_EQ(control->ResizeGrid(rows, cols, 1, 1, VARIANT_TRUE, qgse_SetAllNull), S_OK);
        defer();
        int deferred = 0;
        for (LONG r = 1; r < rows; ++r)
            for (LONG col = 0; col < cols; ++col)
                deferred += grid.GetCell(r, col, false)->Type() == gridengine::kCellDeferred;
        ASSERT_GT(deferred, 0);
        ASSERT_EQ(control->put_GridValueModel(&model), S_OK);
        model.asked = 0;
        EXPECT_EQ(Call(DISPID_QG_RECALC_HEIGHTS, {Long(1), Long(kLargest), Missing()}), S_OK);
        EXPECT_EQ(model.asked, deferred) << "each deferred cell asked once";
        EXPECT_EQ(Call(DISPID_QG_RECALC_WIDTHS, {Long(1), Long(kLargest), Long(0), Missing()}), S_OK);
        EXPECT_TRUE(Lazy(1000));
        EXPECT_TRUE(Lazy(rows - 1));
        EXPECT_FALSE(Lazy(2500)) << "the row that got a value";
        LONG wide = 0, narrow = 0;
        control->get_ColWidth(4, &wide);
        control->get_ColWidth(3, &narrow);
        EXPECT_GT(wide, narrow) << "a column fits its row's value";

        // No one to answer: the values are not asked, the rows stay lazy.
        ASSERT_EQ(control->put_GridValueModel(nullptr), S_OK);
        sink.Unadvise();
        ASSERT_EQ(control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone), S_OK);
        ASSERT_EQ(control->ResizeGrid(rows, cols, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
        EXPECT_EQ(Call(DISPID_QG_RECALC_HEIGHTS, {Long(1), Long(kLargest), Missing()}), S_OK);
        EXPECT_EQ(Call(DISPID_QG_RECALC_WIDTHS, {Long(1), Long(kLargest), Long(0), Missing()}), S_OK);
        EXPECT_TRUE(Lazy(2500));
        ASSERT_EQ(sink.Advise(control), S_OK);
    }
}

// What a cell shows: a number too wide for the grouped form in its plain form, and a
// system colour as that colour.
TEST_F(HostileClient, WideNumbersShowAndSystemColoursResolve)
{
    ASSERT_EQ(control->SetCellValue(2, 2, CComVariant(-1e300)), S_OK);
    char kind = 0;
    OLECHAR buffer[gridengine::kDisplayBufferSize];
    const std::u16string_view shown =
        Impl().Grid().GetCell(2, 2, false)->GetDisplayText(&kind, buffer, gridengine::kDisplayBufferSize);
    EXPECT_NE(shown.find(u"E+300"), std::u16string_view::npos);

    CComPtr<IFormatDesc> format;
    ASSERT_EQ(control->GetCellFormat(3, 3, Bool(true), &format), S_OK);
    ASSERT_EQ(format->put_BackgroundColor(OLE_COLOR(0x8000000F)), S_OK); // the face colour
    ASSERT_EQ(control->SetCellBlockFormat(3, 3, 1, 1, format), S_OK);
    OLE_COLOR kept = 0;
    ASSERT_EQ(format->get_BackgroundColor(&kept), S_OK);
    EXPECT_EQ(kept, 0x8000000Fu) << "the colour reads back as it was given";
    Paint();
    const QImage shot = Window().grab().toImage();
    const uilib::COLORREF face = uilib::GetSysColor(uilib::COLOR_BTNFACE);
    EXPECT_EQ(shot.pixelColor(W(CellCentre(3, 3)) + QPoint(-8, 0)),
              QColor(uilib::GetRValue(face), uilib::GetGValue(face), uilib::GetBValue(face)));
}

// Saved states: counts past the limits fail before anything is made; a large grid within
// them loads lazily.
TEST_F(HostileClient, SavedStatesAreCheckedBeforeTheGridIsMade)
{
    ASSERT_EQ(control->SetCellValue(1, 1, CComVariant(LONG(7))), S_OK);
    std::vector<BYTE> saved = SavedState(control);
    // Rows and Cols as saved: a VT_I4 each, after the version and the extent.
    const auto put = [&](std::vector<BYTE> bytes, size_t at, LONG value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    constexpr size_t rowsAt = 14, colsAt = 20;
    LONG rows = 0, cols = 0;
    std::memcpy(&rows, saved.data() + rowsAt, sizeof rows);
    std::memcpy(&cols, saved.data() + colsAt, sizeof cols);
    ASSERT_EQ(rows, 20);
    ASSERT_EQ(cols, 6);

    for (const auto& [r, c] : {std::pair<LONG, LONG>{100000000, 10}, {10, 100000000}, {kLargest, kLargest}}) {
        const State before = Read();
        EXPECT_NE(LoadState(control, put(put(saved, rowsAt, r), colsAt, c)), S_OK) << r << " x " << c;
        EXPECT_EQ(Read(), before) << r << " x " << c;
    }
    ASSERT_EQ(LoadState(control, put(put(saved, rowsAt, 10000), colsAt, 10000)), S_OK);
    EXPECT_EQ(Impl().Grid().RowCount(), 10000);
    EXPECT_EQ(Impl().Grid().ColCount(), 10000);
    EXPECT_TRUE(Lazy(9999));
}

} // namespace
