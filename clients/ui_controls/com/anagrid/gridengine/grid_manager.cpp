/*
 * Answers geometry questions about the grid: converting between twips and pixels, sizing the fixed
 * area and the scroll panes, mapping scroll positions and pixel offsets to row or column indices,
 * and finding cell rectangles. It also changes the grid's shape: its size, fixed counts,
 * insertions, deletions and visibility. Every walk goes through AxisView, a short-lived view that
 * answers the same questions for rows (with the vertical DPI) or columns (with the horizontal
 * DPI). The state it shares is the fixed counts, the two pane sets and the client size: pane
 * offsets and scroll areas come from the fixed area, so UpdateLayout must run again whenever the
 * fixed area changes.
 */
#include "grid_manager.h"

#include "grid_limits.h"

#include <QWidget>

#include <algorithm>

namespace gridengine
{

namespace
{

// Clamps a 64-bit sum to int, so a result that overflows becomes INT32_MAX or INT32_MIN instead of
// wrapping.
int Saturate(int64_t value)
{
    return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// floor(a / b + 1/2), b > 0, held to the range of int.
int RoundDiv(int64_t a, int64_t b)
{
    // Rounds half up by computing floor((2a + b) / 2b); for example a = 15, b = 10 gives 40 / 20 =
    // 2, and a = -15, b = 10 gives -1.
    const int64_t n = 2 * a + b, d = 2 * b;
    // C++ division truncates toward zero, so a negative numerator takes the ceiling of its
    // negation and then negates it, which floors toward minus infinity.
    return Saturate(n >= 0 ? n / d : -((-n + d - 1) / d));
}

} // namespace

// One axis of the grid seen the same way for rows and columns, so that every walk is
// written once.
struct CGridManager::AxisView {
    // The view holds only a pointer and the DPI read at creation, so it must not outlive the grid
    // or a change of device context.
    const CGridManager* grid;
    bool rows;
    int dpi;

    int Count() const { return rows ? grid->RowCount() : grid->ColCount(); }
    int Fixed() const { return rows ? grid->fixedRows_ : grid->fixedCols_; }
    const CRowColAttri* Attri(int i) const
    {
        if (rows) {
            const CRowData* r = grid->GetRowByLogical(i);
            return r ? &r->attri : nullptr;
        }
        const CColData* c = grid->GetColByLogical(i);
        return c ? &c->attri : nullptr;
    }
    bool Visible(int i) const
    {
        const CRowColAttri* a = Attri(i);
        return a && a->visible;
    }
    int Size(int i) const
    {
        const CRowColAttri* a = Attri(i);
        return a ? a->size : 0;
    }
    // Rounded twips-to-pixels conversion: at 96 DPI, 1440 twips give 96 pixels and 15 twips give 1
    // pixel. The product is taken in 64 bits before the division.
    int Px(int64_t twips) const { return RoundDiv(twips * dpi, 1440); }
    // The inverse conversion: at 96 DPI one pixel is 15 twips.
    int Tw(int pixels) const { return RoundDiv(int64_t(pixels) * 1440, dpi); }
    const PaneSet& Panes() const { return rows ? grid->rowPanes_ : grid->colPanes_; }

