/*
 * Paints the grid and handles merged cell ranges for painting, cell rectangles and hit-testing.
 * PaintGrid maps a context to twips and makes it the context in use, so every pixel and twip
 * conversion below uses its resolution. PaintAll splits the client area into the fixed corner, the
 * fixed-column strip of each row pane, the fixed-row strip of each column pane and each body pane,
 * and paints each through PaintBlock. FillRemainder then covers what the block did not reach,
 * using paintedRight_ and paintedBottom_. paintGeneration_ records ShapeGeneration when painting
 * starts; once it differs, PaintOutdated asks the window to repaint and painting stops.
 */
#include "mergable_grid_manager.h"

#include "draw_primitives.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace gridengine
{

using namespace uilib;

CMergableGridManager::CMergableGridManager() = default;
CMergableGridManager::~CMergableGridManager() = default;

// The merge table is dropped together with the base manager's state.
void CMergableGridManager::Reset()
{
    ShapeChanged();
    mergeTable_.reset();
    CGridManager::Reset();
}

// rect and origin arrive in client pixels and are turned into twips here. With no context given,
// the window's is borrowed and released again. The previous context in use is put back afterwards,
// so a caller that had set one keeps it.
void CMergableGridManager::PaintGrid(HDC dc, const RECT& rect, const POINT* origin)
{
    const bool own = !dc;
    if (own)
        dc = GetDC(Window());
    const int saved = SaveDC(dc);
    MapToTwips(dc);
    const HDC previous = ContextInUse();
    SetContextInUse(dc);
    const RECT twips{PixelsToTwipsX(rect.left), PixelsToTwipsY(rect.top), PixelsToTwipsX(rect.right),
                     PixelsToTwipsY(rect.bottom)};
    const POINT at = origin ? POINT{PixelsToTwipsX(origin->x), PixelsToTwipsY(origin->y)} : POINT{0, 0};
    PaintAll(dc, twips, at);
    SetContextInUse(previous);
    RestoreDC(dc, saved);
    if (own)
        ReleaseDC(Window(), dc);
}

// area is in twips. The right strip runs the full height, while the strip below stops at
// paintedRight_ so the corner is filled only once. Example: area 0..1000 by 0..800 with
// paintedRight_ 600 and paintedBottom_ 500 fills 600..1000 by 0..800, then 0..600 by 500..800.
// With nothing painted (both 0), the right strip is the whole area and the strip below has no
// width.
void CMergableGridManager::FillRemainder(HDC dc, const RECT& area, HBRUSH brush)
{
    const RECT right{std::max(paintedRight_, area.left), area.top, area.right, area.bottom};
    const RECT below{area.left, std::max(paintedBottom_, area.top), std::min(paintedRight_, area.right),
                     area.bottom};
    if (right.left < right.right)
        FillRect(dc, &right, brush);
    if (below.top < below.bottom && below.left < below.right)
        FillRect(dc, &below, brush);
}

// True once the grid's shape generation has moved since PaintAll began, as happens when an owner
// answered a cell request by changing the grid. The window is asked to update so the new shape is
// painted afresh, and callers abandon the current pass.
bool CMergableGridManager::PaintOutdated()
{
    if (ShapeGeneration() == paintGeneration_)
        return false;
    if (Window())
        Window()->update();
    return true;
}

void CMergableGridManager::PaintAll(HDC dc, const RECT& rect, const POINT& origin)
{
    // Taken first, so any shape change made by owners during this pass is detected.
    paintGeneration_ = ShapeGeneration();
    POINT baseViewport;
    // The current viewport origin is read by setting it to zero, then restored at once. ox and oy
    // are that base plus the requested origin, in pixels.
    SetViewportOrgEx(dc, 0, 0, &baseViewport);
    SetViewportOrgEx(dc, baseViewport.x, baseViewport.y, nullptr);
    const int ox = baseViewport.x + TwipsToPixelsX(origin.x), oy = baseViewport.y + TwipsToPixelsY(origin.y);
    // An empty grid paints only the cell background over the asked rectangle.
    if (RowCount() == 0 || ColCount() == 0) {
        SetViewportOrgEx(dc, ox, oy, nullptr);
        FillRect(dc, &rect, cellBrush_);
        SetViewportOrgEx(dc, baseViewport.x, baseViewport.y, nullptr);
        return;
    }
    // Each region is painted with its own top-left at logical 0, clipped to itself and to
    // the rectangle asked for.
    const auto region = [&](const RECT& pixels, auto&& paint) {
        if (pixels.right <= pixels.left || pixels.bottom <= pixels.top || PaintOutdated())
            return;
        const int saved = SaveDC(dc);
        SetViewportOrgEx(dc, ox + pixels.left, oy + pixels.top, nullptr);
        const RECT area{0, 0, PixelsToTwipsX(pixels.right - pixels.left),
                        PixelsToTwipsY(pixels.bottom - pixels.top)};
        // The asked rectangle is shifted into the region's own frame. Example: a region starting
        // at pixel 100 with 15 twips per pixel moves asked.left from 1800 to 300.
        const RECT asked{rect.left - PixelsToTwipsX(pixels.left), rect.top - PixelsToTwipsY(pixels.top),
                         rect.right - PixelsToTwipsX(pixels.left), rect.bottom - PixelsToTwipsY(pixels.top)};
        IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
        IntersectClipRect(dc, asked.left, asked.top, asked.right, asked.bottom);
        const RECT clip{std::max(area.left, asked.left), std::max(area.top, asked.top),
                        std::min(area.right, asked.right), std::min(area.bottom, asked.bottom)};
        if (clip.left < clip.right && clip.top < clip.bottom)
            paint(area, clip);
        RestoreDC(dc, saved);
    };
    // Fixed area extents in pixels, so regions line up with GetPaneRect and the pane offsets.
    const int fixedWidth = TwipsToPixelsX(FixedAreaWidth()), fixedHeight = TwipsToPixelsY(FixedAreaHeight());

    region(RECT{0, 0, fixedWidth, fixedHeight}, [&](const RECT& area, const RECT& clip) {
        paintedRight_ = paintedBottom_ = 0;
        PaintBlock(dc, 0, 0, FixedRows(), FixedCols(), clip, 0);
        FillRemainder(dc, area, faceBrush_);
    });
    // Pane ids passed to PaintBlock are the row pane, ten times the column pane, or row pane plus
    // ten times column pane, as IsFocusCell receives them.
    for (int i = 0; i < RowPanes().Count(); ++i) {
        const int first = FirstRowOfPane(i);
        region(RECT{0, PaneOffsetY(i), fixedWidth, PaneOffsetY(i) + RowPanes()[i].size},
               [&](const RECT& area, const RECT& clip) {
                   paintedRight_ = paintedBottom_ = 0;
                   if (first >= 0 && FixedCols() > 0)
                       PaintBlock(dc, first, 0, RowCount() - first, FixedCols(), clip, i);
                   FillRemainder(dc, area, faceBrush_);
               });
    }
    for (int j = 0; j < ColPanes().Count(); ++j) {
        const int first = FirstColOfPane(j);
        region(RECT{PaneOffsetX(j), 0, PaneOffsetX(j) + ColPanes()[j].size, fixedHeight},
               [&](const RECT& area, const RECT& clip) {
                   paintedRight_ = paintedBottom_ = 0;
                   if (first >= 0 && FixedRows() > 0)
                       PaintBlock(dc, 0, first, FixedRows(), ColCount() - first, clip, 10 * j);
                   FillRemainder(dc, area, faceBrush_);
               });
    }
    for (int i = 0; i < RowPanes().Count(); ++i)
        for (int j = 0; j < ColPanes().Count(); ++j) {
            const RECT pane = GetPaneRect(j, i);
            region(pane, [&](const RECT& area, const RECT& clip) {
                paintedRight_ = paintedBottom_ = 0;
                int firstRow = FirstRowOfPane(i);
                const int firstCol = FirstColOfPane(j);
                // When a pane starts at the last row, that row's value is requested first. The
                // model may add or remove rows in answering; if the row went away, firstRow is
                // pulled back to the new last row.
                if (firstRow >= 0 && firstRow == RowCount() - 1) {
                    // A model that grows on demand is asked for its last row first.
                    GetCell(firstRow, std::max(firstCol, 0), true);
                    if (PaintOutdated())
                        return;
                    if (RowCount() <= firstRow)
                        firstRow = RowCount() - 1;
                }
                // Cells are painted only when the pane starts beyond the fixed rows and columns,
                // but the remainder is filled in every case.
                if (firstRow >= FixedRows() && firstCol >= FixedCols())
                    PaintBlock(dc, firstRow, firstCol, RowCount() - firstRow, ColCount() - firstCol, clip,
                               i + 10 * j);
                FillRemainder(dc, area, cellBrush_);
            });
        }
}

// Coordinates are twips with the block's top-left at 0. Each visible row spans its size plus one
// pixel inside each edge and starts one pixel below the previous bottom. Example: at 15 twips per
// pixel, a 300-twip first row takes 15..345 and the next starts at 360. Hidden rows and columns
// leave bottom and right where they were.
bool CMergableGridManager::PaintBlock(HDC dc, int firstRow, int firstColumn, int rowCount, int columnCount,
                                      const RECT& clip, int paneId)
{
    const SIZE p = OnePixel(dc);
    const SIZE q = p;
    const bool fixedBlock = firstRow < FixedRows() || firstColumn < FixedCols();
    GdiObjectHolder gridPen(CreatePen(PS_SOLID, 0, fixedBlock ? FixedGridColor : CellGridColor));
    SelectScope selectPen(dc, gridPen.Get());
    SelectScope selectBrush(dc, GetStockObject(NULL_BRUSH));
    CMergeTable* merges = MergeSwitch ? GetMergeTable() : nullptr;
    if (merges && merges->Empty())
        merges = nullptr;
    struct Open {
        CellRange range;
        int left;
        int top;
    };
    std::vector<Open> open;

    int lastRow = firstRow + rowCount - 1;
    const int lastColumn = firstColumn + columnCount - 1;
    int bottom = 0;
    for (int r = firstRow; r <= lastRow; ++r) {
        const CRowData* row = GetRowByLogical(r);
        if (!row)
            return false;
        const int top = bottom + p.cy;
        if (row->attri.visible)
            bottom = top + row->attri.size + 2 * q.cy;
        // Rows below the clip end the walk only when no merged range is still open, because an
        // open range is painted at its last cell, which may lie further down.
        if (top > clip.bottom && open.empty())
            break;
        if (!row->attri.visible)
            continue;
        int right = 0;
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const CColData* column = GetColByLogical(c);
            if (!column)
                return false;
            const int left = right + p.cx;
            if (column->attri.visible)
                right = left + column->attri.size + 2 * q.cx;
            if (!column->attri.visible)
                continue;
            // Left of the clip, a column is skipped only without merges, so a range that starts
            // off to the left still gets recorded in open.
            if (right < clip.left && open.empty() && !merges)
                continue;
            if (left > clip.right && open.empty())
                break;
            RECT cell{left, top, right, bottom};

            CellRange range;
            // Every cell of a range except its last only widens the range's recorded left and top.
            // The whole range is painted once, at its last cell, from those extents to that cell's
            // right and bottom. If none of its earlier cells were walked, the last cell keeps its
            // own rectangle.
            if (merges && GetMergedRange(r, c, range)) {
                auto it = std::find_if(open.begin(), open.end(), [&](const Open& o) {
                    return o.range.row == range.row && o.range.column == range.column;
                });
                const bool lastCell =
                    r == range.row + range.rows - 1 && c == range.column + range.columns - 1;
                if (!lastCell) {
                    if (it == open.end())
                        open.push_back(Open{range, left, top});
                    else {
                        it->left = std::min(it->left, left);
                        it->top = std::min(it->top, top);
                    }
                    continue;
                }
                if (it != open.end()) {
                    cell.left = it->left;
                    cell.top = it->top;
                    open.erase(it);
                }
            }
            if (cell.right < clip.left || cell.left > clip.right || cell.bottom < clip.top ||
                cell.top > clip.bottom)
                continue;

            // The rectangle including the one-pixel line around the cell.
            const RECT outer{cell.left - p.cx, cell.top - p.cy, cell.right + p.cx, cell.bottom + p.cy};
            const int options =
                (IsCellSelected(r, c) ? qgdvo_Selected : 0) | (IsFocusCell(r, c, paneId) ? qgdvo_Focused : 0);
            const int rowsBefore = RowCount();
            // Appearance is read without resolving a deferred value; only the text step below asks
            // for it.
            const CCellData* look = GetCell(r, c, false);
            const CFormatDescriptor& format = look->Format();
            const uint16_t frame = format.FormatCode & qgfc_mask_3DFrame;
            const COLORREF lineColour =
                (options & qgdvo_Selected) ? format.SelectedBackColor : format.BackgroundColor;
            RECT inner = cell;
            look->Paint(dc, inner, q, kPaintBackground, options);
            if (frame) {
                // The frame reaches a pixel below the cell: that row is the cell's too, or it
                // keeps whatever was drawn there last (a dragged bar's dots).
                const RECT below{cell.left, cell.bottom, cell.right, outer.bottom};
                const COLORREF back = SetBkColor(dc, lineColour);
                ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &below, nullptr, 0, nullptr);
                SetBkColor(dc, back);
            }
            if (inner.right > inner.left && inner.bottom > inner.top)
                look->Paint(dc, inner, q, kPaintDecoration, options);
            if (inner.right > inner.left && inner.bottom > inner.top &&
                DrawCellCustom(r, c, dc, inner, options) == 0)
                GetCell(r, c, true)->Paint(dc, inner, q, kPaintText, options);
            if (PaintOutdated())
                return false;
            if (RowCount() != rowsBefore) {
                // A value model added or removed rows while the cell was read.
                if (r >= RowCount())
                    return true;
                lastRow += RowCount() - rowsBefore;
            }
            // A framed cell draws a 3D rectangle reaching one pixel below outer, plus a separator
            // on every column but the block's first. Other cells get grid lines, with the first
            // row and first column flagged.
            if (frame) {
                Draw3DRect(dc, outer.left, outer.top, outer.right, outer.bottom + p.cy, true);
                if (c != firstColumn)
                    DrawFrameSeparator(dc, cell);
            } else {
                DrawGridLines(dc, outer, r == firstRow, c == firstColumn, lineColour);
            }
            paintedRight_ = std::max(paintedRight_, int(outer.right));
            // A frame reaches one pixel lower than the cell's outer rectangle.
            paintedBottom_ = std::max(paintedBottom_, int(outer.bottom + (frame ? p.cy : 0)));
        }
    }
    return true;
}

