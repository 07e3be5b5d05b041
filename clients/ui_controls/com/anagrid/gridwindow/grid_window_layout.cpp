// The grid window's scroll bars, split handles, frame, repainting and scrolling.
#include "grid_window.h"
#include "gridengine/draw_primitives.h"

#include <algorithm>

namespace gridengine
{

using namespace uilib;

namespace
{

// A rectangle with no width or no height, including the all-zero RECT{} the geometry functions
// return when there is nothing.
bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}
// Half-open test: the right and bottom edges lie outside the rectangle.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

// --- Bars and handles.

bool CGridWindow::HBarShown() const
{
    // A bar needs at least one scrolling row and one scrolling column; both bars share this rule
    // and differ only in their flag.
    return manager_.RowCount() > manager_.FixedRows() && manager_.ColCount() > manager_.FixedCols() &&
           !(flags_ & qgwf_NoHoriScrollBars);
}

bool CGridWindow::VBarShown() const
{
    return manager_.RowCount() > manager_.FixedRows() && manager_.ColCount() > manager_.FixedCols() &&
           !(flags_ & qgwf_NoVertScrollBars);
}

// Only panes 0 and 1 have bar slots; data() is null for a bar never created or already deleted.
MessageScrollBar* CGridWindow::ScrollBar(bool vertical, int pane) const
{
    if (pane < 0 || pane > 1)
        return nullptr;
    return vertical ? vBars_[pane].data() : hBars_[pane].data();
}

// The bar arrives as a sender pointer packed into an integer; anything that is not pane 1's bar,
// null included, counts as pane 0.
int CGridWindow::PaneOfBar(intptr_t bar, bool vertical) const
{
    const auto* sender = reinterpret_cast<const MessageScrollBar*>(bar);
    return sender && sender == ScrollBar(vertical, 1) ? 1 : 0;
}

// All four slots are placed first, so bars of panes that no longer exist get hidden; ranges are
// then set only for panes the grid has.
void CGridWindow::UpdateScrollBars()
{
    for (const bool vertical : {false, true})
        for (int pane = 0; pane < 2; ++pane)
            PlaceScrollBar(vertical, pane);
    for (int pane = 0; pane < manager_.ColPanes().Count(); ++pane)
        UpdateScrollBar(false, pane);
    for (int pane = 0; pane < manager_.RowPanes().Count(); ++pane)
        UpdateScrollBar(true, pane);
}

void CGridWindow::PlaceScrollBar(bool vertical, int pane)
{
    // Along the client's bottom (horizontal) or right edge (vertical), spanning the pane; the
    // last pane's bar leaves the corner to the other bar, a lone pane's the split handle.
    const PaneSet& panes = vertical ? manager_.RowPanes() : manager_.ColPanes();
    QPointer<MessageScrollBar>& bar = vertical ? vBars_[pane] : hBars_[pane];
    // Bars that are not wanted are hidden, not deleted, and created lazily below as children of
    // this window.
    if (!(vertical ? VBarShown() : HBarShown()) || pane >= panes.Count()) {
        if (bar)
            bar->hide();
        return;
    }
    if (!bar)
        bar = new MessageScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, this);
    const RECT client = ClientRect();
    const int clientEnd = vertical ? client.bottom : client.right;
    int from = vertical ? manager_.PaneOffsetY(pane) : manager_.PaneOffsetX(pane);
    int to = from + panes[pane].size;
    // Vertical example: pane at 20 with size 130, client bottom 150, bar height 16: the bar ends
    // at min(150, 134) = 134, leaving the size box free.
    if (pane == panes.Count() - 1 && (vertical ? HBarShown() : VBarShown()))
        to = std::min(to, clientEnd - (vertical ? hBarHeight_ : vBarWidth_));
    // The handle takes the first kSplitHandleSize pixels of a lone pane's bar, where
    // RowSplitHandleRect and ColumnSplitHandleRect place it.
    if (panes.Count() == 1 && !(flags_ & (vertical ? qgwf_NoVertSplitHandle : qgwf_NoHoriSplitHandle)))
        from += kSplitHandleSize;
    // A pane shorter than the handle would give to below from; clamping yields an empty bar
    // rectangle instead of an inverted one.
    to = std::max(from, to);
    PlaceChild(bar, vertical ? RECT{client.right - vBarWidth_, from, client.right, to}
                             : RECT{from, client.bottom - hBarHeight_, to, client.bottom});
    bar->show();
}

