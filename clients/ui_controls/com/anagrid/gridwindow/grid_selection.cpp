// The grid window's selection, focus cell and keyboard navigation.
#include "grid_window.h"
#include "gridengine/draw_primitives.h"
#include "uilib/key_state.h"

#include <algorithm>

namespace gridengine
{

using namespace uilib;

// A new mode drops the selection by clearing its start; nothing is repainted here.
void CGridWindow::SetSelectMode(int mode)
{
    if (mode == selectMode_)
        return;
    selectMode_ = mode;
    selection_.row = selection_.column = -1;
}

// A new focus mode drops the focus cell but keeps its pane id; nothing is repainted here.
void CGridWindow::SetFocusMode(int mode)
{
    if (mode == focusMode_)
        return;
    focusMode_ = mode;
    focusRow_ = focusColumn_ = -1;
}

bool CGridWindow::IsSelected(int row, int column) const
{
    const GridSelection& s = selection_;
    // A block left behind by deleted rows or columns reaches no further than the grid.
    if (selectMode_ == qgsm_None || s.row < 0 || s.column < 0 || row >= manager_.RowCount() ||
        column >= manager_.ColCount())
        return false;
    // In 64 bits: a block may run to the largest count.
    const bool inRows = row >= s.row && row < int64_t(s.row) + s.rows;
    const bool inColumns = column >= s.column && column < int64_t(s.column) + s.columns;
    // Row mode tests only the rows, so s.row 4 with 2 rows selects rows 4 and 5 across every
    // column; column mode does the same with columns.
    switch (selectMode_ & qgsm_SingleClkMask) {
    case qgsm_Cell:
        return inRows && inColumns;
    case qgsm_Row:
        return inRows;
    case qgsm_Column:
        return inColumns;
    default:
        return false;
    }
}

int CGridWindow::IsFocus(int row, int column, int paneId) const
{
    // The focus frame is shown only while the window has keyboard focus and only in the pane the
    // focus belongs to.
    return row == focusRow_ && column == focusColumn_ && paneId == focusPane_ && focusShown_ ? 1 : 0;
}

// Returns true only when the stored selection changed.
bool CGridWindow::SetSelection(int row, int column, int rows, int columns, bool redraw, bool interactive)
{
    if (selectMode_ == qgsm_None)
        return false;
    // Outside multi-selection every block is a single cell.
    if (!(selectMode_ & qgsm_MultiMask))
        rows = columns = 1;
    GridSelection& s = selection_;
    const GridSelection before = s;
    // A row or column of -1 clears the selection, and clearing an empty selection reports no
    // change.
    if (row == -1 || column == -1) {
        if (s.row < 0 || s.column < 0)
            return false;
        s.row = s.column = -1;
    } else {
        bool same = false;
        // In row or column mode only that axis is compared, so a block with the same rows but
        // another column counts as unchanged and is not stored.
        switch (selectMode_ & qgsm_SingleClkMask) {
        case qgsm_Row:
            same = s.row == row && s.rows == rows;
            break;
        case qgsm_Column:
            same = s.column == column && s.columns == columns;
            break;
        default:
            same = s.row == row && s.column == column && s.rows == rows && s.columns == columns;
            break;
        }
        if (same)
            return false;
        s = GridSelection{row, column, rows, columns};
        // Only programmatic calls move the focus to the block's first cell, keeping the focus
        // pane; mouse, key and drag callers pass interactive and place the focus themselves.
        if (manager_.RowCount() > 0 && manager_.ColCount() > 0 && !interactive)
            SetFocusCell(row, column, focusPane_ / 10, focusPane_ % 10, redraw, false);
    }
    if (redraw) {
        // What was selected and what is: whole rows or columns in those modes.
        const int mode = selectMode_ & qgsm_SingleClkMask;
        // Both the old and the new block are repainted, in row or column mode across the whole
        // grid width or height, so deselected cells lose their highlight too.
        for (const GridSelection& b : {before, s}) {
            if (b.row < 0 || b.column < 0)
                continue;
            if (mode == qgsm_Row)
                InvalidateBlock(b.row, 0, b.rows, manager_.ColCount(), false);
            else if (mode == qgsm_Column)
                InvalidateBlock(0, b.column, manager_.RowCount(), b.columns, false);
            else
                InvalidateBlock(b.row, b.column, b.rows, b.columns, false);
        }
    }
    return true;
}

bool CGridWindow::SetFocusCell(int row, int column, int columnPane, int rowPane, bool redraw, bool)
{
    // The pane id packs both panes into one int, the column pane in the tens; pane numbers above 9
    // would collide.
    const int paneId = rowPane + 10 * columnPane;
    // Any negative index clears both, so a half-set focus is never stored.
    if (row < 0 || column < 0)
        row = column = -1;
    if (row == focusRow_ && column == focusColumn_ && paneId == focusPane_)
        return false;
    const int oldRow = focusRow_, oldColumn = focusColumn_;
    focusRow_ = row;
    focusColumn_ = column;
    focusPane_ = paneId;
    // The old cell is repainted only once it is no longer the focus: painted before, it
    // would keep its frame on screen.
    if (redraw)
        InvalidateBlock(oldRow, oldColumn, 1, 1, false);
    if (redraw && row >= 0)
        InvalidateBlock(row, column, 1, 1, true);
    return true;
}

bool CGridWindow::OnMouse(uintptr_t keyFlags, int x, int y, int kind)
{
    // Only presses select or focus; moves, releases and right double-clicks go no further.
    if (kind != kMouseLeftDown && kind != kMouseLeftDoubleClick && kind != kMouseRightDown)
        return false;
    const bool doubleClick = kind == kMouseLeftDoubleClick;
    CellHitInfo hit;
    if (manager_.FillHitInfo(POINT{x, y}, hit) && hit.row >= 0 && hit.column >= 0 &&
        !(kind == kMouseRightDown && IsSelected(hit.row, hit.column))) {
        bool focusStays = false;
        if (selectMode_ != qgsm_None && manager_.CanSelect(selectMode_, hit.row, hit.column, doubleClick)) {
            GridSelection block{hit.row, hit.column, 1, 1};
            // Shift+click in a multi-selection mode with a focus mode extends a block from the
            // focus, which stays where it is.
            if (focusMode_ != qgfm_None && (selectMode_ & qgsm_MultiMask) && (keyFlags & MK_SHIFT)) {
                focusStays = true;
                // Without a focus the Shift+click first places it at the hit, and the block stays
                // that single cell.
                if (focusRow_ < 0) {
                    SetFocusCell(hit.row, hit.column, hit.columnPane, hit.rowPane, true, true);
                } else {
                    int anchorRow = focusRow_, anchorColumn = focusColumn_;
                    ClampToGrid(anchorRow, anchorColumn);
                    // Focus at row 2, column 3 and click at row 6, column 1 select rows 2 to 6 and
                    // columns 1 to 3.
                    block = GridSelection{std::min(anchorRow, hit.row), std::min(anchorColumn, hit.column),
                                          std::abs(anchorRow - hit.row) + 1,
                                          std::abs(anchorColumn - hit.column) + 1};
                }
            }
            // SetSelection can raise client events; the generation counter shows whether the grid
            // was reshaped meanwhile.
            const uint64_t generation = manager_.Generation();
            SetSelection(block.row, block.column, block.rows, block.columns, true, true);
            // The client reshaped the grid when it heard of the selection: the cell hit is
            // no longer known.
            if (manager_.Generation() != generation)
                return false;
        }
        if (!focusStays && manager_.CanFocus(focusMode_, hit.row, hit.column, doubleClick))
            SetFocusCell(hit.row, hit.column, hit.columnPane, hit.rowPane, true, true);
    }
    // Only a left press can start a drag, and only after the selection and focus are set, so a
    // multi-select drag arms at the new focus.
    return kind == kMouseLeftDown ? StartDrag(keyFlags, x, y) : false;
}

bool CGridWindow::ClampToGrid(int& row, int& column) const
{
    // On an empty grid the indices are left untouched and the caller must not use them.
    if (manager_.RowCount() == 0 || manager_.ColCount() == 0)
        return false;
    row = std::clamp(row, 0, manager_.RowCount() - 1);
    column = std::clamp(column, 0, manager_.ColCount() - 1);
    return true;
}

void CGridWindow::MoveFocusByKey(int key, bool ctrl, int& row, int& column) const
{
    // Ctrl moves by a page of rows, and OnNavigationKey also passes ctrl for Page Up and Page
    // Down, so those always step a page.
    const int step = ctrl ? std::max(PageRows(), 1) : 1;
    const int firstRow = manager_.NextVisibleRow(manager_.FixedRows(), 0);
    const int firstColumn = manager_.NextVisibleCol(manager_.FixedCols(), 0);
    const int lastRow = manager_.PrevVisibleRow(manager_.RowCount() - 1, 0);
    const int lastColumn = manager_.PrevVisibleCol(manager_.ColCount() - 1, 0);
    // A result before the first scrolling cell, including a negative one, lands on that first
    // cell.
    const auto back = [](int found, int first) { return found < first ? first : found; };
    switch (key) {
    // Home and End move along the row, or with Ctrl to the first or last row.
    case VK_HOME:
        if (ctrl)
            row = firstRow;
        else
            column = firstColumn;
        break;
    case VK_END:
        if (ctrl)
            row = lastRow;
        else
            column = lastColumn;
        break;
    case VK_LEFT:
        column = back(manager_.PrevVisibleCol(column, step), firstColumn);
        break;
    case VK_UP:
    case VK_PRIOR:
        row = back(manager_.PrevVisibleRow(row, step), firstRow);
        break;
    case VK_RIGHT: {
        const int found = manager_.NextVisibleCol(column, step);
        // A negative result, no further visible column, lands on the last visible one.
        column = found < 0 ? lastColumn : found;
        break;
    }
    case VK_DOWN:
    case VK_NEXT: {
        const int found = manager_.NextVisibleRow(row, step);
        row = found < 0 ? lastRow : found;
        break;
    }
    default:
        break;
    }
}

bool CGridWindow::OnNavigationKey(int key)
{
    // An empty grid takes no navigation key.
    if (manager_.RowCount() == 0 || manager_.ColCount() == 0)
        return false;
    // Without a focus mode the keys scroll the first row and column panes instead of moving a
    // focus.
    if (focusMode_ == qgfm_None) {
        Pane& pane = manager_.RowPanes()[0];
        const int page = PageRows();
        const int scrolling = manager_.RowCount() - manager_.FixedRows();
        const int columns = manager_.ColCount() - manager_.FixedCols();
        int rowPosition = pane.position, columnPosition = manager_.ColPanes()[0].position;
        switch (key) {
        case VK_PRIOR:
            // Page Up moves only by a whole page: at position 5 with a page of 20 it stays at 5.
            if (rowPosition - page >= 0)
                rowPosition -= page;
            break;
        case VK_NEXT:
            if (rowPosition + page < scrolling)
                rowPosition += page;
            break;
        case VK_UP:
            rowPosition = std::max(rowPosition - 1, 0);
            break;
        case VK_DOWN:
            // Down stops at the last scrolling row, and at 0 when there are none.
            rowPosition = std::min(rowPosition + 1, std::max(scrolling - 1, 0));
            break;
        case VK_LEFT:
            columnPosition = std::max(columnPosition - 1, 0);
            break;
        case VK_RIGHT:
            columnPosition = std::min(columnPosition + 1, std::max(columns - 1, 0));
            break;
        default:
            return false;
        }
        // Both positions are set each time, the unchanged one included, then both scroll bars and
        // the whole window are refreshed.
        manager_.SetRowScrollPos(rowPosition, 0);
        manager_.SetColScrollPos(columnPosition, 0);
        UpdateScrollBar(true, 0);
        UpdateScrollBar(false, 0);
        Invalidate(false);
        return true;
    }
    const bool ctrl = GetKeyState(VK_CONTROL) < 0 || key == VK_PRIOR || key == VK_NEXT;
    const int columnPane = focusPane_ / 10, rowPane = focusPane_ % 10;
    // The first key press only places the focus; it does not move it.
    if (focusRow_ < 0 || focusColumn_ < 0) {
        // No focus yet: it goes to the selection's first cell, or the first scrolling cell.
        int row = selection_.row, column = selection_.column;
        if (row < 0 || column < 0) {
            row = manager_.NextVisibleRow(manager_.FixedRows(), 0);
            column = manager_.NextVisibleCol(manager_.FixedCols(), 0);
        }
        if (row < 0 || column < 0 || !ClampToGrid(row, column))
            return false;
        SetFocusCell(row, column, columnPane, rowPane, true, false);
        return true;
    }
    // Rows or columns deleted since: the walk starts from the nearest that exists.
    int anchorRow = focusRow_, anchorColumn = focusColumn_;
    ClampToGrid(anchorRow, anchorColumn);
    // Shift extends only in multi-selection modes; otherwise it moves the focus like a plain key.
    if (IsShiftDown() && (selectMode_ & qgsm_MultiMask)) {
        // The focus is the anchor; the selection's corner opposite it moves.
        int cornerRow = anchorRow, cornerColumn = anchorColumn;
        const GridSelection& s = selection_;
        if (s.row >= 0 && s.column >= 0 && s.rows > 0 && s.columns > 0) {
            // The corner is the block's edge opposite the anchor: rows 3 to 8 with the anchor on
            // row 3 give corner row 8, and with the anchor on row 8 give row 3.
            cornerRow = s.row == anchorRow ? s.row + s.rows - 1 : s.row;
            cornerColumn = s.column == anchorColumn ? s.column + s.columns - 1 : s.column;
            ClampToGrid(cornerRow, cornerColumn);
        }
        const int oldRow = cornerRow, oldColumn = cornerColumn;
        MoveFocusByKey(key, ctrl, cornerRow, cornerColumn);
        // The walk can give -1 when no row or column is visible.
        if (cornerRow < 0 || cornerColumn < 0)
            return false;
        const uint64_t generation = manager_.Generation();
        // Only the axis that moved is scrolled, so the view does not jump along the other one.
        if (cornerRow != oldRow)
            EnsureRowVisible(cornerRow, rowPane, false, false);
        if (cornerColumn != oldColumn)
            EnsureColVisible(cornerColumn, columnPane, false, false);
        // Scrolling raised events: a client that reshaped the grid there ends the walk.
        if (manager_.Generation() != generation) {
            Invalidate(false);
            return true;
        }
        // The whole window is repainted next: the selection's own repaints would be drawn over.
        SetSelection(std::min(anchorRow, cornerRow), std::min(anchorColumn, cornerColumn),
                     std::abs(anchorRow - cornerRow) + 1, std::abs(anchorColumn - cornerColumn) + 1, false,
                     true);
        Invalidate(false);
        return true;
    }
    int row = anchorRow, column = anchorColumn;
    // A plain key moves the focus from its clamped position and collapses the selection onto it.
    MoveFocusByKey(key, ctrl, row, column);
    if (row < 0 || column < 0)
        return false;
    // The whole window is repainted at the end: the focus's and the selection's own repaints
    // would only be drawn over, and on a long page they cost as much as the page itself.
    // Each step raises events (focus, scrolling); a client that reshaped the grid in one of
    // them ends the walk there, and the cell walked to is not used any more.
    const uint64_t generation = manager_.Generation();
    const auto shapeKept = [&] { return manager_.Generation() == generation; };
    SetFocusCell(row, column, columnPane, rowPane, false, false);
    if (shapeKept())
        EnsureRowVisible(row, rowPane, false, false);
    if (shapeKept())
        EnsureColVisible(column, columnPane, false, false);
    if (shapeKept() && selectMode_ != qgsm_None)
        SetSelection(row, column, 1, 1, false, true);
    Invalidate(false);
    return true;
}

} // namespace gridengine
