// The grid control's members on cells, bitmaps, selection, focus and scrolling.
#include "quarzel_grid_control.h"

#include "cell_format_members.h"
#include "cell_value_conversion.h"
#include "member_refusal.h"

#include "gridengine/grid_limits.h"

#include "gridengine/button_cell_hook.h"

#include "com/bstr.h"
#include "uilib/gdi/device.h"

#include <string_view>
#include <tuple>
#include <vector>

namespace gridcontrol
{
using gridengine::CBitmapReference;
using gridengine::CButtonCellHook;

namespace
{
// A null BSTR gives an empty view. The length comes from SysStringLen, so the key needs no
// terminator and keeps any embedded null characters. An empty view is what RegisterBitmap refuses
// and what the lookups receive for a missing key.
std::u16string_view KeyOf(BSTR key)
{
    return key ? std::u16string_view(reinterpret_cast<const char16_t*>(key), SysStringLen(key))
               : std::u16string_view();
}

// The bounds are half-open: in a grid of 10 rows, row 9 passes and row 10 fails. Any negative
// index fails, so callers that give -1 a meaning of its own test for it before calling this.
bool InsideGrid(const gridengine::CGridWindowManager& grid, LONG row, LONG col)
{
    return row >= 0 && col >= 0 && row < grid.RowCount() && col < grid.ColCount();
}

// What a picture or button hook shows, to tell whether a member changed it.
auto Look(const CButtonCellHook& hook)
{
    // The tuple covers the picture, its flags, both button bitmaps (up, then down) and the
    // button's side. Comparing the tuple from before a change with the one after it tells whether
    // the cell looks any different.
    return std::tuple(hook.Picture(), hook.PictureFlags(), hook.ButtonBitmap(true), hook.ButtonBitmap(false),
                      hook.ButtonAtLeft());
}

// OLE colours name a system colour with the high bit set.
uilib::COLORREF ColorOf(OLE_COLOR color)
{
    // With the high bit set, the low byte is a system colour index, so 0x80000005 asks GetSysColor
    // for index 5. Otherwise the low 24 bits are the RGB value and the top byte is dropped.
    return (color & 0x80000000u) ? uilib::GetSysColor(int(color & 0xFF)) : uilib::COLORREF(color & 0xFFFFFF);
}
} // namespace

// --- Values.

HRESULT CQuarzelGridControl::SetCellValue(LONG row, LONG col, VARIANT value)
{
    // From inside a paint's events the cell is repainted only when its value changed.
    gridengine::CCellValue before;
    // The old value is copied only during a paint and only for a cell inside the grid, where
    // GetCell has a cell to read. In every other case the repaint below is unconditional.
    const bool painting = grid_->Painting() && InsideGrid(Grid(), row, col);
    if (painting)
        before.CopyValue(*Grid().GetCell(row, col, false), true);
    // The column's format is passed along, so the value is converted as that column expects.
    const HRESULT hr = SetGridCellValue(Grid(), row, col, value, grid_->GetColumnFormat(col));
    if (SUCCEEDED(hr))
        RefreshChangedBlock(row, col, 1, 1, !painting || !before.SameValue(*Grid().GetCell(row, col, false)));
    return hr;
}

HRESULT CQuarzelGridControl::GetCellValue(LONG row, LONG col, VARIANT* pValue)
{
    return GetGridCellValue(Grid(), row, col, pValue);
}

// --- Pictures, buttons and the bitmaps they show.

HRESULT CQuarzelGridControl::PrepareButtonHook(LONG row, LONG col, const char16_t* flagsName,
                                               const VARIANT& flags, LONG defaultFlags, LONG* flagsRead,
                                               CButtonCellHook** hook)
{
    *hook = nullptr;
    // The flags argument is read before the cell is touched, so a bad flags value fails without
    // creating a cell or a hook.
    if (const HRESULT hr = OptionalLongArgument(flagsName, flags, defaultFlags, flagsRead); FAILED(hr))
        return hr;
    // A null result is reported as out of memory; this call gives no other reason for one.
    gridengine::CCellData* cell = Grid().GetCellForWrite(row, col, false);
    if (!cell)
        return E_OUTOFMEMORY;
    // An existing button hook is reused, so a picture and a button set on the same cell end up on
    // one hook. A hook of any other kind is replaced below.
    if (cell->Hook() && cell->Hook()->IsKindOf(gridengine::kButtonHookKind)) {
        *hook = static_cast<CButtonCellHook*>(cell->Hook());
        return S_OK;
    }
    auto* made = new (std::nothrow) CButtonCellHook;
    if (!made)
        return E_OUTOFMEMORY;
    cell->SetHook(made);
    // The creation reference is dropped once the cell holds the hook. In both branches the pointer
    // handed back carries no reference of its own.
    made->Release();
    *hook = made;
    return S_OK;
}

// An unknown bitmap key returns S_OK and leaves the cell as it was. When pictureFlags is omitted,
// qgpf_AdjustWidth is used.
HRESULT CQuarzelGridControl::SetCellPicture(LONG row, LONG col, BSTR bitmapKey, VARIANT pictureFlags)
{
    if (!InsideGrid(Grid(), row, col))
        return RefuseCell(Grid(), row, col);
    CBitmapReference* picture = bitmaps_.FindBitmap(KeyOf(bitmapKey));
    if (!picture)
        return S_OK;
    LONG flags = 0;
    CButtonCellHook* hook = nullptr;
    if (const HRESULT hr =
            PrepareButtonHook(row, col, u"pictureFlags", pictureFlags, qgpf_AdjustWidth, &flags, &hook);
        FAILED(hr))
        return hr;
    // The look is taken before the setters run, so that it can be compared after them.
    const auto shown = Look(*hook);
    // Only the low 16 bits of the flags are kept: 0x12345 becomes 0x2345.
    hook->SetPictureFlags(flags & 0xFFFF);
    hook->SetPicture(picture);
    // During a paint, setting the same picture and flags again repaints nothing.
    RefreshChangedBlock(row, col, 1, 1, !grid_->Painting() || Look(*hook) != shown);
    return S_OK;
}

HRESULT CQuarzelGridControl::SetCellButton(LONG row, LONG col, BSTR bitmapKey, BSTR downBitmapKey,
                                           VARIANT buttonFlags)
{
    if (!InsideGrid(Grid(), row, col))
        return RefuseCell(Grid(), row, col);
    CBitmapReference* up = bitmaps_.FindBitmap(KeyOf(bitmapKey));
    if (!up)
        return S_OK;
    // An empty down key clears the down bitmap. A key that is not empty but unknown also yields
    // null from FindBitmap, so it clears the down bitmap too.
    CBitmapReference* down =
        KeyOf(downBitmapKey).empty() ? nullptr : bitmaps_.FindBitmap(KeyOf(downBitmapKey));
    LONG flags = 0;
    CButtonCellHook* hook = nullptr;
    if (const HRESULT hr =
            PrepareButtonHook(row, col, u"buttonFlags", buttonFlags, qgbf_AlignLeft, &flags, &hook);
        FAILED(hr))
        return hr;
    const auto shown = Look(*hook);
    hook->SetButtonBitmap(up, true);
    hook->SetButtonBitmap(down, false);
    // The button sits at the left unless qgbf_AlignRight is set; omitted flags default to
    // qgbf_AlignLeft.
    hook->SetButtonAtLeft(!(flags & qgbf_AlignRight));
    RefreshChangedBlock(row, col, 1, 1, !grid_->Painting() || Look(*hook) != shown);
    return S_OK;
}

HRESULT CQuarzelGridControl::RegisterBitmap(LONG bitmapHandle, BSTR bitmapKey)
{
    // The handle arrives as a LONG and is turned back into a bitmap handle before any check.
    const auto handle = uilib::HBITMAP(bitmapHandle);
    // The table keeps a copy: the client's bitmap stays the client's.
    if (KeyOf(bitmapKey).empty())
        return RefuseArgument(u"RegisterBitmap needs a bitmapKey that is not empty.");
    // A handle that cannot be read as an image is refused along with a null one, so the table
    // never holds an empty bitmap.
    if (!handle || uilib::BitmapImage(handle).isNull())
        return RefuseArgument(u"The bitmapHandle " + NumberText(bitmapHandle) +
                              u" is not a bitmap's handle.");
    auto* bitmap = new (std::nothrow) CBitmapReference;
    if (!bitmap)
        return E_OUTOFMEMORY;
    LoadBitmapHolder(bitmap->Holder(), handle, true);
    const bool added = bitmaps_.AddBitmap(KeyOf(bitmapKey), bitmap);
    // The creation reference is dropped after AddBitmap, whether or not the add succeeded. A false
    // result from AddBitmap is reported as out of memory.
    bitmap->Release();
    return added ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQuarzelGridControl::DeregisterBitmap(BSTR bitmapKey)
{
    // This returns S_OK whatever RemoveBitmap did with the key.
    bitmaps_.RemoveBitmap(KeyOf(bitmapKey));
    return S_OK;
}

HRESULT CQuarzelGridControl::RemapBitmapColor(BSTR bitmapKey, LONG xRef, LONG yRef, OLE_COLOR color)
{
    // A missing key changes nothing and still returns S_OK. After a remap the whole grid is
    // refreshed, since any cell may show this bitmap.
    if (CBitmapReference* bitmap = bitmaps_.FindBitmap(KeyOf(bitmapKey))) {
        gridengine::RemapBitmapColor(bitmap->Holder(), xRef, yRef, ColorOf(color));
        Refresh();
    }
    return S_OK;
}

// --- Sizes.

HRESULT CQuarzelGridControl::RecalcHeights(LONG row, LONG nRows, VARIANT ensureValues)
{
    bool ensure = true;
    // ensureValues defaults to true when omitted.
    if (const HRESULT hr = OptionalBoolArgument(u"ensureValues", ensureValues, true, &ensure); FAILED(hr))
        return hr;
    // The layout is recalculated only when the heights changed, but the grid is refreshed either
    // way.
    if (Grid().RecalcHeights(row, nRows, ensure))
        Grid().RecalcLayout();
    Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::RecalcWidths(LONG col, LONG nCols, VARIANT minWidthTwips, VARIANT maxWidthTwips)
{
    LONG minimum = 0, maximum = 0;
    // The defaults are 1440 twips (one inch) as the minimum and the largest LONG as the maximum,
    // so an omitted maximum sets no upper limit.
    if (const HRESULT hr = OptionalLongArgument(u"minWidthTwips", minWidthTwips, 1440, &minimum); FAILED(hr))
        return hr;
    if (const HRESULT hr = OptionalLongArgument(u"maxWidthTwips", maxWidthTwips, 2147483647, &maximum);
        FAILED(hr))
        return hr;
    // Only negative widths are refused here; the pair is passed on as given.
    if (minimum < 0 || maximum < 0)
        return RefuseArgument(u"The widths minWidthTwips " + NumberText(minimum) + u" and maxWidthTwips " +
                              NumberText(maximum) + u" must not be negative.");
    if (Grid().RecalcWidths(col, nCols, minimum, maximum))
        Grid().RecalcLayout();
    Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::get_ColWidth(LONG lCol, LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    // The column is looked up by its logical index; an unknown index is refused rather than read.
    const gridengine::CColData* column = Grid().GetColByLogical(lCol);
    if (!column)
        return RefuseColumn(Grid(), lCol);
    *pVal = column->attri.size;
    return S_OK;
}

HRESULT CQuarzelGridControl::put_ColWidth(LONG lCol, LONG newVal)
{
    gridengine::CColData* column = Grid().GetColByLogical(lCol);
    if (!column)
        return RefuseColumn(Grid(), lCol);
    // Both ends of the range are allowed: 0 and kMaxSizeTwips are accepted, -1 and kMaxSizeTwips +
    // 1 are refused.
    if (newVal < 0 || newVal > gridengine::kMaxSizeTwips)
        return RefuseArgument(u"The width of column " + NumberText(lCol) + u" must be from 0 to " +
                              NumberText(gridengine::kMaxSizeTwips) + u" twips, not " + NumberText(newVal) +
                              u".");
    column->attri.size = newVal;
    // The change is announced from this column through all the following ones, because a new width
    // moves every column after it.
    Grid().OnColsChanged(lCol, gridengine::kAllFollowing);
    Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::get_VisibleRowCount(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    int first = 0;
    const int last = Grid().LastFullyVisibleRow(&first, 0);
    *pVal = last < 0 || first < 0 ? 0 : last - first + 1;
    return S_OK;
}

HRESULT CQuarzelGridControl::get_ColFormat(LONG lCol, LONG* pVal)
{
    return pVal ? (*pVal = grid_->GetColumnFormat(lCol), S_OK) : E_POINTER;
}

HRESULT CQuarzelGridControl::put_ColFormat(LONG lCol, LONG newVal)
{
    // The list grows to the index: one past any column a grid can have is refused.
    if (lCol >= gridengine::kMaxCols)
        return RefuseArgument(u"The column " + NumberText(lCol) + u" of a column format must be below " +
                              NumberText(gridengine::kMaxCols) + u".");
    grid_->SetColumnFormat(lCol, newVal);
    return S_OK;
}

// --- Formats.

HRESULT CQuarzelGridControl::GetCellFormat(LONG row, LONG col, VARIANT Duplicate, IFormatDesc** ppCellFormat)
{
    return GetGridCellFormat(Grid(), row, col, Duplicate, ppCellFormat);
}

HRESULT CQuarzelGridControl::SetCellBlockFormat(LONG row, LONG col, LONG nRows, LONG nCols,
                                                IFormatDesc* pCellFormat)
{
    // From inside a paint's events the block is repainted only when a cell's format changed.
    const bool painting = grid_->Painting();
    // The formats of the block are collected only during a paint, where they decide whether to
    // repaint.
    const std::vector<gridengine::DescriptorHandle> before =
        painting ? FormatsOfBlock(row, col, nRows, nCols) : std::vector<gridengine::DescriptorHandle>();
    const HRESULT hr = SetGridCellBlockFormat(Grid(), row, col, nRows, nCols, pCellFormat);
    if (SUCCEEDED(hr))
        RefreshChangedBlock(row, col, nRows, nCols,
                            !painting || before != FormatsOfBlock(row, col, nRows, nCols));
    return hr;
}

// The formats of a block are listed row by row, each row left to right. Vectors from the same
// block line up cell for cell, so comparing two of them shows whether any format changed. A
// negative start or a count below 1 gives an empty list.
std::vector<gridengine::DescriptorHandle> CQuarzelGridControl::FormatsOfBlock(LONG row, LONG col, LONG rows,
                                                                              LONG cols)
{
    std::vector<gridengine::DescriptorHandle> formats;
    if (row < 0 || col < 0 || rows <= 0 || cols <= 0)
        return formats;
    // The end is cut at the grid's edge: row 8 with 5 rows in a 10-row grid stops before row 10.
    const int lastRow = gridengine::RunEnd(row, rows, Grid().RowCount());
    const int lastCol = gridengine::RunEnd(col, cols, Grid().ColCount());
    for (int r = row; r < lastRow; ++r)
        for (int c = col; c < lastCol; ++c)
            formats.push_back(Grid().GetCell(r, c, false)->FormatHandle());
    return formats;
}

// --- Selection, focus and scrolling.

HRESULT CQuarzelGridControl::get_SelectedRow(LONG* pVal)
{
    return pVal ? (*pVal = grid_->Selection().row, S_OK) : E_POINTER;
}
HRESULT CQuarzelGridControl::get_SelectedCol(LONG* pVal)
{
    return pVal ? (*pVal = grid_->Selection().column, S_OK) : E_POINTER;
}
HRESULT CQuarzelGridControl::get_NumSelectedRows(LONG* pVal)
{
    return pVal ? (*pVal = grid_->Selection().rows, S_OK) : E_POINTER;
}
HRESULT CQuarzelGridControl::get_NumSelectedCols(LONG* pVal)
{
    return pVal ? (*pVal = grid_->Selection().columns, S_OK) : E_POINTER;
}

HRESULT CQuarzelGridControl::SetSelected(LONG row, LONG col)
{
    return SetSelectedEx(row, col, 1, 1);
}

HRESULT CQuarzelGridControl::SetSelectedEx(LONG row, LONG col, LONG nRows, LONG nCols)
{
    // -1 clears; any other block starts in the grid and is cut at its end, so that a count
    // "to the end" selects what is there.
    if (row != -1 && col != -1) {
        if (!InsideGrid(Grid(), row, col))
            return RefuseCell(Grid(), row, col);
        if (nRows < 1 || nCols < 1)
            return RefuseArgument(u"A selection of nRows " + NumberText(nRows) + u" and nCols " +
                                  NumberText(nCols) + u" selects nothing: each must be 1 or more.");
        // A count running past the end is cut at the grid's edge: row 5 with nRows 100 in a 20-row
        // grid selects 15 rows.
        nRows = gridengine::RunEnd(row, nRows, Grid().RowCount()) - row;
        nCols = gridengine::RunEnd(col, nCols, Grid().ColCount()) - col;
    }
    // The grid is refreshed only when SetSelection reports a change.
    if (grid_->SetSelection(row, col, nRows, nCols, false, false))
        Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::GetFocusedCell(LONG* row, LONG* col)
{
    if (!row || !col)
        return E_POINTER;
    *row = grid_->FocusRow();
    *col = grid_->FocusColumn();
    return S_OK;
}

HRESULT CQuarzelGridControl::SetFocusedCell(LONG row, LONG col)
{
    // -1 takes the focus cell away; any other cell must exist, or the grid would keep and
    // announce a focus no key or paint can reach.
    if (row != -1 && col != -1 && !InsideGrid(Grid(), row, col))
        return RefuseCell(Grid(), row, col);
    // When the control is in place active, the grid window's own call handles the new focus.
    // Otherwise Refresh runs only when the focus actually moved.
    if (InPlaceActive())
        grid_->SetFocusCell(row, col, 0, 0, true, false);
    else if (grid_->SetFocusCell(row, col, 0, 0, false, false))
        Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::EnsureVisibility(LONG row, LONG col)
{
    // A cell past the grid would scroll the grid away from every cell it has.
    if (!InsideGrid(Grid(), row, col))
        return RefuseCell(Grid(), row, col);
    bool scrolled = false;
    // Each direction scrolls only when the cell lies past the fixed rows or fixed columns. For a
    // cell in a fixed row or column, that direction is left as it is.
    if (row >= Grid().FixedRows())
        scrolled |= grid_->EnsureRowVisible(row, 0, false, false);
    if (col >= Grid().FixedCols())
        scrolled |= grid_->EnsureColVisible(col, 0, false, false);
    // The grid is refreshed only when a scroll happened.
    if (scrolled)
        Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::SetScrolledRows(LONG scrolledRows)
{
    // Every row pane is scrolled to the same row, not just the first pane.
    for (int pane = 0; pane < Grid().RowPanes().Count(); ++pane)
        grid_->ScrollRowsTo(scrolledRows, pane, true);
    return S_OK;
}

HRESULT CQuarzelGridControl::SetScrolledCols(LONG scrolledCols)
{
    // Every column pane is scrolled to the same column.
    for (int pane = 0; pane < Grid().ColPanes().Count(); ++pane)
        grid_->ScrollColsTo(scrolledCols, pane, true);
    return S_OK;
}

HRESULT CQuarzelGridControl::FindRow(LONG y, LONG* row)
{
    // The hit test runs against pane 0 only.
    return row ? (*row = Grid().HitTestRow(y, 0, nullptr), S_OK) : E_POINTER;
}

HRESULT CQuarzelGridControl::FindCol(LONG x, LONG* col)
{
    return col ? (*col = Grid().HitTestCol(x, 0, nullptr), S_OK) : E_POINTER;
}

} // namespace gridcontrol