void CGridWindow::UpdateScrollBar(bool vertical, int pane)
{
    MessageScrollBar* bar = ScrollBar(vertical, pane);
    if (!bar || !(vertical ? VBarShown() : HBarShown()))
        return;
    // The visible ones before the pane's first and from it to the end: a long grid is walked
    // once, not once for the range and again for the position.
    const int first = vertical ? manager_.FirstRowOfPane(pane) : manager_.FirstColOfPane(pane);
    // The first scrolling row or column at scroll position 0; negative when there is none, and the
    // bar then gets an empty range.
    const int from = vertical ? manager_.ScrollPosToRow(0) : manager_.ScrollPosToCol(0);
    const int count = vertical ? manager_.RowCount() : manager_.ColCount();
    const auto visibleBetween = [&](int a, int b) {
        return vertical ? manager_.VisibleRowsBetween(a, b) : manager_.VisibleColsBetween(a, b);
    };
    int position = 0, total = 0;
    if (from >= 0) {
        position = visibleBetween(from, first);
        total = position + visibleBetween(std::max(first, from), count);
    }
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_POS;
    // An empty grid gives total 0, clamped here to a maximum of 0; the owner still receives the
    // raw total - 1, which is then -1, and bar index 1 for vertical, 0 for horizontal.
    info.nMax = std::max(total - 1, 0);
    info.nPos = position;
    SetScrollInfo(bar, info);
    OnScrollRangeChanged(vertical ? 1 : 0, total - 1, position);
}

RECT CGridWindow::SizeBoxRect() const
{
    // The corner where both bars meet; without both there is no box.
    if (!HBarShown() || !VBarShown())
        return RECT{};
    const RECT client = ClientRect();
    return RECT{client.right - vBarWidth_, client.bottom - hBarHeight_, client.right, client.bottom};
}

RECT CGridWindow::RowSplitHandleRect() const
{
    const PaneSet& panes = manager_.RowPanes();
    // The handle exists only for a single row pane with the vertical bar shown, the handle flag
    // clear and a pane at least as tall as the handle.
    if (panes.Count() != 1 || !VBarShown() || (flags_ & qgwf_NoVertSplitHandle) ||
        panes[0].size < kSplitHandleSize)
        return RECT{};
    const RECT client = ClientRect();
    const int top = manager_.PaneOffsetY(0);
    return RECT{client.right - vBarWidth_, top, client.right, top + kSplitHandleSize};
}

RECT CGridWindow::ColumnSplitHandleRect() const
{
    const PaneSet& panes = manager_.ColPanes();
    // Same rule as the row handle, for the single column pane and the horizontal bar.
    if (panes.Count() != 1 || !HBarShown() || (flags_ & qgwf_NoHoriSplitHandle) ||
        panes[0].size < kSplitHandleSize)
        return RECT{};
    const RECT client = ClientRect();
    const int left = manager_.PaneOffsetX(0);
    return RECT{left, client.bottom - hBarHeight_, left + kSplitHandleSize, client.bottom};
}

RECT CGridWindow::PaneArea(int columnPane, int rowPane) const
{
    // Pane 0's area starts at the client origin so it includes the fixed columns or rows before
    // it; pane 1 starts at its own offset.
    const int left = columnPane == 0 ? 0 : manager_.PaneOffsetX(columnPane);
    const int top = rowPane == 0 ? 0 : manager_.PaneOffsetY(rowPane);
    return RECT{left, top, manager_.PaneOffsetX(columnPane) + manager_.ColPanes()[columnPane].size,
                manager_.PaneOffsetY(rowPane) + manager_.RowPanes()[rowPane].size};
}

