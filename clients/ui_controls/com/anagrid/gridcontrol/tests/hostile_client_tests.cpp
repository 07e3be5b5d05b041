// The grid control against a client that passes the extremes of every argument, and
// against saved states no one wrote by hand: each call either keeps within the grid or is
// refused with the grid as it was, and large grids stay lazy.
#include "hosted_grid_fixture.h"

#include "grid_limits.h"

#include "uilib/gdi/device.h"

#include <cstring>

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
        State s{grid.RowCount(), grid.ColCount(), grid.FixedRows(), grid.FixedCols(), grid.GetCell(1, 1, false)->Type(), 0, 0, 0};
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
        {"rows inserted past any count", DISPID_QG_INSERT_ROWS, {Long(1), Long(kLargest), Missing()}, DISPATCH_METHOD},
        {"columns inserted past any count",
         DISPID_QG_INSERT_COLS,
         {Long(1), Long(kLargest - 3), Bool(true)},
         DISPATCH_METHOD},
        {"a selection left of the grid", DISPID_QG_SET_SELECTEDEX, {Long(-5), Long(0), Long(1), Long(1)}, DISPATCH_METHOD},
        {"a selection below the grid", DISPID_QG_SET_SELECTEDEX, {Long(500), Long(0), Long(1), Long(1)}, DISPATCH_METHOD},
        {"a selection of no rows", DISPID_QG_SET_SELECTEDEX, {Long(3), Long(1), Long(-5), Long(1)}, DISPATCH_METHOD},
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
        EXPECT_EQ(InvokeByDispid(fontDispatch, DISPID_QGFTD_SIZE, DISPATCH_PROPERTYPUT, {Long(size)}), E_INVALIDARG)
            << size;
    LONG size = 0;
    ASSERT_EQ(font->get_Size(&size), S_OK);
    EXPECT_EQ(size, 12);
    ASSERT_EQ(font->put_Size(gridengine::kMaxFontPoints), S_OK);
    ASSERT_EQ(font->get_Size(&size), S_OK);
    EXPECT_EQ(size, gridengine::kMaxFontPoints);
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
    ASSERT_EQ(Call(DISPID_QG_INVALIDATE_BLOCK, {Long(1), Long(1), Long(kLargest), Long(kLargest), Long(qgia_SetDeferred)}),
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
    CComPtr<IFormatDesc> tall;
    ASSERT_EQ(control->GetCellFormat(19, 2, Bool(true), &tall), S_OK);
    CComPtr<IFontDesc> font;
    ASSERT_EQ(tall->GetFont(Bool(true), &font), S_OK);
    ASSERT_EQ(font->put_Size(40), S_OK);
    ASSERT_EQ(tall->SetFont(font), S_OK);
    ASSERT_EQ(control->SetCellBlockFormat(19, 2, 1, 1, tall), S_OK);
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
        ASSERT_EQ(Call(DISPID_QG_RESIZE_GRID, {Long(rows), Long(20), Long(-1), Long(-1), Bool(true), Long(effect)}),
                  S_OK)
            << effect;
        EXPECT_TRUE(Lazy(rows / 2)) << effect;
    }
    EXPECT_EQ(grid.GetCell(rows / 2, 12, false)->Type(), gridengine::kCellNull);
    ASSERT_EQ(control->SetCellValue(rows / 2, 12, CComVariant(LONG(3))), S_OK);
    EXPECT_EQ(grid.GetCell(rows / 2, 12, false)->Type(), gridengine::kCellInt);
    EXPECT_EQ(grid.GetCell(rows / 2, 0, false)->Format().BackgroundColor, grid.FaceColor);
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
