#include "quarzel_grid_window.h"

#include "deferred_values.h"
#include "grid_events.h"
#include "paint_ahead.h"

#include "uilib/control/call_out.h"
#include "uilib/control/repaint_hold.h"
#include "uilib/key_state.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace gridcontrol
{
using namespace uilib;

class CQuarzelGridWindow::PaintCallOut
{
  public:
    explicit PaintCallOut(CQuarzelGridWindow& window) : window_(&window) { ++window.paintCallOuts_; }
    ~PaintCallOut()
    {
        if (window_)
            --window_->paintCallOuts_;
    }
    PaintCallOut(const PaintCallOut&) = delete;
    PaintCallOut& operator=(const PaintCallOut&) = delete;

  private:
    // The window outlives its own messages, but not a call out made outside them.
    QPointer<CQuarzelGridWindow> window_;
};

short ShiftState()
{
    short shift = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        shift |= 1;
    if (GetKeyState(VK_CONTROL) < 0)
        shift |= 2;
    if (GetKeyState(VK_MENU) < 0)
        shift |= 4;
    return shift;
}

CQuarzelGridWindow::CQuarzelGridWindow(GridWindowOwner& owner)
    : owner_(&owner), events_(owner.Events()),
      ahead_(std::make_unique<PaintAhead>(*this, [this] { return prepareDirectPaint(); }))
{
}

CQuarzelGridWindow::~CQuarzelGridWindow()
{
    owner_ = nullptr;
    // The cells go with the window; their hooks and values must not call anyone back.
    Grid().Reset();
}

void CQuarzelGridWindow::ReleaseWindow(CQuarzelGridWindow* window)
{
    if (!window)
        return;
    window->owner_ = nullptr;
    window->SetModel(nullptr);
    uilib::CallOut::EndWindow(window);
}

void CQuarzelGridWindow::InvalidateBlockLater(int row, int column, int rows, int columns)
{
    if (row < 0 || column < 0 || rows <= 0 || columns <= 0)
        return;
    const bool posted = pending_.bottom >= 0;
    // Cut at the grid: a block "to the end" must not wrap past the largest index.
    const int bottom = gridengine::RunEnd(row, rows, Grid().RowCount()) - 1;
    const int right = gridengine::RunEnd(column, columns, Grid().ColCount()) - 1;
    if (bottom < row || right < column)
        return;
    if (!posted)
        pending_ = {row, column, bottom, right};
    pending_ = {std::min(pending_.top, row), std::min(pending_.left, column),
                std::max(pending_.bottom, bottom), std::max(pending_.right, right)};
    if (posted)
        return;
    QTimer::singleShot(0, this, [this] {
        const PendingBlock block = std::exchange(pending_, PendingBlock{});
        InvalidateBlock(block.top, block.left, block.bottom - block.top + 1, block.right - block.left + 1,
                        true);
    });
}

QuarzelGridEvents* CQuarzelGridWindow::events() const
{
    return owner_ ? &events_ : nullptr;
}

bool CQuarzelGridWindow::event(QEvent* event)
{
    // The window's own end: nothing of it is touched afterwards.
    if (event->type() == QEvent::DeferredDelete)
        return CGridWindow::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        ahead_->Watch();
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
        invalidated_ = true;
    const uilib::WindowMessage message(*this);
    return CGridWindow::event(event);
}

void CQuarzelGridWindow::paintEvent(QPaintEvent* event)
{
    if (ahead_->Paint(*event))
        return;
    // Not a paint ahead: Qt paints the window inside a paint of someone else's. A window
    // alone is its own top-level, whose paints are never ahead: nothing but the window
    // itself, which a call out keeps, is under way there.
    if (window() == this) {
        CGridWindow::paintEvent(event);
        return;
    }
    const PaintCallOuts before = std::exchange(callOuts_, PaintCallOuts::Held);
    const bool direct = std::exchange(directPaint_, ahead_->Direct());
    CGridWindow::paintEvent(event);
    directPaint_ = direct;
    callOuts_ = before;
}

bool CQuarzelGridWindow::prepareDirectPaint()
{
    // Only a paint the window asked for itself: a paint of the top-level that leaves the
    // window as it is raises none of its events.
    if (std::exchange(paintAheadNext_, false) || !invalidated_ || !owner_ || owner_->CustomDrawAllowed() ||
        callOuts_ != PaintCallOuts::All || painting_ || preparing_)
        return false;
    // A window ended by the client inside this goes once back in the event loop.
    const uilib::WindowMessage message(*this);
    const QPointer<CQuarzelGridWindow> alive(this);
    unanswered_.clear();
    // A paint whose end the client has not been told yet is still the one under way for it.
    const bool told = paintTold_;
    if (QuarzelGridEvents* e = events(); e && !told) {
        paintTold_ = true;
        e->PaintingNotify(false);
    }
    if (!alive || !owner_)
        return false;
    preparing_ = true;
    ResolveShownCells();
    if (!alive)
        return false;
    preparing_ = false;
    // What the client invalidated meanwhile is in the paint that follows.
    invalidated_ = false;
    if (!told)
        PostWindowMessage(this, kPaintFinishedMessage, 0, 0);
    return true;
}

void CQuarzelGridWindow::RenderWith(PaintCallOuts callOuts, HDC dc, const RECT& rect, int mode)
{
    const QPointer<CQuarzelGridWindow> alive(this);
    const PaintCallOuts before = std::exchange(callOuts_, std::max(callOuts_, callOuts));
    RenderTo(dc, rect, mode);
    if (alive)
        callOuts_ = before;
}

void CQuarzelGridWindow::repaintLater()
{
    if (std::exchange(repaintAsked_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        repaintAsked_ = false;
        update();
    });
}

void CQuarzelGridWindow::OnPaintMessage(HDC dc, const RECT& area)
{
    if (painting_ || callOuts_ == PaintCallOuts::Held) {
        CGridWindow::OnPaintMessage(dc, area);
        return;
    }
    // The paint's events and deferred values call out; a client running the event loop there
    // must not repaint the window inside this paint.
    const uilib::RepaintHold hold(*this);
    // A direct paint's start was raised and its end is still on its way: this paint is part
    // of the one the client was told about.
    const bool told = paintTold_;
    if (QuarzelGridEvents* e = events(); e && !told) {
        const PaintCallOut call(*this);
        e->PaintingNotify(false);
    }
    painting_ = true;
    CGridWindow::OnPaintMessage(dc, area);
    painting_ = false;
    if (!told)
        PostWindowMessage(this, kPaintFinishedMessage, 0, 0);
}

intptr_t CQuarzelGridWindow::WindowProc(UINT message, uintptr_t wParam, intptr_t lParam)
{
    if (message == kPaintFinishedMessage)
        paintTold_ = false;
    if (message == kPaintFinishedMessage && !painting_)
        if (QuarzelGridEvents* e = events())
            e->PaintingNotify(true);
    if (message == WM_KEYDOWN && wParam == VK_TAB && owner_) {
        owner_->TabOut(GetKeyState(VK_SHIFT) < 0);
        return 0;
    }
    return CGridWindow::WindowProc(message, wParam, lParam);
}

bool CQuarzelGridWindow::OnCellClick(const gridengine::CellHitInfo& hit, int notification)
{
    if (!owner_ || !owner_->CellNotifyAllowed())
        return false;
    return owner_->Events().CellNotify(hit.row, hit.column, notification);
}

int CQuarzelGridWindow::DrawCellCustom(int row, int column, HDC dc, const RECT& rect, int drawOptions)
{
    if (!owner_ || !owner_->CustomDrawAllowed())
        return 0;
    if (callOuts_ != PaintCallOuts::All) {
        if (ahead_->ShowOwnerDrawing(row, column, dc, rect, Grid().ShapeGeneration()))
            return 1;
        repaintLater();
        return 0;
    }
    // The sink draws in pixels, whatever mapping the engine paints with.
    const int mapping = SaveDC(dc);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    LPtoDP(dc, corners, 2);
    const QRect pixels(QPoint(corners[0].x, corners[0].y), QPoint(corners[1].x - 1, corners[1].y - 1));
    SetMapMode(dc, MM_TEXT);
    DPtoLP(dc, corners, 2);
    const int sinkState = SaveDC(dc);
    const QPointer<CQuarzelGridWindow> alive(this);
    const uint64_t shape = Grid().ShapeGeneration();
    std::optional<PaintCallOut> call(std::in_place, *this);
    const bool drawn = owner_->Events().DrawCell(row, column, dc, corners[0].x, corners[0].y, corners[1].x,
                                                 corners[1].y, drawOptions);
    call.reset();
    RestoreDC(dc, sinkState);
    RestoreDC(dc, mapping);
    // A drawing of a cell the client moved away while it drew is no drawing of the one there now.
    if (alive)
        ahead_->NoteOwnerDrawing(row, column, dc, pixels, drawn && Grid().ShapeGeneration() == shape, shape);
    return drawn ? 1 : 0;
}

bool CQuarzelGridWindow::ResolveDeferredValue(int row, int column, gridengine::CCellData& cell)
{
    if (!owner_)
        return false;
    if (callOuts_ == PaintCallOuts::Held) {
        // Asked just before this direct paint, and left as it was by everyone asked.
        if (directPaint_ && unanswered_.count({row, column}))
            return false;
        // Met unasked (the grid changed since): the next paint asks it ahead of Qt's.
        if (directPaint_)
            paintAheadNext_ = true;
        repaintLater();
        return false;
    }
    // Only a paint's call outs can leave its picture out of date, and only the asking before a
    // direct paint notes what no one answered: a read outside them (a client's, a fit's) runs
    // once a cell and pays for neither.
    if (painting_ || preparing_)
        return askInPaint(row, column, cell);
    const uilib::CallOut call(site_);
    return askClient(call, row, column, cell);
}

bool CQuarzelGridWindow::askInPaint(int row, int column, gridengine::CCellData& cell)
{
    const uilib::CallOut call(site_);
    std::optional<PaintCallOut> paintCall;
    if (painting_)
        paintCall.emplace(*this);
    std::optional<QPointer<CQuarzelGridWindow>> preparing;
    if (preparing_)
        preparing.emplace(this);
    const bool answered = askClient(call, row, column, cell);
    if (!answered && preparing && *preparing && preparing_)
        unanswered_.insert({row, column});
    return answered;
}

bool CQuarzelGridWindow::askClient(const uilib::CallOut& call, int row, int column,
                                   gridengine::CCellData& cell)
{
    ++asking_;
    const bool answered =
        ResolveDeferredCell(call, model_.get(), events_, row, column, GetColumnFormat(column), cell);
    // Still inside the guard: a model's last Release is the client's code too.
    if (--asking_ == 0 && !retired_.empty()) {
        const std::vector<CComPtr<IGridValueModel>> replaced = std::move(retired_);
        retired_.clear();
    }
    return answered;
}

void CQuarzelGridWindow::SetModel(IGridValueModel* model)
{
    CComPtr<IGridValueModel> replaced = std::exchange(model_, CComPtr<IGridValueModel>(model));
    // The model may be let go from inside its own answer: it lives until that is over.
    if (asking_ > 0 && replaced)
        retired_.push_back(std::move(replaced));
}

void CQuarzelGridWindow::OnInvalidate(const QRect& area)
{
    invalidated_ = true;
    if (paintCallOuts_ > 0)
        ahead_->NoteStale(area);
}

bool CQuarzelGridWindow::AnswersDeferredValues() const
{
    const QuarzelGridEvents* e = events();
    return e && (model_ || e->HaveListeners());
}

bool CQuarzelGridWindow::OnMouseMessage(uintptr_t keyFlags, int x, int y, int kind)
{
    const std::weak_ptr<const void> alive = LifeToken();
    if (CGridWindow::OnMouseMessage(keyFlags, x, y, kind) || alive.expired() || !mouseEventsOn())
        return true;
    QuarzelGridEvents& e = owner_->Events();
    const short shift = ShiftState();
    switch (kind) {
    case gridengine::kMouseLeftDown:
        e.MouseDown(1, shift, x, y);
        break;
    case gridengine::kMouseRightDown:
        e.MouseDown(2, shift, x, y);
        break;
    case gridengine::kMouseLeftUp:
        e.MouseUp(1, shift, x, y);
        break;
    case gridengine::kMouseRightUp:
        e.MouseUp(2, shift, x, y);
        break;
    case gridengine::kMouseMove: {
        short buttons = 0;
        if (keyFlags & MK_LBUTTON)
            buttons |= 1;
        if (keyFlags & MK_RBUTTON)
            buttons |= 2;
        if (keyFlags & MK_MBUTTON)
            buttons |= 4;
        e.MouseMove(buttons, shift, x, y);
        break;
    }
    default:
        break;
    }
    return false;
}

bool CQuarzelGridWindow::OnKey(bool keyDown, int virtualKey, bool& handled)
{
    if (CGridWindow::OnKey(keyDown, virtualKey, handled) || !keyEventsOn())
        return handled;
    QuarzelGridEvents& e = owner_->Events();
    if (keyDown)
        e.KeyDown(short(virtualKey), ShiftState(), handled);
    else
        e.KeyUp(short(virtualKey), ShiftState());
    return handled;
}

int CQuarzelGridWindow::OnChar(int character)
{
    if (keyEventsOn())
        owner_->Events().KeyPress(short(character));
    return 0;
}

void CQuarzelGridWindow::OnScrollRangeChanged(int bar, int maximum, int position)
{
    if (QuarzelGridEvents* e = events())
        e->ScrollNotify(bar, maximum, position);
}

void CQuarzelGridWindow::OnCellDimensionChanged(int row, int column, int pixels)
{
    if (QuarzelGridEvents* e = events())
        e->CellDimensionChanged(row, column, pixels);
}

bool CQuarzelGridWindow::SetSelection(int row, int column, int rows, int columns, bool redraw,
                                      bool interactive)
{
    const bool changed = CGridWindow::SetSelection(row, column, rows, columns, redraw, interactive);
    if (changed)
        if (QuarzelGridEvents* e = events())
            e->SelectNotify(row, column, rows, columns, interactive);
    return changed;
}

bool CQuarzelGridWindow::SetFocusCell(int row, int column, int columnPane, int rowPane, bool redraw,
                                      bool interactive)
{
    const bool changed = CGridWindow::SetFocusCell(row, column, columnPane, rowPane, redraw, interactive);
    if (changed)
        if (QuarzelGridEvents* e = events())
            e->FocusNotify(row, column, interactive);
    return changed;
}

} // namespace gridcontrol