// range defaults to the single cell, with column before row in CellRange's order. True only for a
// range of more than one cell.
bool CMergableGridManager::GetMergedRange(int row, int column, CellRange& range)
{
    range = CellRange{column, row, 1, 1};
    CMergeTable* table = GetMergeTable();
    CellRange stored;
    if (!table || !table->Find(row, column, stored))
        return false;
    // A range does not cross from the fixed rows (columns) into the scrolling ones.
    const auto limit = [](int index, int fixed, int count, int first, int n, int& outFirst, int& outLast) {
        // The stored range is clipped to the fixed part or the scrolling part, whichever holds the
        // index. Example: with 2 fixed rows and stored rows 1..4, row 3 gives 2..4, while row 1
        // gives 1..1.
        const int lo = index < fixed ? 0 : fixed;
        const int hi = index < fixed ? fixed - 1 : count - 1;
        outFirst = std::max(first, lo);
        outLast = std::min(first + n - 1, hi);
    };
    int r0, r1, c0, c1;
    limit(row, FixedRows(), RowCount(), stored.row, stored.rows, r0, r1);
    limit(column, FixedCols(), ColCount(), stored.column, stored.columns, c0, c1);
    // The clipped ends are trimmed to visible rows and columns. Ranges whose ends fall outside the
    // clipped span, or cross over, count as unmerged.
    const int vr0 = NextVisibleRow(r0, 0), vr1 = PrevVisibleRow(r1, 0);
    const int vc0 = NextVisibleCol(c0, 0), vc1 = PrevVisibleCol(c1, 0);
    if (vr0 < 0 || vr1 < vr0 || vc0 < 0 || vc1 < vc0 || vr1 > r1 || vc1 > c1)
        return false;
    range = CellRange{vc0, vr0, vc1 - vc0 + 1, vr1 - vr0 + 1};
    return range.rows * range.columns > 1;
}