int CGridWindow::HitTestSplitArea(POINT point) const
{
    // A point over a child widget, such as a scroll bar, belongs to that child and hits no area
    // here.
    if (!Inside(ClientRect(), point) || ChildAtClient(point))
        return kAreaNone;
    // Box and handles are tested before the splitter zones, so they win where they overlap.
    if (const RECT box = SizeBoxRect(); !Empty(box) && Inside(box, point))
        return kAreaSizeBox;
    if (const RECT handle = RowSplitHandleRect(); !Empty(handle) && Inside(handle, point))
        return kAreaRowSplitHandle;
    if (const RECT handle = ColumnSplitHandleRect(); !Empty(handle) && Inside(handle, point))
        return kAreaColumnSplitHandle;
    // Zones along each axis: 1 in the first pane (and the fixed part), 2 on the splitter,
    // 3 in the second pane.
    const auto zone = [](const PaneSet& panes, int offset0, int offset1, int at) {
        if (at < offset0 + panes[0].size)
            return 1;
        // With a single pane there is no splitter, and everything past pane 0 still counts as zone
        // 1.
        if (panes.Count() < 2)
            return 1;
        return at < offset1 ? 2 : 3;
    };
    const PaneSet& cols = manager_.ColPanes();
    const PaneSet& rows = manager_.RowPanes();
    const int columnZone =
        zone(cols, manager_.PaneOffsetX(0), cols.Count() > 1 ? manager_.PaneOffsetX(1) : 0, point.x);
    const int rowZone =
        zone(rows, manager_.PaneOffsetY(0), rows.Count() > 1 ? manager_.PaneOffsetY(1) : 0, point.y);
    if (columnZone == 2 || rowZone == 2)
        return (columnZone == 2 ? kAreaColumnSplitter : 0) | (rowZone == 2 ? kAreaRowSplitter : 0);
    // Pane codes stay below the splitter bits: zones 1 or 3 give 5, 7, 13 or 15, e.g. first column
    // pane and second row pane give 3 + 4 * 1 = 7.
    return rowZone + 4 * columnZone;
}

// --- The frame.

void CGridWindow::DrawFrame(HDC dc, const RECT& client, bool withHandles)
{
    // The brush is made here for every fill and deleted at the end; fill skips empty rectangles,
    // so missing handles or box draw nothing.
    const HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    const auto fill = [&](RECT r) {
        if (!Empty(r))
            FillRect(dc, &r, face);
    };
    // Pane and handle geometry is in client pixels from origin 0; this moves it onto the
    // whole-window context where the client starts at client's top-left.
    const auto toWindow = [&](RECT r) {
        return RECT{r.left + client.left, r.top + client.top, r.right + client.left, r.bottom + client.top};
    };
    const bool framed = flags_ & qgwf_3DFrame;
    // A ring kFrameWidth wide outside the client: the top and bottom strips span the corners, the
    // side strips fill between them.
    if (framed) {
        fill(RECT{client.left - kFrameWidth, client.top - kFrameWidth, client.right + kFrameWidth,
                  client.top});
        fill(RECT{client.left - kFrameWidth, client.bottom, client.right + kFrameWidth,
                  client.bottom + kFrameWidth});
        fill(RECT{client.left - kFrameWidth, client.top, client.left, client.bottom});
        fill(RECT{client.right, client.top, client.right + kFrameWidth, client.bottom});
    }
    const int height = client.bottom - client.top, width = client.right - client.left;
    const PaneSet& cols = manager_.ColPanes();
    const PaneSet& rows = manager_.RowPanes();
    // The gap between two panes, kSplitterSize wide, right after pane 0 and across the full client
    // height.
    if (cols.Count() > 1) {
        const int right = manager_.PaneOffsetX(0) + cols[0].size;
        fill(toWindow(RECT{right, 0, right + kSplitterSize, height}));
    }
    if (rows.Count() > 1) {
        const int bottom = manager_.PaneOffsetY(0) + rows[0].size;
        fill(toWindow(RECT{0, bottom, width, bottom + kSplitterSize}));
    }
    // Each pane gets its own edge kFrameWidth outside its area, sunken unless qgwf_RaisedFrame
    // asks for raised.
    if (framed)
        for (int c = 0; c < cols.Count(); ++c)
            for (int r = 0; r < rows.Count(); ++r) {
                const RECT pane = toWindow(PaneArea(c, r));
                DrawEdgeSunken(dc,
                               RECT{pane.left - kFrameWidth, pane.top - kFrameWidth, pane.right + kFrameWidth,
                                    pane.bottom + kFrameWidth},
                               !(flags_ & qgwf_RaisedFrame));
            }
    if (withHandles) {
        for (const RECT& handle : {RowSplitHandleRect(), ColumnSplitHandleRect()})
            if (!Empty(handle))
                DrawEdge3D(true, dc, toWindow(handle), false, nullptr, true);
        fill(toWindow(SizeBoxRect()));
    }
    DeleteObject(face);
}