    // In 64 bits: many large rows add up past an int.
    int64_t Extent(int first, int count) const
    {
        // Each visible index also takes a 3-pixel line, counted here in twips (45 at 96 DPI).
        // Indices past Count are dropped, and hidden indices add nothing.
        const int line = Tw(1) * 3;
        int64_t sum = 0;
        bool lastFixedVisible = false;
        const int end = RunEnd(first, count, Count());
        for (int i = std::max(first, 0); i < end; ++i) {
            if (!Visible(i))
                continue;
            // The separator is added once, at the first visible scrolled index that follows a
            // visible fixed one. A run that lies entirely inside or entirely outside the fixed
            // indices gets none.
            if (i >= Fixed() && lastFixedVisible) {
                sum += Tw(kFixedSeparator);
                lastFixedVisible = false;
            }
            if (i < Fixed())
                lastFixedVisible = true;
            sum += Size(i) + line;
        }
        return sum;
    }
    int64_t FixedArea() const
    {
        if (Fixed() == 0)
            return 0;
        // This run stays within the fixed indices, so Extent adds no separator; the separator is
        // added below only when at least one fixed index is visible.
        const int64_t sum = Extent(0, Fixed());
        for (int i = 0; i < Fixed(); ++i)
            if (Visible(i))
                return sum + Tw(kFixedSeparator);
        return sum;
    }
    int PaneOffset(int pane) const
    {
        // Result in pixels: the fixed area, then for each earlier pane its size plus one splitter.
        int offset = Px(FixedArea());
        for (int p = 0; p < pane && p < Panes().Count(); ++p)
            offset += Panes()[p].size + kSplitterSize;
        return offset;
    }
    int ScrollPosTo(int position) const
    {
        // -1 when every index is fixed or the axis is empty, since no scroll position can name an
        // index.
        if (Count() == 0 || Fixed() >= Count())
            return -1;
        // A position far past the end means the last row, not a wrapped sum.
        const int i = int(std::min<int64_t>(int64_t(Fixed()) + std::max(position, 0), Count() - 1));
        // A hidden target falls back to the nearest visible index before it (not into the fixed
        // ones), then to the nearest visible index after it.
        if (Visible(i))
            return i;
        for (int j = i - 1; j >= Fixed(); --j)
            if (Visible(j))
                return j;
        for (int j = i + 1; j < Count(); ++j)
            if (Visible(j))
                return j;
        return -1;
    }
    int FirstOfPane(int pane) const
    {
        return pane >= 0 && pane < Panes().Count() ? ScrollPosTo(Panes()[pane].position) : -1;
    }
    // Returns the n-th visible index counting backward from i, with i itself as the 0-th when it
    // is visible. Returns -1 when the walk leaves the axis first or i is out of range.
    int Prev(int i, int n) const
    {
        for (; i >= 0 && i < Count(); --i)
            if (Visible(i) && n-- == 0)
                return i;
        return -1;
    }
    int Next(int i, int n) const
    {
        for (; i >= 0 && i < Count(); ++i)
            if (Visible(i) && n-- == 0)
                return i;
        return -1;
    }
    int LastFullyVisible(int* firstOut, int pane) const
    {
        const int first = FirstOfPane(pane);
        if (firstOut)
            *firstOut = first;
        if (first < 0)
            return -1;
        // Spends the pane's pixels on each visible index (its pixel size plus 3 for the line). For
        // example, a 100-pixel pane with 20-pixel rows fits four rows (92 pixels), and the fifth
        // drives space below zero.
        int space = Panes()[pane].size, last = -1;
        for (int i = first; i < Count(); ++i) {
            if (!Visible(i))
                continue;
            space -= Px(Size(i)) + 3;
            if (space < 0)
                break;
            // When even the first index does not fit, last stays -1, below first. EnsureVisibleTop
            // relies on that case.
            last = i;
        }
        return last;
    }
    int ScrollBy(int position, int delta) const
    {
        const int first = ScrollPosTo(position);
        if (first < 0 || delta == 0)
            return position;
        // The target is the delta-th visible index after (or before) the current top.
        const int target = delta > 0 ? Next(first + 1, delta - 1) : Prev(first - 1, -delta - 1);
        // A move that runs out of visible indices or reaches into the fixed ones is refused as a
        // whole, and the position is returned unchanged rather than moved partway.
        if (target < 0 || target < Fixed())
            return position;
        return target - Fixed();
    }
    int VisibleBetween(int first, int end) const
    {
        int n = 0;
        for (int i = std::max(first, 0); i < std::min(end, Count()); ++i)
            n += Visible(i) ? 1 : 0;
        return n;
    }
    int VisibleFrom(int position) const
    {
        const int first = ScrollPosTo(position);
        return first < 0 ? 0 : VisibleBetween(first, Count());
    }
    // y is in pixels relative to the run's start. Kind 1 matches a band from 1 pixel above to 1
    // pixel below an index's top edge, kind 2 the same band around its bottom edge, and any other
    // kind the index's body from top up to (not including) its bottom.
    int FromOffset(int first, int count, int y, int kind) const
    {
        const int line = Tw(1) * 3;
        int64_t top = 0;
        const int end = RunEnd(first, count, Count());
        for (int i = std::max(first, 0); i < end; ++i) {
            if (!Visible(i))
                continue;
            const int64_t next = top + Size(i) + line;
            // Each edge is rounded from the running twips total, not summed from per-index pixels,
            // so rounding errors do not pile up along a long run.
            const int e = Px(top), g = Px(next);
            top = next;
            if (kind == 1) {
                // The walk stops at the first index whose band reaches past y; a y that falls
                // before that band (between bands) gives -1, not the preceding index.
                if (y < e + 2)
                    return y >= e - 1 ? i : -1;
            } else if (kind == 2) {
                if (y < g + 2)
                    return y >= g - 1 ? i : -1;
            } else if (y < g) {
                return y >= e ? i : -1;
            }
        }
        return -1;
    }
    int HitTest(int y, int kind, int* pane) const
    {
        if (pane)
            *pane = 0;
        const int fixedArea = Px(FixedArea());
        // Offsets in the fixed area are measured from zero; offsets in a pane are made relative to
        // that pane's start. A y in a splitter or past the last pane matches nothing and gives -1.
        if (Fixed() > 0 && y < fixedArea)
            return FromOffset(0, Fixed(), y, kind);
        for (int p = 0; p < Panes().Count(); ++p) {
            const int offset = PaneOffset(p);
            if (y >= offset && y < offset + Panes()[p].size) {
                if (pane)
                    *pane = p;
                const int first = FirstOfPane(p);
                return first < 0 ? -1 : FromOffset(first, Count() - first, y - offset, kind);
            }
        }
        return -1;
    }
    // The pixel offset of an index from the top of the fixed area or of the pane, plus one.
    int Origin(int i, int pane, bool contentOnly) const
    {
        int at;
        if (i < Fixed()) {
            at = Px(Extent(0, i));
        } else {
            // An index scrolled above the pane's top gets a negative offset, measured back from
            // the first index shown.
            const int first = std::max(FirstOfPane(pane), Fixed());
            at = i >= first ? Px(Extent(first, i - first)) : -Px(Extent(i, first - i));
            at += PaneOffset(pane);
        }
        // Adds 1 to step past the grid line, and 1 more when only the cell's content is asked for.
        return at + 1 + (contentOnly ? 1 : 0);
    }
};

CGridManager::AxisView CGridManager::Rows() const
{
    int x, y;
    Dpi(x, y);
    return AxisView{this, true, y};
}

CGridManager::AxisView CGridManager::Cols() const
{
    int x, y;
    Dpi(x, y);
    return AxisView{this, false, x};
}

// Takes the DPI from the explicit device context when one is set, else from the window, else from
// TwipsPerPixel; a non-positive result falls back to 96.
void CGridManager::Dpi(int& x, int& y) const
{
    if (dc_) {
        x = uilib::GetDeviceCaps(dc_, uilib::LOGPIXELSX);
        y = uilib::GetDeviceCaps(dc_, uilib::LOGPIXELSY);
    } else if (window_) {
        x = window_->logicalDpiX();
        y = window_->logicalDpiY();
    } else {
        x = int(1440 / TwipsPerPixel(true) + 0.5);
        y = int(1440 / TwipsPerPixel(false) + 0.5);
    }
    x = x > 0 ? x : 96;
    y = y > 0 ? y : 96;
}

CGridManager::MeasureContext::MeasureContext(const CGridManager& grid)
    : grid_(grid), dc_(grid.dc_ ? grid.dc_ : uilib::GetDC(grid.window_)), own_(!grid.dc_)
{
    if (own_)
        MapToTwips(dc_);
}

CGridManager::MeasureContext::~MeasureContext()
{
    if (own_)
        uilib::ReleaseDC(grid_.window_, dc_);
}

CGridManager::CGridManager()
    : FaceColor(uilib::GetSysColor(uilib::COLOR_BTNFACE)), CellColor(uilib::GetSysColor(uilib::COLOR_WINDOW))
{
    // The brushes are made from the system colours read at construction; the destructor deletes
    // them.
    faceBrush_ = uilib::CreateSolidBrush(FaceColor);
    cellBrush_ = uilib::CreateSolidBrush(CellColor);
}

CGridManager::~CGridManager()
{
    uilib::DeleteObject(faceBrush_);
    uilib::DeleteObject(cellBrush_);
}

int CGridManager::PixelsToTwipsX(int pixels) const
{
    return Cols().Tw(pixels);
}
int CGridManager::PixelsToTwipsY(int pixels) const
{
    return Rows().Tw(pixels);
}
int CGridManager::TwipsToPixelsX(int twips) const
{
    return Cols().Px(twips);
}
int CGridManager::TwipsToPixelsY(int twips) const
{
    return Rows().Px(twips);
}

// Only a change that starts among the fixed rows can alter the fixed area, and the scroll area and
// pane offsets depend on it; the count is not used.
void CGridManager::OnRowsChanged(int first, int)
{
    if (first < fixedRows_)
        RecalcLayout();
}

void CGridManager::OnColsChanged(int first, int)
{
    if (first < fixedCols_)
        RecalcLayout();
}

void CGridManager::Reset()
{
    rowPanes_.Reset();
    colPanes_.Reset();
    SetGridSize(0, 0, 0, 0, false);
}

void CGridManager::RecalcLayout()
{
    UpdateLayout(false, clientWidth_, clientHeight_, true);
}

// Whether a click in the given mode may select a cell.
bool CGridManager::CanSelect(int mode, int row, int column, bool doubleClick)
{
    // A double-click mode accepts only double clicks and a single-click mode only single clicks.
    // For example qgsm_DblClkRow (18) has bit 16 set, so it needs doubleClick.
    if (((mode & qgsm_DblClkMask) != 0) != doubleClick)
        return false;
    // -1 for the row or column is allowed by every mode whose click kind matches.
    if (row == -1 || column == -1)
        return true;
    const bool fixedRow = row < fixedRows_, fixedCol = column < fixedCols_;
    // The low nibble chooses cell, row or column selection. A fixed row can only select its column
    // and a fixed column its row, and the fixed corner never selects.
    const int single = mode & qgsm_SingleClkMask;
    if (fixedRow && fixedCol)
        return false;
    if (fixedRow)
        return single == qgsm_Column;
    if (fixedCol)
        return single == qgsm_Row;
    return true;
}

bool CGridManager::CanFocus(int mode, int row, int column, bool doubleClick)
{
    if (mode == qgfm_None || (mode == qgfm_SingleClick && doubleClick) ||
        (mode == qgfm_DoubleClick && !doubleClick))
        return false;
    // Focus goes only to scrolled cells, never to fixed ones.
    return row >= fixedRows_ && column >= fixedCols_;
}

bool CGridManager::SetGridSize(int rows, int columns, int fixedRows, int fixedColumns, bool faceStyle)
{
    // Default size of new rows and columns in twips; with a window, the width gets 3 more pixels
    // and the height becomes the default format's font height plus 4 pixels.
    SIZE size{1440, 160};
    if (window_) {
        MeasureContext dc(*this);
        size.cx = 1440 + PixelsToTwipsX(3);
        size.cy = std::abs(FontPool()
                               .GetFont(FormatPool().GetFormat(FormatPool().DefaultHandle()).Font())
                               .LogFont.lfHeight) +
                  PixelsToTwipsY(4);
    }
    const int oldRows = RowCount(), oldCols = ColCount();
    if (!ResizeCells(rows, columns, &size))
        return false;
    // The requested fixed counts cannot go below the current counts clipped to the new size. For
    // example, 2 fixed rows, 10 rows after resizing and a request of 0 give 2; Reset still reaches
    // 0 because its new size is 0.
    SetFixed(std::max(fixedRows, std::min(fixedRows_, RowCount())),
             std::max(fixedColumns, std::min(fixedCols_, ColCount())), faceStyle);
    // Only newly added rows and columns are styled: new rows across every column, new columns
    // across every row.
    if (faceStyle) {
        if (RowCount() > oldRows)
            ApplyFaceStyle(oldRows, 0, RowCount() - oldRows, ColCount());
        if (ColCount() > oldCols)
            ApplyFaceStyle(0, oldCols, RowCount(), ColCount() - oldCols);
    }
    return true;
}

bool CGridManager::SetRowsCols(int rows, int columns, bool faceStyle)
{
    return SetGridSize(rows, columns, fixedRows_, fixedCols_, faceStyle);
}

void CGridManager::SetFixed(int fixedRows, int fixedColumns, bool faceStyle)
{
    // Requested counts are held within the grid; negative ones become 0.
    fixedRows = std::clamp(fixedRows, 0, RowCount());
    fixedColumns = std::clamp(fixedColumns, 0, ColCount());
    const int oldRows = fixedRows_, oldCols = fixedCols_;
    fixedRows_ = fixedRows;
    fixedCols_ = fixedColumns;
    // Restyles the band between the old and the new count. ApplyFaceStyle styles it from the new
    // counts, so the band turns fixed-looking when the count grows and ordinary when it shrinks.
    if (faceStyle) {
        if (fixedRows != oldRows)
            ApplyFaceStyle(std::min(oldRows, fixedRows), 0, std::abs(fixedRows - oldRows), ColCount());
        if (fixedColumns != oldCols)
            ApplyFaceStyle(0, std::min(oldCols, fixedColumns), RowCount(), std::abs(fixedColumns - oldCols));
    }
    // Called after the new counts are stored, so it sees them.
    OnFixedChanged();
}

void CGridManager::ApplyFaceStyle(int row, int column, int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return;
    // Only the background colour and the frame bits are written; every other attribute of the
    // target cells stays as it is.
    const uint32_t mask = qgfm_BackgroundColor | qgfm_Frame;
    const auto style = [&](int r, int c, int nr, int nc, bool fixed) {
        if (nr <= 0 || nc <= 0)
            return;
        // The template for fixed cells is cell (0, 0); for the others it is the first scrolled
        // cell.
        CFormatDescriptor look(GetCell(fixed ? 0 : fixedRows_, fixed ? 0 : fixedCols_, false)->Format());
        // Clears the frame bits; fixed cells get a raised 3D frame and other cells get frame code
        // 0, the flat frame with grid lines.
        look.FormatCode = uint16_t((look.FormatCode & ~qgfc_mask_3DFrame) | (fixed ? qgfc_3DRaisedFrame : 0));
        look.BackgroundColor = fixed ? FaceColor : CellColor;
        SetBlockFormat(r, c, nr, nc, look, mask);
    };
    const int endRow = row + rows, endCol = column + columns;
    // Fixed rows across the block, then the fixed columns of the remaining rows, then the rest.
    const int fixedRowEnd = std::clamp(fixedRows_, row, endRow);
    const int fixedColEnd = std::clamp(fixedCols_, column, endCol);
    style(row, column, fixedRowEnd - row, columns, true);
    style(fixedRowEnd, column, endRow - fixedRowEnd, fixedColEnd - column, true);
    style(fixedRowEnd, fixedColEnd, endRow - fixedRowEnd, endCol - fixedColEnd, false);
}

bool CGridManager::InsertRows(int row, int count)
{
    if (count <= 0)
        return true;
    const int old = RowCount();
    // The new count is checked in 64 bits, so a large count cannot wrap past kMaxRows.
    if (!RowCountInRange(int64_t(old) + count))
        return false;
    if (!SetGridSize(old + count, ColCount(), fixedRows_, fixedCols_, false))
        return false;
    // Blank rows are first added at the end, then moved as a block to the insertion point. A row
    // at or past the old end just appends, and a negative row inserts at 0.
    return row >= old || MoveRows(old, count, std::max(row, 0));
}

bool CGridManager::InsertCols(int column, int count)
{
    if (count <= 0)
        return true;
    const int old = ColCount();
    if (!ColCountInRange(int64_t(old) + count))
        return false;
    if (!SetGridSize(RowCount(), old + count, fixedRows_, fixedCols_, false))
        return false;
    return column >= old || MoveCols(old, count, std::max(column, 0));
}

bool CGridManager::DeleteRows(int row, int count)
{
    // An empty request succeeds; a start outside the grid fails.
    if (count <= 0 || row < 0 || row >= RowCount())
        return count <= 0;
    count = std::min(count, RowCount() - row);
    // The rows after the deleted run are moved onto it first, so the shrink below cuts off only
    // the deleted rows, which are now at the end.
    if (row + count < RowCount() && !MoveRows(row + count, RowCount() - row - count, row))
        return false;
    return SetGridSize(RowCount() - count, ColCount(), fixedRows_, fixedCols_, false);
}

bool CGridManager::DeleteCols(int column, int count)
{
    if (count <= 0 || column < 0 || column >= ColCount())
        return count <= 0;
    count = std::min(count, ColCount() - column);
    if (column + count < ColCount() && !MoveCols(column + count, ColCount() - column - count, column))
        return false;
    return SetGridSize(RowCount(), ColCount() - count, fixedRows_, fixedCols_, false);
}

bool CGridManager::IsRowVisible(int row) const
{
    return Rows().Visible(row);
}
bool CGridManager::IsColVisible(int column) const
{
    return Cols().Visible(column);
}

void CGridManager::SetRowVisible(int row, bool visible)
{
    if (CRowData* r = GetRowByLogical(row)) {
        r->attri.visible = visible ? 1 : 0;
        // A visibility change moves every following row, so all of them are reported changed.
        OnRowsChanged(row, kAllFollowing);
    }
}

void CGridManager::SetColVisible(int column, bool visible)
{
    if (CColData* c = GetColByLogical(column)) {
        c->attri.visible = visible ? 1 : 0;
        OnColsChanged(column, kAllFollowing);
    }
}

int CGridManager::GetRowHeightPixels(int row, bool withMargins) const
{
    const CRowData* r = GetRowByLogical(row);
    // withMargins adds the 2 border pixels that GetCellSize also adds. A missing row gives 0.
    return r ? TwipsToPixelsY(r->attri.size) + (withMargins ? 2 : 0) : 0;
}

int CGridManager::GetColWidthPixels(int column, bool withMargins) const
{
    const CColData* c = GetColByLogical(column);
    return c ? TwipsToPixelsX(c->attri.size) + (withMargins ? 2 : 0) : 0;
}

void CGridManager::SetRowHeightPixels(int row, int pixels, bool includesMargins)
{
    if (CRowData* r = GetRowByLogical(row)) {
        // Margins are taken off first, a negative result becomes 0, and the converted size is
        // capped at kMaxSizeTwips.
        r->attri.size = ClampSizeTwips(PixelsToTwipsY(std::max(pixels - (includesMargins ? 2 : 0), 0)));
        OnRowsChanged(row, kAllFollowing);
    }
}

void CGridManager::SetColWidthPixels(int column, int pixels, bool includesMargins)
{
    if (CColData* c = GetColByLogical(column)) {
        c->attri.size = ClampSizeTwips(PixelsToTwipsX(std::max(pixels - (includesMargins ? 2 : 0), 0)));
        OnColsChanged(column, kAllFollowing);
    }
}

int CGridManager::RowsHeight(int first, int count) const
{
    // Result in twips; it saturates instead of wrapping when the run is longer than an int holds.
    return Saturate(Rows().Extent(first, count));
}
int CGridManager::ColsWidth(int first, int count) const
{
    return Saturate(Cols().Extent(first, count));
}
int CGridManager::FixedAreaHeight() const
{
    return Saturate(Rows().FixedArea());
}
int CGridManager::FixedAreaWidth() const
{
    return Saturate(Cols().FixedArea());
}

int CGridManager::RowsPerHeight(int pixels) const
{
    if (RowCount() == 0)
        return 0;
    // An estimate from row 0 only: its height plus 4 pixels for the line and margins. The max of 1
    // keeps a zero-height row from dividing by zero.
    return pixels / std::max(GetRowHeightPixels(0, false) + 4, 1);
}

// RecalcHeights and RecalcWidths: grid_size_fitting.cpp.

void CGridManager::UpdateLayout(bool proportional, int width, int height, bool force)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Without force, an unchanged size skips the work, so layout changes that keep the same client
    // size need force (RecalcLayout passes it).
    if (!force && width == clientWidth_ && height == clientHeight_)
        return;
    clientWidth_ = width;
    clientHeight_ = height;
    // The scroll area is what is left of the client size after the fixed area, never negative.
    scrollWidth_ = std::max(width - TwipsToPixelsX(FixedAreaWidth()), 0);
    scrollHeight_ = std::max(height - TwipsToPixelsY(FixedAreaHeight()), 0);
    // Proportional resizing spreads the new size over all panes; otherwise the last pane takes the
    // difference.
    if (proportional) {
        colPanes_.ResizeProportional(scrollWidth_);
        rowPanes_.ResizeProportional(scrollHeight_);
    } else {
        colPanes_.ResizeLast(scrollWidth_);
        rowPanes_.ResizeLast(scrollHeight_);
    }
}

void CGridManager::UpdateLayoutOnContext(int width, int height, HDC dc, bool proportional)
{
    // Dpi reads dc_, so the layout is measured on the given context. The previous context is put
    // back afterwards.
    const HDC previous = std::exchange(dc_, dc);
    UpdateLayout(proportional, width, height, true);
    dc_ = previous;
}

int CGridManager::PaneOffsetX(int pane) const
{
    return Cols().PaneOffset(pane);
}
int CGridManager::PaneOffsetY(int pane) const
{
    return Rows().PaneOffset(pane);
}

RECT CGridManager::GetPaneRect(int columnPane, int rowPane) const
{
    const int x = PaneOffsetX(columnPane), y = PaneOffsetY(rowPane);
    // A pane index out of range gives a zero width (or height), so the rectangle is empty at that
    // offset.
    const int w = columnPane < colPanes_.Count() ? colPanes_[columnPane].size : 0;
    const int h = rowPane < rowPanes_.Count() ? rowPanes_[rowPane].size : 0;
    return RECT{x, y, x + w, y + h};
}

int CGridManager::FirstRowOfPane(int pane) const
{
    return Rows().FirstOfPane(pane);
}
int CGridManager::FirstColOfPane(int pane) const
{
    return Cols().FirstOfPane(pane);
}
int CGridManager::ScrollPosToRow(int position) const
{
    return Rows().ScrollPosTo(position);
}
int CGridManager::ScrollPosToCol(int position) const
{
    return Cols().ScrollPosTo(position);
}
int CGridManager::LastFullyVisibleRow(int* first, int pane) const
{
    return Rows().LastFullyVisible(first, pane);
}
int CGridManager::LastFullyVisibleCol(int* first, int pane) const
{
    return Cols().LastFullyVisible(first, pane);
}

// A position is kept within the scrolled rows (columns), so that no later walk starts past
// the end.
void CGridManager::SetRowScrollPos(int position, int pane)
{
    // A pane index out of range is ignored. The highest position is the last scrolled index, so a
    // grid with no scrolled rows keeps position 0.
    if (pane >= 0 && pane < rowPanes_.Count())
        rowPanes_[pane].position = std::clamp(position, 0, std::max(RowCount() - fixedRows_ - 1, 0));
}

void CGridManager::SetColScrollPos(int position, int pane)
{
    if (pane >= 0 && pane < colPanes_.Count())
        colPanes_[pane].position = std::clamp(position, 0, std::max(ColCount() - fixedCols_ - 1, 0));
}

namespace
{

// The new top index, or -1 when the index is already in view. `last` is below `first` when
// not even one row fits the pane whole (a pane one row high or less): the index then goes to
// the top. The step past the last row (one more than needed) and the centring never put the
// top below the index itself, so a pane of one or two rows still shows it.
int EnsureVisibleTop(int index, int first, int last, bool centre)
{
    if (first < 0)
        return -1;
    if (last < first)
        return index == first ? -1 : index;
    // For example, first = 10, last = 14, index = 20, not centred: top = 10 + 20 - 14 + 1 = 17.
    // Centred, top = 20 - (14 - 10) / 2 = 18.
    int top = index;
    if (centre) {
        // When centring, an index on the last fully visible row still counts as out of view and is
        // scrolled toward the middle.
        if (first <= index && index < last)
            return -1;
        // If centring would place the top before index 0, the index itself becomes the top.
        top = Saturate(int64_t(index) - (int64_t(last) - first) / 2);
        if (top < 0)
            top = index;
    } else {
        if (first <= index && index <= last)
            return -1;
        if (index > last)
            top = Saturate(int64_t(first) + index - last + 1);
    }
    return std::min(top, index);
}

} // namespace

bool CGridManager::EnsureRowVisible(int row, int pane, bool centre)
{
    if (pane < 0 || pane >= rowPanes_.Count())
        return false;
    int first;
    const int last = LastFullyVisibleRow(&first, pane);
    int top = EnsureVisibleTop(row, first, last, centre);
    if (top < 0)
        return false;
    // The top cannot be a fixed row, since positions count from the first scrolled row. The return
    // value says whether the scroll position actually changed.
    top = std::max(top, fixedRows_);
    const int old = rowPanes_[pane].position;
    SetRowScrollPos(top - fixedRows_, pane);
    return rowPanes_[pane].position != old;
}

bool CGridManager::EnsureColVisible(int column, int pane, bool centre)
{
    if (pane < 0 || pane >= colPanes_.Count())
        return false;
    int first;
    const int last = LastFullyVisibleCol(&first, pane);
    int left = EnsureVisibleTop(column, first, last, centre);
    if (left < 0)
        return false;
    left = std::max(left, fixedCols_);
    const int old = colPanes_[pane].position;
    SetColScrollPos(left - fixedCols_, pane);
    return colPanes_[pane].position != old;
}

int CGridManager::ScrollRowsBy(int position, int delta) const
{
    return Rows().ScrollBy(position, delta);
}
int CGridManager::ScrollColsBy(int position, int delta) const
{
    return Cols().ScrollBy(position, delta);
}
int CGridManager::VisibleRowsFrom(int position) const
{
    return Rows().VisibleFrom(position);
}
int CGridManager::VisibleColsFrom(int position) const
{
    return Cols().VisibleFrom(position);
}
int CGridManager::VisibleRowsBetween(int first, int end) const
{
    return Rows().VisibleBetween(first, end);
}
int CGridManager::VisibleColsBetween(int first, int end) const
{
    return Cols().VisibleBetween(first, end);
}
int CGridManager::PrevVisibleRow(int row, int n) const
{
    return Rows().Prev(row, n);
}
int CGridManager::NextVisibleRow(int row, int n) const
{
    return Rows().Next(row, n);
}
int CGridManager::PrevVisibleCol(int column, int n) const
{
    return Cols().Prev(column, n);
}
int CGridManager::NextVisibleCol(int column, int n) const
{
    return Cols().Next(column, n);
}

POINT CGridManager::GetCellOrigin(int row, int column, bool contentOnly, int columnPane, int rowPane) const
{
    return POINT{Cols().Origin(column, columnPane, contentOnly), Rows().Origin(row, rowPane, contentOnly)};
}

SIZE CGridManager::GetCellSize(int row, int column, bool contentOnly) const
{
    // The 2 extra pixels are the cell's one-pixel border on each side; contentOnly leaves them
    // out.
    const int extra = contentOnly ? 0 : 2;
    return SIZE{TwipsToPixelsX(Cols().Size(column)) + extra, TwipsToPixelsY(Rows().Size(row)) + extra};
}

RECT CGridManager::GetCellRect(int row, int column, bool contentOnly, int columnPane, int rowPane) const
{
    const POINT at = GetCellOrigin(row, column, contentOnly, columnPane, rowPane);
    const SIZE size = GetCellSize(row, column, contentOnly);
    return RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
}

int CGridManager::GetRowBottom(int row, bool top, int pane) const
{
    const AxisView rows = Rows();
    // Origin adds 1 for the grid line, so taking 1 off gives the pixel where the row's top line
    // starts.
    const int origin = rows.Origin(row, pane, false) - 1;
    if (top)
        return origin;
    // The bottom is the row's size plus its 3-pixel line, added in twips and converted once.
    return origin + TwipsToPixelsY(rows.Size(row) + 3 * rows.Tw(1));
}

int CGridManager::RowFromOffset(int first, int count, int y, int kind) const
{
    return Rows().FromOffset(first, count, y, kind);
}
int CGridManager::ColFromOffset(int first, int count, int x, int kind) const
{
    return Cols().FromOffset(first, count, x, kind);
}
// kind and pane have the meaning given in AxisView::HitTest: pane receives the pane index, or 0
// for the fixed area or a miss.
int CGridManager::HitTestRow(int y, int kind, int* pane) const
{
    return Rows().HitTest(y, kind, pane);
}
int CGridManager::HitTestCol(int x, int kind, int* pane) const
{
    return Cols().HitTest(x, kind, pane);
}

} // namespace gridengine