// Spans from the range's first cell's top-left to its last cell's bottom-right, both taken in the
// same panes.
RECT CMergableGridManager::GetCellRectMerged(int row, int column, bool contentOnly, int columnPane,
                                             int rowPane)
{
    CellRange range;
    if (!GetMergedRange(row, column, range))
        return GetCellRect(row, column, contentOnly, columnPane, rowPane);
    const RECT first = GetCellRect(range.row, range.column, contentOnly, columnPane, rowPane);
    const RECT last = GetCellRect(range.row + range.rows - 1, range.column + range.columns - 1, contentOnly,
                                  columnPane, rowPane);
    return RECT{first.left, first.top, last.right, last.bottom};
}

// rawRow and rawColumn keep the hit before merges are applied.
bool CMergableGridManager::CellFromPoint(POINT point, int& row, int& column, int kindX, int kindY,
                                         int* columnPane, int* rowPane, int* rawRow, int* rawColumn)
{
    row = HitTestRow(point.y, kindY, rowPane);
    column = HitTestCol(point.x, kindX, columnPane);
    if (rawRow)
        *rawRow = row;
    if (rawColumn)
        *rawColumn = column;
    CellRange range;
    if (row >= 0 && column >= 0 && GetMergedRange(row, column, range)) {
        // Inside a range (kind 0), the hit reports the range's last cell, the one PaintBlock
        // paints it at. An edge hit counts only on the range's outer edge: kind 1 only at its
        // first index and kind 2 only at its last, otherwise -1.
        const auto adjust = [](int index, int kind, int first, int count) {
            if (kind == 0)
                return first + count - 1;
            if (kind == 1)
                return index == first ? index : -1;
            return index == first + count - 1 ? index : -1;
        };
        column = adjust(column, kindX, range.column, range.columns);
        row = adjust(row, kindY, range.row, range.rows);
    }
    return row >= 0 && column >= 0;
}

// Inside hits on both axes. hit.row is set to -1 whenever no cell is found, even if one axis
// matched.
bool CMergableGridManager::FillHitInfo(POINT point, CellHitInfo& hit)
{
    hit.grid = this;
    const bool found = CellFromPoint(point, hit.row, hit.column, 0, 0, &hit.columnPane, &hit.rowPane,
                                     &hit.rawRow, &hit.rawColumn);
    if (!found)
        hit.row = -1;
    return found;
}

// offset and size are in twips, relative to the whole merged rectangle containing the hit cell.
void CMergableGridManager::PointToCellOffset(const CellHitInfo& hit, POINT point, POINT& offset, SIZE& size)
{
    const RECT rect = GetCellRectMerged(hit.row, hit.column, false, hit.columnPane, hit.rowPane);
    offset = POINT{PixelsToTwipsX(point.x - rect.left), PixelsToTwipsY(point.y - rect.top)};
    size = SIZE{PixelsToTwipsX(rect.right - rect.left), PixelsToTwipsY(rect.bottom - rect.top)};
}

} // namespace gridengine