// --- Repainting.

void CGridWindow::ResolveShownCells()
{
    // Generation of the grid's shape, compared before each cell below so a change made while
    // values are resolved stops the loop.
    const uint64_t shape = manager_.ShapeGeneration();
    // Past the last whole one, a paint shows part of the next visible one and the line on
    // which the one after starts: two more, and one for rounding to pixels.
    constexpr int kPartlyShown = 3;
    const auto shown = [](int fixed, int count, const PaneSet& panes, auto firstOf, auto lastOf,
                          auto visible) {
        std::vector<int> indexes;
        // Fixed indexes come first, capped at the count when the grid has fewer rows or columns
        // than fixed ones.
        for (int i = 0; i < std::min(fixed, count); ++i)
            indexes.push_back(i);
        for (int pane = 0; pane < panes.Count(); ++pane) {
            const int first = firstOf(pane);
            // A pane with no first row or column shows nothing and adds nothing.
            if (first < 0)
                continue;
            // Example: first 10, last fully visible 20: indexes 10 to 20 that are visible, then up
            // to three more visible ones past 20, such as 21, 22 and 23.
            const int last = std::max(lastOf(pane), first);
            int more = kPartlyShown;
            for (int i = std::max(first, fixed); i < count && (i <= last || more > 0); ++i) {
                if (!visible(i))
                    continue;
                indexes.push_back(i);
                if (i > last)
                    --more;
            }
        }
        return indexes;
    };
    // A hidden row or column is not painted, and nothing of it is asked.
    const std::vector<int> rows = shown(
        manager_.FixedRows(), manager_.RowCount(), manager_.RowPanes(),
        [this](int pane) { return manager_.FirstRowOfPane(pane); },
        [this](int pane) { return manager_.LastFullyVisibleRow(nullptr, pane); },
        [this](int row) {
            const CRowData* data = manager_.GetRowByLogical(row);
            return data && data->attri.visible;
        });
    const std::vector<int> columns = shown(
        manager_.FixedCols(), manager_.ColCount(), manager_.ColPanes(),
        [this](int pane) { return manager_.FirstColOfPane(pane); },
        [this](int pane) { return manager_.LastFullyVisibleCol(nullptr, pane); },
        [this](int column) {
            const CColData* data = manager_.GetColByLogical(column);
            return data && data->attri.visible;
        });
    // Resolving a value may raise events that destroy this window; the weak copy lives on the
    // stack, so checking it first keeps later member access from reaching a destroyed window.
    const std::weak_ptr<const void> alive = life_;
    for (const int row : rows)
        for (const int column : columns) {
            if (alive.expired() || manager_.ShapeGeneration() != shape || row >= manager_.RowCount() ||
                column >= manager_.ColCount())
                return;
            // Asking the cell with the last argument set is what resolves its deferred value, as a
            // paint would.
            manager_.GetCell(row, column, true);
        }
}

bool CGridWindow::InPaint() const
{
    // A client's command from an event raised while painting: a repaint then would nest in
    // the running one, so it comes after it instead.
    return painting_ || testAttribute(Qt::WA_WState_InPaintEvent);
}

