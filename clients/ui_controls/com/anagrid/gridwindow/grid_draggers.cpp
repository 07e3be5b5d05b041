/*
 * Mouse drags run here as a small state machine: Arm records the start point, an offset to the
 * anchor that the feedback follows, and a clamp rectangle, and Begin then moves the dragger to
 * tracking and applies it once. Each Track asks UpdatePosition for a clamped candidate, takes the
 * inverted feedback off at the old committed point, commits, calls Apply and draws the feedback
 * again if the drag is still current; End takes the feedback off and goes idle before the subclass
 * acts. The divider and cell-size draggers work in client pixels and change the layout only in
 * End. The cell draggers work in cell coordinates and check panes, and the multi-select dragger
 * rewrites the selection on every commit.
 */
#include "grid_draggers.h"

#include <algorithm>
#include <climits>

namespace gridengine
{

using namespace uilib;

namespace
{
// Thickness in pixels of the inverted bar that follows a pane divider.
constexpr int kDividerBar = 6;
// Thickness of the bar that follows a column or row edge, drawn one pixel before the edge so that
// it sits over it.
constexpr int kSizeBar = 3;
// Smallest width or height a cell can be dragged to: the edge's limit starts this far past the
// cell's origin.
constexpr int kMinimumCellPixels = 4;
constexpr int kDividerMargin = 6; // the divider stops this far from the client's right and bottom
} // namespace

// --- Base.

CGridWindow::CDragger::CDragger(CGridWindow& window)
    : window_(window),
      client_(window.ClientRect()), limit_{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2}
{
}

CGridWindow::CDragger::~CDragger() = default;

// The limit is shifted by minus the offset so that committed + offset, where the feedback is
// drawn, stays inside the given rectangle: anchor x 200 and press at 197 give offset 3, and a
// limit right of 500 becomes 497.
void CGridWindow::CDragger::Arm(POINT point, const RECT* limit, const POINT* anchor)
{
    // All three points start equal, so UpdatePosition reports a change only once the clamped mouse
    // point differs from the press.
    start_ = committed_ = candidate_ = point;
    offset_ = anchor ? POINT{anchor->x - point.x, anchor->y - point.y} : POINT{0, 0};
    // Without a limit, limit_ keeps the constructor's half-range bounds, which ordinary client
    // points never reach.
    if (limit)
        limit_ = RECT{limit->left - offset_.x, limit->top - offset_.y, limit->right - offset_.x,
                      limit->bottom - offset_.y};
    state_ = kArmed;
}

bool CGridWindow::CDragger::UpdatePosition()
{
    const POINT mouse = window_.MousePoint();
    // Each axis is clamped on its own; a limit whose left equals its right pins that axis, as the
    // cell-size dragger does for the axis it does not resize.
    candidate_ = POINT{std::clamp<LONG>(mouse.x, limit_.left, limit_.right),
                       std::clamp<LONG>(mouse.y, limit_.top, limit_.bottom)};
    // A mouse that moves only outside the limit clamps to the same point and reports no change.
    return candidate_.x != committed_.x || candidate_.y != committed_.y;
}

bool CGridWindow::CDragger::Track()
{
    if (!UpdatePosition())
        return false;
    // The feedback comes off before the commit because DrawFeedback draws at committed_: inverting
    // at the new point first would leave the old bar on screen.
    ShowFeedback(false);
    CommitPosition();
    Apply();
    // The client may have ended the drag from inside what Apply raised.
    if (!Current())
        return true;
    ShowFeedback(true);
    return true;
}

void CGridWindow::CDragger::Begin()
{
    state_ = kTracking;
    // Apply runs once at the armed position, so the multi-select dragger selects its block before
    // any mouse move.
    Apply();
    if (Current())
        ShowFeedback(true);
}

void CGridWindow::CDragger::End(bool)
{
    // Subclasses call this first and then act on withEffect, so the bar is gone before they change
    // the layout and repaint.
    ShowFeedback(false);
    state_ = kIdle;
}

bool CGridWindow::CDragger::Current() const
{
    // EndDrag moves the dragger out of the window before calling End, so this is already false
    // inside End and inside anything End raises.
    return window_.Dragger() == this && state_ != kIdle;
}

void CGridWindow::CDragger::ShowFeedback(bool show)
{
    // Inverting twice restores the pixels, so a second show in a row would erase the bar; the flag
    // keeps show and hide strictly alternating.
    if (show == feedbackShown_)
        return;
    feedbackShown_ = show;
    DrawFeedback(show);
}

void CGridWindow::CDragger::XorBar(int x, int y, int width, int height)
{
    // Width and height become the right and bottom of the rectangle.
    window_.InvertOverlayBar(RECT{x, y, x + width, y + height});
}

// --- Pane dividers and split handles.

bool CGridWindow::CDividerDragger::ArmDivider(POINT point)
{
    const int area = window_.HitTestSplitArea(point);
    // The area where both splitters meet sets both axes, so one drag moves the row and the column
    // divider together.
    moveY_ = area == kAreaRowSplitter || area == kAreaBothSplitters || area == kAreaRowSplitHandle;
    moveX_ = area == kAreaColumnSplitter || area == kAreaBothSplitters || area == kAreaColumnSplitHandle;
    if (!moveX_ && !moveY_)
        return false;
    const RECT pane = window_.Grid().GetPaneRect(0, 0);
    const bool handle = area == kAreaRowSplitHandle || area == kAreaColumnSplitHandle;
    // A split handle anchors at pane 0's top-left corner and a divider at its bottom-right, so the
    // bar starts on the handle or on the divider it came from.
    const POINT anchor = handle ? POINT{pane.left, pane.top} : POINT{pane.right, pane.bottom};
    // The bar can go from pane 0's start to 6 pixels short of the client's end: with a client
    // right of 760 the divider stops at 754.
    const RECT limit{pane.left, pane.top, client_.right - kDividerMargin, client_.bottom - kDividerMargin};
    Arm(point, &limit, &anchor);
    return true;
}

void CGridWindow::CDividerDragger::DrawFeedback(bool)
{
    // The bars run the full client width or height, placed at committed + offset rather than at
    // the mouse.
    if (moveY_)
        XorBar(0, committed_.y + offset_.y, client_.right, kDividerBar);
    if (moveX_)
        XorBar(committed_.x + offset_.x, 0, kDividerBar, client_.bottom);
}

void CGridWindow::CDividerDragger::End(bool withEffect)
{
    CDragger::End(withEffect);
    if (!withEffect)
        return;
    CGridWindowManager& grid = window_.Grid();
    const RECT pane = grid.GetPaneRect(0, 0);
    const POINT at{committed_.x + offset_.x, committed_.y + offset_.y};
    // With one pane the first pane is split at position - left, its size measured from its start;
    // with several, the first divider is moved by position - right, e.g. right 300 and position
    // 340 move it by 40, and an unchanged edge is left alone.
    const auto move = [&](PaneSet& panes, int position, int left, int right) {
        if (panes.Count() == 1) {
            panes.SplitPane(0, position - left, true);
        } else if (position != right) {
            panes.MoveDivider(0, position - right, false, true);
        }
    };
    if (moveX_)
        move(grid.ColPanes(), at.x, pane.left, pane.right);
    if (moveY_)
        move(grid.RowPanes(), at.y, pane.top, pane.bottom);
    // The layout is recomputed only after both axes are applied, then the whole window is
    // repainted.
    grid.RecalcLayout();
    window_.Invalidate(true);
}

// --- Column and row edges.

bool CGridWindow::CCellSizeDragger::ArmColumn(POINT point)
{
    return ArmEdge(point, true);
}
bool CGridWindow::CCellSizeDragger::ArmRow(POINT point)
{
    return ArmEdge(point, false);
}

bool CGridWindow::CCellSizeDragger::ArmEdge(POINT point, bool column)
{
    // The column whose right edge (the row whose bottom edge) is under the point.
    CGridWindowManager& grid = window_.Grid();
    // Only the resized axis is hit-tested outside merge mode, so the other index stays at -1 and
    // the panes at 0 unless the test fills them.
    int row = -1, col = -1, columnPane = 0, rowPane = 0;
    if (grid.MergeSwitch) {
        if (!grid.CellFromPoint(point, row, col, column ? 2 : 0, column ? 0 : 2, &columnPane, &rowPane,
                                nullptr, nullptr))
            return false;
    } else if (column) {
        col = grid.HitTestCol(point.x, 2, &columnPane);
    } else {
        row = grid.HitTestRow(point.y, 2, &rowPane);
    }
    const int index = column ? col : row;
    // No edge under the press: the dragger is not armed and CreateDragger tries the next kind.
    if (index < 0)
        return false;
    column_ = column;
    index_ = index;
    // The size at the press; End adds the committed mouse movement to it.
    startSize_ = column ? grid.GetColWidthPixels(index, true) : grid.GetRowHeightPixels(index, true);
    const POINT origin =
        grid.GetCellOrigin(column ? 0 : index, column ? index : 0, false, columnPane, rowPane);
    const RECT pane = grid.GetPaneRect(columnPane, rowPane);
    // From 4 pixels past the cell's start to the pane's end; the other axis stays put.
    if (column) {
        // The anchor is the cell's real edge, origin + size, so the bar sits on the edge even when
        // the press is a pixel or two off it: origin 100, width 80, press at 178 give offset 2.
        const POINT anchor{origin.x + startSize_, point.y};
        // In that example the limit's left 104 becomes 102, and End's delta of 102 - 178 = -76
        // leaves a width of 80 - 76 = 4.
        const RECT limit{origin.x + kMinimumCellPixels, point.y,
                         std::max<int>(pane.right, origin.x + kMinimumCellPixels), point.y};
        Arm(point, &limit, &anchor);
    } else {
        const POINT anchor{point.x, origin.y + startSize_};
        const RECT limit{point.x, origin.y + kMinimumCellPixels, point.x,
                         std::max<int>(pane.bottom, origin.y + kMinimumCellPixels)};
        Arm(point, &limit, &anchor);
    }
    return true;
}

void CGridWindow::CCellSizeDragger::DrawFeedback(bool)
{
    if (column_)
        XorBar(committed_.x + offset_.x - 1, 0, kSizeBar, client_.bottom);
    else
        XorBar(0, committed_.y + offset_.y - 1, client_.right, kSizeBar);
}

void CGridWindow::CCellSizeDragger::End(bool withEffect)
{
    CDragger::End(withEffect);
    // The delta is measured from the press, not from the anchor; the offset cancels out.
    const int delta = column_ ? committed_.x - start_.x : committed_.y - start_.y;
    if (!withEffect || delta == 0)
        return;
    CGridWindowManager& grid = window_.Grid();
    // Rows or columns deleted while dragging: nothing to resize.
    if (index_ >= (column_ ? grid.ColCount() : grid.RowCount()))
        return;
    if (column_)
        grid.SetColWidthPixels(index_, startSize_ + delta, true);
    else
        grid.SetRowHeightPixels(index_, startSize_ + delta, true);
    window_.Invalidate(true);
}

// --- Cells.

bool CGridWindow::CCellDraggerBase::ArmAtFocus()
{
    int row = window_.FocusRow(), column = window_.FocusColumn();
    // ClampToGrid pulls a focus left past deleted rows or columns back inside; it fails only on an
    // empty grid.
    if (row < 0 || column < 0 || !window_.ClampToGrid(row, column))
        return false;
    // The focus pane id is column pane * 10 + row pane, as SetFocusCell builds it: id 12 gives
    // column pane 1 and row pane 2.
    startColumnPane_ = columnPane_ = window_.FocusPaneId() / 10;
    startRowPane_ = rowPane_ = window_.FocusPaneId() % 10;
    // Points are cells here, x the column and y the row; there is no anchor and no clamp.
    Arm(POINT{column, row}, nullptr, nullptr);
    return true;
}

bool CGridWindow::CCellDraggerBase::HitCell(POINT point, int& row, int& column, int& columnPane, int& rowPane)
{
    CGridWindowManager& grid = window_.Grid();
    if (plainHitTest_) {
        row = grid.HitTestRow(point.y, 0, &rowPane);
        column = grid.HitTestCol(point.x, 0, &columnPane);
    } else {
        grid.CellFromPoint(point, row, column, 0, 0, &columnPane, &rowPane, nullptr, nullptr);
    }
    // Blank space past the last row or column, or a header the tests do not map to a cell, gives a
    // negative index and is refused.
    if (row < 0 || column < 0)
        return false;
    if (!allowOtherPanes_ && (columnPane != startColumnPane_ || rowPane != startRowPane_))
        return false;
    // Moving between fixed and scrolling cells is refused in either direction, judged against the
    // cell the drag started on.
    if (!allowFixedCrossing_) {
        const bool fixedNow = row < grid.FixedRows() || column < grid.FixedCols();
        const bool fixedAtStart = start_.y < grid.FixedRows() || start_.x < grid.FixedCols();
        if (fixedNow != fixedAtStart)
            return false;
    }
    // The same cell in the same panes is not a move, so Track skips the redraw.
    return row != committed_.y || column != committed_.x || columnPane != columnPane_ || rowPane != rowPane_;
}

bool CGridWindow::CCellDraggerBase::UpdatePosition()
{
    POINT mouse = window_.MousePoint();
    // The start pane is shrunk by any shown scroll bar so that a mouse over the bar counts as
    // outside the pane.
    if (autoScroll_) {
        RECT pane = window_.Grid().GetPaneRect(startColumnPane_, startRowPane_);
        if (window_.VBarShown())
            pane.right = std::min<LONG>(pane.right, client_.right - window_.vBarWidth_);
        if (window_.HBarShown())
            pane.bottom = std::min<LONG>(pane.bottom, client_.bottom - window_.hBarHeight_);
        int horizontal = 0, vertical = 0;
        // Outside the pane the point is pulled to its inner edge, so the hit test still finds the
        // edge cell, and a scroll one step toward the mouse is requested: below the pane, vertical
        // is 1 and y becomes bottom - 1.
        if (mouse.x < pane.left)
            horizontal = -1, mouse.x = pane.left;
        else if (mouse.x >= pane.right)
            horizontal = 1, mouse.x = pane.right - 1;
        if (mouse.y < pane.top)
            vertical = -1, mouse.y = pane.top;
        else if (mouse.y >= pane.bottom)
            vertical = 1, mouse.y = pane.bottom - 1;
        // Inside the pane nothing is requested; DragMove has already cleared any earlier request,
        // and the autoscroll timer stops when no new one arrives.
        if (horizontal != 0 || vertical != 0)
            window_.RequestAutoScroll(startColumnPane_, startRowPane_, horizontal, vertical);
    }
    int row = -1, column = -1, columnPane = 0, rowPane = 0;
    // A refused cell leaves the candidate as it was, and Track does nothing for this move.
    if (!HitCell(mouse, row, column, columnPane, rowPane))
        return false;
    candidate_ = POINT{column, row};
    candidateColumnPane_ = columnPane;
    candidateRowPane_ = rowPane;
    return true;
}

void CGridWindow::CCellDraggerBase::CommitPosition()
{
    // The panes are committed together with the cell, so the next HitCell compares against both.
    CDragger::CommitPosition();
    columnPane_ = candidateColumnPane_;
    rowPane_ = candidateRowPane_;
}

// --- Multi-cell selection.

CGridWindow::CMultiSelectDragger::CMultiSelectDragger(CGridWindow& window) : CCellDraggerBase(window)
{
    // Kept in the start pane and in the scrolling body, hit-testing rows and columns separately,
    // and scrolling when the mouse leaves the pane.
    allowOtherPanes_ = false;
    allowFixedCrossing_ = false;
    plainHitTest_ = true;
    autoScroll_ = true;
}

bool CGridWindow::CMultiSelectDragger::ArmAtFocus(POINT point)
{
    // Needs a multi-selection mode and a focus cell that exists after clamping.
    if (!(window_.SelectMode() & qgsm_MultiMask) || !CCellDraggerBase::ArmAtFocus())
        return false;
    const CGridWindowManager& grid = window_.Grid();
    // A focus in a fixed row or column cannot anchor a block.
    if (start_.y < grid.FixedRows() || start_.x < grid.FixedCols())
        return false;
    // Only a press on a cell the drag can reach starts it. Anywhere else (the blank area past
    // the last column or row, a header, another pane) nothing is under the mouse to select,
    // and beginning would shrink the selection to the focus cell alone.
    int columnPane = 0, rowPane = 0;
    const int row = grid.HitTestRow(point.y, 0, &rowPane);
    const int column = grid.HitTestCol(point.x, 0, &columnPane);
    if (row < grid.FixedRows() || column < grid.FixedCols() || columnPane != startColumnPane_ ||
        rowPane != startRowPane_)
        return false;
    // The committed point is the cell under the press, so Begin's first Apply keeps the block that
    // a Shift+click between focus and press has just selected.
    committed_ = candidate_ = POINT{column, row};
    return true;
}

void CGridWindow::CMultiSelectDragger::Apply()
{
    // Both corners are clamped because rows or columns may have been deleted during the drag.
    int startRow = start_.y, startColumn = start_.x;
    int row = committed_.y, column = committed_.x;
    window_.ClampToGrid(startRow, startColumn);
    window_.ClampToGrid(row, column);
    // The block runs from the smaller to the larger corner: start at column 2, row 5 and committed
    // at column 7, row 3 select row 3, column 2, 3 rows by 6 columns.
    window_.SetSelection(std::min(startRow, row), std::min(startColumn, column), std::abs(row - startRow) + 1,
                         std::abs(column - startColumn) + 1, true, false);
}

} // namespace gridengine
