/*
 * Hosts the grid manager in a window: it translates window messages for size, focus, painting,
 * frame, keys, timers, scrolling and the mouse, while the manager's overrides forward its
 * callbacks back here. A mouse message first records the point and the button state, then goes to
 * a capturing client if there is one, otherwise to OnMouseMessage, which routes it to an active
 * dragger, a cell hook, OnCellClick and finally OnMouse, whose left press may start a drag.
 * CreateDragger picks the first dragger that arms, StartDrag begins it, DragMove and the
 * autoscroll timer track it, and EndDrag ends it. Callers hold weak pointers to life_ so they can
 * stop when a callout destroyed the window, and they copy the shared dragger so it outlives its
 * own replacement.
 */
#include "grid_window.h"

#include "grid_draggers.h"
#include "gridengine/draw_primitives.h"
#include "sizer_cursors.h"

#include <QApplication>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace gridengine
{

using namespace uilib;

// --- The manager bound to the window.

bool CGridWindowManager::ResolveDeferredValue(int row, int column, CCellData& cell)
{
    return window_.ResolveDeferredValue(row, column, cell);
}

bool CGridWindowManager::AnswersDeferredValues() const
{
    return window_.AnswersDeferredValues();
}

void CGridWindowManager::OnRowsChanged(int first, int last)
{
    CMergableGridManager::OnRowsChanged(first, last);
    // The window gets the first changed row and its height, with -1 as the column to mark a row
    // change.
    window_.OnCellDimensionChanged(first, -1, GetRowHeightPixels(first, false));
}

void CGridWindowManager::OnColsChanged(int first, int last)
{
    CMergableGridManager::OnColsChanged(first, last);
    window_.OnCellDimensionChanged(-1, first, GetColWidthPixels(first, false));
}

int CGridWindowManager::DrawCellCustom(int row, int column, HDC dc, const RECT& rect, int drawOptions)
{
    return window_.DrawCellCustom(row, column, dc, rect, drawOptions);
}

void CGridWindowManager::OnFixedChanged()
{
    // The layout is recomputed before the early return, so row and column count changes still
    // update it and the scroll bars.
    RecalcLayout();
    // Only a real change of the fixed counts clears focus and selection: resizing the grid
    // (inserting or deleting rows) passes here too, and leaves them as they were.
    if (FixedRows() == fixedRowsSeen_ && FixedCols() == fixedColsSeen_)
        return;
    fixedRowsSeen_ = FixedRows();
    fixedColsSeen_ = FixedCols();
    // No repaint: the layout change already calls for one.
    window_.SetFocusCell(-1, -1, 0, 0, false, false);
    window_.SetSelection(-1, -1, 0, 0, false, false);
}

void CGridWindowManager::RecalcLayout()
{
    CMergableGridManager::RecalcLayout();
    // Scroll bars follow each layout pass because pane sizes and ranges may have changed.
    window_.UpdateScrollBars();
}

int CGridWindowManager::IsCellSelected(int row, int column)
{
    return window_.IsSelected(row, column) ? 1 : 0;
}

int CGridWindowManager::IsFocusCell(int row, int column, int pane)
{
    return window_.IsFocus(row, column, pane);
}

// --- The window.

CGridWindow::CGridWindow(QWidget* parent)
    : CWindowBase(parent), manager_(*this),
      // Seen from inside whatever delivered the release: the drag ends once back in an event loop.
      heldButton_([this] { QTimer::singleShot(0, this, [this] { EndInputWithoutButton(); }); })
{
    // Strong focus lets both the keyboard and clicks give the window focus, which the navigation
    // keys and the focus frame need.
    setFocusPolicy(Qt::StrongFocus);
    // Both scroll bar sizes come from the current style's bar extent.
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    hBarHeight_ = extent;
    vBarWidth_ = extent;
    manager_.SetWindow(this);
    RecalcFrame();
}

CGridWindow::~CGridWindow()
{
    // Nothing started here outlives the window: the drag, its timer, a tracked button.
    life_.reset();
    // The drag is cancelled without effect, so no layout change or selection is applied during
    // destruction.
    EndDrag(false);
    KillTimer(kBeginDragTimer);
    if (CMouseCaptureClient* client = std::exchange(captureClient_, nullptr))
        client->OnCaptureLost();
    ReleaseCapture();
    manager_.SetWindow(nullptr);
}

void CGridWindow::SetGridWindowFlags(int flags)
{
    flags_ = flags;
    RecalcFrame();
    UpdateScrollBars();
}

int32_t CGridWindow::GetColumnFormat(int column) const
{
    // Columns without a stored format, and negative ones, read as 0.
    return column >= 0 && size_t(column) < columnFormats_.size() ? columnFormats_[size_t(column)] : 0;
}

void CGridWindow::SetColumnFormat(int column, int32_t value)
{
    // Setting column 5 on an empty table grows it to 6 entries, the others 0; indices from
    // kMaxCols up are ignored.
    if (column < 0 || column >= kMaxCols)
        return;
    if (size_t(column) >= columnFormats_.size())
        columnFormats_.resize(size_t(column) + 1, 0);
    columnFormats_[size_t(column)] = value;
}

// --- Messages.

intptr_t CGridWindow::WindowProc(UINT message, uintptr_t wParam, intptr_t lParam)
{
    const auto mouse = [&](int kind) -> intptr_t {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        NoteMousePoint(POINT{x, y});
        // The tracker knows whether the left button is still down; its release callback ends the
        // drag later from the event loop.
        if (kind == kMouseLeftDown || kind == kMouseLeftDoubleClick)
            heldButton_.Pressed(Qt::LeftButton);
        else if (kind == kMouseLeftUp)
            heldButton_.Released(Qt::LeftButton);
        else
            // The button went up out of sight: what it held ends before this message acts.
            EndInputWithoutButton();
        // A capturing client takes every mouse message, and the window does nothing after handing
        // it over.
        if (captureClient_) {
            // The client runs last: it may end in the owner destroying the window.
            captureClient_->OnCapturedMouse(kind, int(wParam), POINT{x, y});
            return 0;
        }
        const std::weak_ptr<const void> alive = life_;
        OnMouseMessage(wParam, x, y, kind);
        // Let go while the message's events ran.
        if (!alive.expired())
            EndInputWithoutButton();
        return 0;
    };
    switch (message) {
    case WM_SIZE:
        OnSize(int(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));
        return 0;
    case WM_SETFOCUS:
        focusShown_ = true;
        // Only the focus cell is repainted, so its frame appears or goes.
        InvalidateBlock(focusRow_, focusColumn_, 1, 1, true);
        OnSetFocus();
        return 0;
    case WM_KILLFOCUS:
        focusShown_ = false;
        InvalidateBlock(focusRow_, focusColumn_, 1, 1, true);
        OnKillFocus();
        return 0;
    case WM_CANCELMODE:
        EndDrag(false);
        if (CMouseCaptureClient* client = std::exchange(captureClient_, nullptr))
            client->OnCaptureLost();
        return 0;
    case WM_SETCURSOR:
        // Only the cursor over this window's client area is set here; returning 1 keeps the
        // default cursor from replacing it.
        if (wParam == reinterpret_cast<uintptr_t>(this) && LOWORD(uintptr_t(lParam)) == HTCLIENT &&
            UpdateCursor())
            return 1;
        return 0;
    case WM_ERASEBKGND:
        // Reported as erased: painting covers the whole area, so no background is drawn first.
        return 1;
    case WM_NCCALCSIZE:
        // The 3D frame takes kFrameWidth from each side of the client area, where WM_NCPAINT draws
        // it.
        if (flags_ & qgwf_3DFrame) {
            auto* r = reinterpret_cast<RECT*>(lParam);
            r->left += kFrameWidth;
            r->top += kFrameWidth;
            r->right -= kFrameWidth;
            r->bottom -= kFrameWidth;
        }
        return 0;
    case WM_NCPAINT: {
        const QPoint origin = ClientOrigin();
        const RECT client = ClientRect();
        DrawFrame(HDC(wParam),
                  RECT{origin.x(), origin.y(), origin.x() + client.right, origin.y() + client.bottom}, true);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_KEYDOWN: {
        bool handled = false;
        const int key = int(wParam);
        OnKey(true, key, handled);
        // VK_PRIOR to VK_DOWN covers Page Up, Page Down, End, Home and the four arrows; they
        // navigate only when a drag did not take the key.
        if (!handled && (flags_ & qgwf_HandleArrowKeys) && key >= VK_PRIOR && key <= VK_DOWN)
            OnNavigationKey(key);
        return 0;
    }
    case WM_KEYUP: {
        bool handled = false;
        OnKey(false, int(wParam), handled);
        return 0;
    }
    case WM_CHAR:
        return OnChar(int(wParam));
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_HSCROLL:
        OnHScroll(PaneOfBar(lParam, false), LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        OnVScroll(PaneOfBar(lParam, true), LOWORD(wParam));
        return 0;
    case WM_MOUSEMOVE:
        return mouse(kMouseMove);
    case WM_LBUTTONDOWN:
        return mouse(kMouseLeftDown);
    case WM_LBUTTONUP:
        return mouse(kMouseLeftUp);
    case WM_LBUTTONDBLCLK:
        return mouse(kMouseLeftDoubleClick);
    case WM_RBUTTONDOWN:
        return mouse(kMouseRightDown);
    case WM_RBUTTONUP:
        return mouse(kMouseRightUp);
    case WM_RBUTTONDBLCLK:
        return mouse(kMouseRightDoubleClick);
    default:
        return CWindowBase::WindowProc(message, wParam, lParam);
    }
}

void CGridWindow::OnDraw(HDC dc, const RECT& rect)
{
    // A cell's deferred value may be fetched while painting, and its owner may ask for a
    // repaint meanwhile: that one is not nested.
    if (painting_)
        return;
    painting_ = true;
    manager_.PaintGrid(dc, rect, nullptr);
    painting_ = false;
}

void CGridWindow::OnSize(int, int width, int height)
{
    // The manager lays out for the new client size before the scroll bars are sized to it.
    manager_.UpdateLayout(false, width, height, false);
    UpdateScrollBars();
}

bool CGridWindow::OnCellClick(const CellHitInfo&, int)
{
    // The default takes no click, so OnMouse goes on to select and focus.
    return false;
}

void CGridWindow::OnTimer(uintptr_t id)
{
    if (id == kBeginDragTimer) {
        // A one-shot timer: it begins the dragger only if it is still armed.
        KillTimer(kBeginDragTimer);
        if (const std::shared_ptr<CDragger> dragger = dragger_;
            dragger && dragger->State() == CDragger::kArmed)
            dragger->Begin();
        return;
    }
    if (id != kAutoScrollTimer)
        return;
    // A released button ends the drag before the tick scrolls.
    EndInputWithoutButton();
    // The request is taken and cleared, so Track below must ask again, through RequestAutoScroll,
    // if the mouse is still outside the pane.
    const AutoScroll step = std::exchange(autoScroll_, AutoScroll{});
    if (!dragger_ || dragger_->State() != CDragger::kTracking ||
        (step.horizontal == 0 && step.vertical == 0)) {
        KillTimer(kAutoScrollTimer);
        return;
    }
    // A pane of -1 blocks the scroll on that axis.
    if (step.horizontal != 0 && step.columnPane >= 0)
        OnHScroll(step.columnPane, step.horizontal < 0 ? SB_LINELEFT : SB_LINERIGHT);
    if (step.vertical != 0 && step.rowPane >= 0)
        OnVScroll(step.rowPane, step.vertical < 0 ? SB_LINEUP : SB_LINEDOWN);
    if (const std::shared_ptr<CDragger> dragger = dragger_)
        dragger->Track();
    // Still outside: the tracking asked again. Otherwise the scrolling ends here.
    if (autoScroll_.horizontal == 0 && autoScroll_.vertical == 0)
        KillTimer(kAutoScrollTimer);
}

bool CGridWindow::OnKey(bool keyDown, int key, bool& handled)
{
    handled = false;
    if (!dragger_)
        return false;
    // Escape cancels a drag without applying it, and the key goes no further.
    if (keyDown && key == VK_ESCAPE) {
        EndDrag(false);
        handled = true;
        return true;
    }
    // Other keys reach only a tracking dragger, and only it decides whether they are handled.
    if (const std::shared_ptr<CDragger> dragger = dragger_; dragger->State() == CDragger::kTracking)
        handled = dragger->OnKey(keyDown, key);
    return handled;
}

// --- Mouse.

CCellHook* CGridWindow::WindowHookAt(POINT point, CellHitInfo& hit)
{
    if (!manager_.FillHitInfo(point, hit) || hit.row < 0 || hit.column < 0)
        return nullptr;
    const CCellData* cell = manager_.GetCell(hit.row, hit.column, false);
    CCellHook* hook = cell ? cell->Hook() : nullptr;
    // Only hooks of the grid window kind receive mouse and cursor calls; other hooks are ignored.
    return hook && hook->IsKindOf(kGridWindowHookKind) ? hook : nullptr;
}

bool CGridWindow::OnMouseMessage(uintptr_t keyFlags, int x, int y, int kind)
{
    if (dragger_) {
        // During a drag another press or a release ends it with effect, a move tracks it, and
        // every mouse message is consumed.
        if (kind == kMouseLeftDown || kind == kMouseLeftUp)
            EndDrag(true);
        else if (kind == kMouseMove)
            DragMove();
        return true;
    }
    const POINT point{x, y};
    CellHitInfo hit;
    const std::weak_ptr<const void> alive = life_;
    if (CCellHook* hook = WindowHookAt(point, hit)) {
        const CHookHit hookHit{hit, hook, point, this};
        // A hook that handles the message, or destroys the window, stops it before the click
        // notification and selection.
        if (hook->OnMouse(kind, int(keyFlags), hookHit) || alive.expired())
            return true;
    }
    if (hit.row >= 0 && hit.column >= 0) {
        int notification = 0;
        switch (kind) {
        case kMouseLeftDown:
            notification = qgcn_LButtonDown;
            break;
        case kMouseRightDown:
            notification = qgcn_RButtonDown;
            break;
        case kMouseLeftDoubleClick:
            notification = qgcn_LButtonDblClk;
            break;
        case kMouseRightDoubleClick:
            notification = qgcn_RButtonDblClk;
            break;
        default:
            break;
        }
        // Only presses and double-clicks raise a notification; OnCellClick can consume them.
        if (notification && (OnCellClick(hit, notification) || alive.expired()))
            return true;
    }
    return OnMouse(keyFlags, x, y, kind);
}

bool CGridWindow::HitTest(POINT point, CellHitInfo& hit)
{
    // A hit with a negative row is not a cell hit.
    return manager_.FillHitInfo(point, hit) && hit.row >= 0;
}

void CGridWindow::CaptureMouse(CMouseCaptureClient* client)
{
    // The old client is told it lost the capture unless it is capturing again.
    if (CMouseCaptureClient* previous = std::exchange(captureClient_, client); previous && previous != client)
        previous->OnCaptureLost();
    SetCapture();
}

void CGridWindow::ReleaseMouse(CMouseCaptureClient* client)
{
    // Only the current client can release, so a stale client cannot take the capture from another.
    if (!client || client != captureClient_)
        return;
    captureClient_ = nullptr;
    ReleaseCapture();
}

// --- Cursors.

const QCursor* CGridWindow::GetCursorForHit(int x, int y, int area)
{
    // In these areas a column edge under the point is tested before a row edge, each only when its
    // drag flag is set.
    switch (area) {
    case 5:
    case 7:
    case 13:
    case 15: {
        const POINT point{x, y};
        int row = -1, column = -1;
        if (flags_ & qgwf_DragChangeColWidth) {
            const bool edge = manager_.MergeSwitch ? manager_.CellFromPoint(point, row, column, 2, 0, nullptr,
                                                                            nullptr, nullptr, nullptr)
                                                   : manager_.HitTestCol(x, 2, nullptr) >= 0;
            // In merge mode a hit that finds no column does not show the sizer.
            if (edge && (!manager_.MergeSwitch || column >= 0))
                return GetSizerCursor(SizerCursor::CellWidth);
        }
        if (flags_ & qgwf_DragChangeRowHeight) {
            const bool edge = manager_.MergeSwitch ? manager_.CellFromPoint(point, row, column, 0, 2, nullptr,
                                                                            nullptr, nullptr, nullptr)
                                                   : manager_.HitTestRow(y, 2, nullptr) >= 0;
            if (edge && (!manager_.MergeSwitch || row >= 0))
                return GetSizerCursor(SizerCursor::CellHeight);
        }
        return nullptr;
    }
    case kAreaColumnSplitter:
    case kAreaColumnSplitHandle:
        return GetSizerCursor(SizerCursor::SplitX);
    case kAreaRowSplitter:
    case kAreaRowSplitHandle:
        return GetSizerCursor(SizerCursor::SplitY);
    case kAreaBothSplitters:
        return GetSizerCursor(SizerCursor::SplitXY);
    default:
        return nullptr;
    }
}

bool CGridWindow::UpdateCursor()
{
    const POINT point = MousePoint();
    // Splitter and edge cursors win over a cell hook's cursor.
    const QCursor* cursor = GetCursorForHit(point.x, point.y, HitTestSplitArea(point));
    if (!cursor) {
        CellHitInfo hit;
        if (CCellHook* hook = WindowHookAt(point, hit))
            cursor = hook->GetCursor(CHookHit{hit, hook, point, this});
    }
    if (!cursor)
        return false;
    ShowCursorShape(cursor);
    return true;
}

void CGridWindow::RefreshCursor()
{
    // During a drag the cursor is left as it is.
    if (dragger_)
        return;
    // A null shape is used when the mouse is outside the window or nothing under it wants a
    // cursor.
    if (!underMouse() || !UpdateCursor())
        ShowCursorShape(nullptr);
}

// --- Dragging.

bool CGridWindow::StartDrag(uintptr_t keyFlags, int x, int y)
{
    // The old drag is ended only once a new dragger has armed, so a press that arms nothing leaves
    // it alone.
    std::unique_ptr<CDragger> dragger = CreateDragger(keyFlags, x, y);
    if (!dragger)
        return false;
    EndDrag(false);
    dragger_ = std::move(dragger);
    // DragMove counts this down while a dragger is still armed and begins it when it reaches zero.
    dragCountdown_ = 2;
    SetCapture();
    // The copy keeps the dragger alive through Begin even if an event inside it replaces or ends
    // the drag.
    const std::shared_ptr<CDragger> started = dragger_;
    started->Begin();
    return true;
}

void CGridWindow::DragMove()
{
    // Each move cancels the pending autoscroll; a tracking cell dragger asks again if the mouse is
    // still outside its pane.
    KillTimer(kAutoScrollTimer);
    autoScroll_ = AutoScroll{};
    const std::shared_ptr<CDragger> dragger = dragger_;
    if (!dragger)
        return;
    if (dragger->State() == CDragger::kArmed) {
        if (--dragCountdown_ <= 0)
            dragger->Begin();
        return;
    }
    if (dragger->State() == CDragger::kTracking)
        dragger->Track();
}

void CGridWindow::EndInputWithoutButton()
{
    // Nothing to end, or the left button is still held.
    if ((!dragger_ && !captureClient_) || heldButton_.Held())
        return;
    const std::weak_ptr<const void> alive = life_;
    // The drag ends with effect, as on a release; if that destroys the window, the capture client
    // is not touched.
    EndDrag(true);
    if (alive.expired())
        return;
    if (CMouseCaptureClient* client = std::exchange(captureClient_, nullptr)) {
        ReleaseCapture();
        client->OnCaptureLost();
    }
}

void CGridWindow::EndDrag(bool withEffect)
{
    KillTimer(kAutoScrollTimer);
    autoScroll_ = AutoScroll{};
    // dragger_ is emptied before End, so re-entering calls find no drag and Current is false.
    const std::shared_ptr<CDragger> dragger = std::move(dragger_);
    if (!dragger)
        return;
    ReleaseCapture();
    // An armed dragger that never began is dropped without End, so nothing is applied and there is
    // no feedback to remove.
    if (dragger->State() == CDragger::kTracking)
        dragger->End(withEffect);
}

void CGridWindow::RequestAutoScroll(int columnPane, int rowPane, int horizontal, int vertical)
{
    autoScroll_ = AutoScroll{};
    // Only a tracking drag may scroll; any other request just clears the old one.
    if (!dragger_ || dragger_->State() != CDragger::kTracking)
        return;
    autoScroll_ = AutoScroll{columnPane, rowPane, horizontal, vertical};
    if (horizontal != 0 || vertical != 0) {
        // The running timer is not restarted, so repeated requests keep its rhythm.
        if (!HasTimer(kAutoScrollTimer))
            SetTimer(kAutoScrollTimer, kAutoScrollMilliseconds);
    }
}

std::unique_ptr<CGridWindow::CDragger> CGridWindow::CreateDragger(uintptr_t, int x, int y)
{
    const POINT point{x, y};
    // Splitters are tried first, then column edges, then row edges, and the multi-selection last,
    // so an edge or a splitter wins over selecting.
    if (auto divider = std::make_unique<CDividerDragger>(*this); divider->ArmDivider(point))
        return divider;
    if (flags_ & qgwf_DragChangeColWidth)
        if (auto size = std::make_unique<CCellSizeDragger>(*this); size->ArmColumn(point))
            return size;
    if (flags_ & qgwf_DragChangeRowHeight)
        if (auto size = std::make_unique<CCellSizeDragger>(*this); size->ArmRow(point))
            return size;
    if (selectMode_ & qgsm_MultiMask)
        if (auto select = std::make_unique<CMultiSelectDragger>(*this); select->ArmAtFocus(point))
            return select;
    return nullptr;
}

} // namespace gridengine