void CGridWindow::InvalidateClient(const RECT& r, bool deferred)
{
    // Client rectangles are shifted by the client's origin into widget pixels before Qt is asked
    // to repaint.
    const QPoint origin = ClientOrigin();
    const QRect area = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).translated(origin);
    if (area.isEmpty())
        return;
    OnInvalidate(area);
    // Deferred requests, and any made during a paint, are queued with update(); otherwise
    // repaint() paints at once.
    if (deferred || InPaint())
        update(area);
    else
        repaint(area);
}

void CGridWindow::Invalidate(bool deferred)
{
    OnInvalidate(rect());
    if (deferred || InPaint())
        update();
    else
        repaint();
}

void CGridWindow::InvalidateBlock(int row, int column, int rows, int columns, bool deferred)
{
    // A negative start or an empty block repaints nothing.
    if (row < 0 || column < 0 || rows <= 0 || columns <= 0)
        return;
    // Stale indexes (rows or columns deleted since) reach no further than the grid.
    const int lastRow = RunEnd(row, rows, manager_.RowCount()) - 1;
    const int lastColumn = RunEnd(column, columns, manager_.ColCount()) - 1;
    // A block starting beyond the last row or column lies wholly outside the grid.
    if (row > lastRow || column > lastColumn)
        return;
    // One axis split where it passes from fixed into scrolling; each part with the panes it
    // shows in and its span there, cut to what the pane can show.
    struct Part {
        int pane;
        int first;
        int last;
        int limitFrom; // pixels the part may cover
        int limitTo;
    };
    const auto parts = [&](bool vertical, int first, int last) {
        std::vector<Part> out;
        const int fixed = vertical ? manager_.FixedRows() : manager_.FixedCols();
        const int fixedExtent = vertical ? manager_.TwipsToPixelsY(manager_.FixedAreaHeight())
                                         : manager_.TwipsToPixelsX(manager_.FixedAreaWidth());
        const PaneSet& panes = vertical ? manager_.RowPanes() : manager_.ColPanes();
        // Fixed rows show before every pane, so the fixed part is added once per pane, limited to
        // the fixed area's pixels.
        if (first < fixed)
            for (int p = 0; p < panes.Count(); ++p)
                out.push_back({p, first, std::min(last, fixed - 1), 0, fixedExtent});
        if (last >= fixed)
            for (int p = 0; p < panes.Count(); ++p) {
                const int offset = vertical ? manager_.PaneOffsetY(p) : manager_.PaneOffsetX(p);
                const int top = vertical ? manager_.FirstRowOfPane(p) : manager_.FirstColOfPane(p);
                int lastShown = vertical ? manager_.LastFullyVisibleRow(nullptr, p)
                                         : manager_.LastFullyVisibleCol(nullptr, p);
                const int count = vertical ? manager_.RowCount() : manager_.ColCount();
                // One past the last fully visible index, for the partly shown one, capped at the
                // last index.
                lastShown = std::min(std::max(lastShown, top) + 1, count - 1);
                // Example: 2 fixed, block rows 1 to 5, pane top 3, last fully visible 4: the fixed
                // part covers row 1, the scrolling part rows 3 to 5.
                const int from = std::max(first, std::max(fixed, top)), to = std::min(last, lastShown);
                if (top >= 0 && from <= to)
                    out.push_back({p, from, to, offset, offset + panes[p].size});
            }
        return out;
    };
    // Every row part pairs with every column part, one rectangle each, e.g. a block crossing the
    // fixed rows with two column panes gives four.
    for (const Part& r : parts(true, row, lastRow))
        for (const Part& c : parts(false, column, lastColumn)) {
            // Merged cells may reach either way, so the rectangle takes the outer bounds of the
            // first and last cells.
            const RECT a = manager_.GetCellRectMerged(r.first, c.first, false, c.pane, r.pane);
            const RECT b = manager_.GetCellRectMerged(r.last, c.last, false, c.pane, r.pane);
            // Grid lines around the cells belong to them; a framed cell's frame reaches a
            // pixel further down, into the line that closes the part (under the fixed rows,
            // at a pane's edge).
            RECT area{std::max<int>(std::min(a.left, b.left) - 1, c.limitFrom),
                      std::max<int>(std::min(a.top, b.top) - 1, r.limitFrom),
                      std::min<int>(std::max(a.right, b.right) + 1, c.limitTo),
                      std::min<int>(std::max(a.bottom, b.bottom) + 2, r.limitTo + 1)};
            InvalidateClient(area, deferred);
        }
}

// --- Scrolling.

void CGridWindow::ScrollRowsTo(int position, int pane, bool redraw)
{
    // An empty grid or an unknown pane changes nothing.
    if (manager_.RowCount() == 0 || pane < 0 || pane >= manager_.RowPanes().Count())
        return;
    manager_.SetRowScrollPos(position, pane);
    if (redraw) {
        const int top = manager_.PaneOffsetY(pane);
        // The pane's whole band across the client, fixed columns included, is repainted at once.
        InvalidateClient(RECT{0, top, ClientRect().right, top + manager_.RowPanes()[pane].size}, false);
    }
    UpdateScrollBar(true, pane);
    // After scrolling, a different cell lies under the mouse, so the cursor is worked out again.
    RefreshCursor();
}

void CGridWindow::ScrollColsTo(int position, int pane, bool redraw)
{
    if (manager_.ColCount() == 0 || pane < 0 || pane >= manager_.ColPanes().Count())
        return;
    manager_.SetColScrollPos(position, pane);
    if (redraw) {
        const int left = manager_.PaneOffsetX(pane);
        InvalidateClient(RECT{left, 0, left + manager_.ColPanes()[pane].size, ClientRect().bottom}, false);
    }
    UpdateScrollBar(false, pane);
    RefreshCursor();
}

bool CGridWindow::EnsureRowVisible(int row, int pane, bool centre, bool redraw)
{
    // When the manager reports false, nothing is repainted and the bar is left as it is.
    if (!manager_.EnsureRowVisible(row, pane, centre))
        return false;
    if (redraw)
        Invalidate(false);
    UpdateScrollBar(true, pane);
    RefreshCursor();
    return true;
}

bool CGridWindow::EnsureColVisible(int column, int pane, bool centre, bool redraw)
{
    if (!manager_.EnsureColVisible(column, pane, centre))
        return false;
    if (redraw)
        Invalidate(false);
    UpdateScrollBar(false, pane);
    RefreshCursor();
    return true;
}

int CGridWindow::PageRows() const
{
    // Two rows are kept back from a page for overlap: 10 fitting rows page by 8, one fitting row
    // by 1, two by 0.
    const int page = manager_.RowsPerHeight(ClientRect().bottom);
    return page > 1 ? page - 2 : page;
}

void CGridWindow::OnHScroll(int pane, int code)
{
    if (pane < 0 || pane >= manager_.ColPanes().Count())
        return;
    const int current = manager_.ColPanes()[pane].position;
    int position = current;
    // With qgwf_TrackScroll the grid follows the thumb while it moves; otherwise only when it is
    // let go.
    const int thumb = (flags_ & qgwf_TrackScroll) ? SB_THUMBTRACK : SB_THUMBPOSITION;
    if (code == thumb) {
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(ScrollBar(false, pane), info);
        // The thumb position counts visible columns, as UpdateScrollBar set the range; this finds
        // the matching column from the first scrolling one, and a miss leaves the scroll
        // unchanged.
        const int column = manager_.NextVisibleCol(manager_.FixedCols(), info.nTrackPos);
        if (column < 0)
            return;
        position = column - manager_.FixedCols();
    } else if (code == SB_LINELEFT || code == SB_PAGELEFT) {
        // A page step moves one column, like a line step.
        position = manager_.ScrollColsBy(current, -1);
    } else if (code == SB_LINERIGHT || code == SB_PAGERIGHT) {
        position = manager_.ScrollColsBy(current, 1);
    } else if (code == SB_LEFT) {
        position = 0;
    } else if (code == SB_RIGHT) {
        position = manager_.VisibleColsFrom(0);
    } else {
        return;
    }
    ScrollColsTo(position, pane, true);
}

void CGridWindow::OnVScroll(int pane, int code)
{
    if (pane < 0 || pane >= manager_.RowPanes().Count())
        return;
    const int current = manager_.RowPanes()[pane].position;
    int position = current;
    const int thumb = (flags_ & qgwf_TrackScroll) ? SB_THUMBTRACK : SB_THUMBPOSITION;
    if (code == thumb) {
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(ScrollBar(true, pane), info);
        const int row = manager_.NextVisibleRow(manager_.FixedRows(), info.nTrackPos);
        if (row < 0)
            return;
        position = row - manager_.FixedRows();
    } else if (code == SB_LINEUP) {
        position = manager_.ScrollRowsBy(current, -1);
    } else if (code == SB_LINEDOWN) {
        position = manager_.ScrollRowsBy(current, 1);
    } else if (code == SB_PAGEUP) {
        // Pages move by PageRows, the rows that fit in the client minus the overlap.
        position = manager_.ScrollRowsBy(current, -PageRows());
    } else if (code == SB_PAGEDOWN) {
        position = manager_.ScrollRowsBy(current, PageRows());
    } else if (code == SB_TOP) {
        position = 0;
    } else if (code == SB_BOTTOM) {
        position = manager_.VisibleRowsFrom(0);
    } else {
        return;
    }
    ScrollRowsTo(position, pane, true);
}

// --- Other contexts.

void CGridWindow::LayoutForSize(int width, int height, HDC dc)
{
    // The frame takes kFrameWidth on each side: a 200 by 100 window lays out 196 by 96.
    const int inset = (flags_ & qgwf_3DFrame) ? 2 * kFrameWidth : 0;
    manager_.UpdateLayoutOnContext(width - inset, height - inset, dc, false);
}

void CGridWindow::RenderTo(HDC dc, const RECT& rect, int mode)
{
    const int saved = SaveDC(dc);
    POINT origin{rect.left, rect.top};
    // The target is turned into device pixels and the context reset to plain pixels with zero
    // origins, so the grid's pixel arithmetic holds for any mapping mode.
    LPtoDP(dc, &origin, 1);
    POINT far{rect.right, rect.bottom};
    LPtoDP(dc, &far, 1);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    RECT target{origin.x, origin.y, far.x, far.y};
    const bool framed = flags_ & qgwf_3DFrame;
    // With a frame the grid draws inside it, kFrameWidth in from each edge.
    const RECT client = framed ? RECT{target.left + kFrameWidth, target.top + kFrameWidth,
                                      target.right - kFrameWidth, target.bottom - kFrameWidth}
                               : target;
    const int width = client.right - client.left, height = client.bottom - client.top;
    // Laid out for the target, then put back as the screen has it.
    const int screenWidth = manager_.ClientWidth(), screenHeight = manager_.ClientHeight();
    // The screen's panes and client size are kept so a layout for the target can be undone
    // afterwards.
    const PaneSet savedCols = manager_.ColPanes(), savedRows = manager_.RowPanes();
    if (mode == 1 || mode == 2)
        manager_.UpdateLayoutOnContext(width, height, dc, true);
    const POINT at{client.left, client.top};
    manager_.PaintGrid(dc, RECT{0, 0, width, height}, &at);
    {
        const int clip = SaveDC(dc);
        // The frame is clipped to the target so the ring drawn outside the client cannot spill
        // past it.
        IntersectClipRect(dc, target.left, target.top, target.right, target.bottom);
        const RECT frameClient{client.left, client.top, client.left + width, client.top + height};
        // Modes 0 and 2 draw the handles and size box; mode 1 leaves them out.
        DrawFrame(dc, frameClient, mode == 0 || mode == 2);
        RestoreDC(dc, clip);
    }
    if (mode == 1 || mode == 2) {
        // The panes are put back, then laid out again for the screen's client size.
        manager_.ColPanes() = savedCols;
        manager_.RowPanes() = savedRows;
        manager_.UpdateLayout(false, screenWidth, screenHeight, true);
    }
    RestoreDC(dc, saved);
}

} // namespace gridengine
