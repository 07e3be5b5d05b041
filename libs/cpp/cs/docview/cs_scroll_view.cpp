/*
 * Keeps a QAbstractScrollArea in step with a document measured in twips: the zoom fraction feeds a
 * port over the screen, the port turns the document's total, page and line sizes into device
 * pixels, and those set the scroll bars' ranges and steps. SetDocumentSize, SetZoom, SetFitMode
 * and resizeEvent each note the percent first, refit, resize the bars and then call tellZoom, so
 * zoomChanged fires only when the percent really moved. Middle-button panning keeps its arithmetic
 * in pan_ and is driven by a QBasicTimer. While it runs, the origin mark is either a separate mark
 * window over a snapshot or an exclusive-or mark painted in paintEvent, and StopPanning undoes
 * whichever was used. Registered windows and the private messages of HandleMessage let views and
 * their windows refresh one another.
 */
#include "docview/cs_scroll_view.h"

#include "docview/panning_art.h"
#include "docview/panning_mark_window.h"
#include "docview/zoom.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

CSScrollView::CSScrollView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The screen context is held for the view's whole life and released in the destructor; port_
    // and the fit measure both convert through it.
    screen_ = uilib::GetDC(nullptr);
    port_.Attach(screen_, zoomNumerator, zoomDenominator);
    viewport()->setMouseTracking(true);
    // Sizes the bars for the default 1440 x 1440 twip document, so the view scrolls sensibly
    // before any SetDocumentSize.
    updateScrollSizes();
}

CSScrollView::~CSScrollView()
{
    // Stops panning first, so the mouse grab, the timer and any mark window are let go while the
    // view is still whole.
    StopPanning();
    // The loop walks a moved-out copy, so anything that closing a window does to windows_ cannot
    // disturb it; QPointer entries of windows already destroyed read as null and are skipped.
    for (auto& [key, window] : std::exchange(windows_, {}))
        if (window)
            window->close();
    // The port lets go of the screen context before that context is released.
    port_.Attach(0, 1, 1);
    uilib::ReleaseDC(nullptr, screen_);
}

void CSScrollView::SetDocumentSize(QSize total, QSize page, QSize line)
{
    // The percent before the change is what tellZoom compares against.
    const int before = ZoomPercent();
    total_ = total;
    page_ = page;
    line_ = line;
    // The fit runs before the bars are sized, because the bars must be measured at the zoom the
    // fit picks.
    recomputeFit();
    updateScrollSizes();
    tellZoom(before);
}

QSize CSScrollView::DocumentDeviceSize() const
{
    const uilib::POINT size = port_.ToDevice({total_.width(), total_.height()});
    return QSize(size.x, size.y);
}

void CSScrollView::SetZoom(uint16_t numerator, uint16_t denominator)
{
    const int before = ZoomPercent();
    // A zero numerator or denominator becomes 1, so ZoomPercent never divides by zero; SetZoom(0,
    // 0) gives 1/1, which is 100 %.
    zoomNumerator = numerator ? numerator : 1;
    zoomDenominator = denominator ? denominator : 1;
    port_.Attach(screen_, zoomNumerator, zoomDenominator);
    // When the fit mode yields a percent, recomputeFit replaces the zoom just set.
    recomputeFit();
    updateScrollSizes();
    viewport()->update();
    tellZoom(before);
}

void CSScrollView::SetFitMode(int mode)
{
    const int before = ZoomPercent();
    fitMode = mode;
    recomputeFit();
    updateScrollSizes();
    tellZoom(before);
}

void CSScrollView::tellZoom(int before)
{
    // Silent without a callback or when the percent is unchanged; going from 100/100 to 200/200 is
    // still 100 % and tells nothing.
    if (zoomChanged && ZoomPercent() != before)
        zoomChanged(ZoomPercent());
}

void CSScrollView::recomputeFit()
{
    QSize client = viewport()->size();
    // This mode leaves room for both scroll bars by taking their thickness off the client before
    // measuring.
    if (fitMode == cs::zoom::FitOneSide)
        client -= QSize(verticalScrollBar()->sizeHint().width(), horizontalScrollBar()->sizeHint().height());
    // A hidden or collapsed viewport keeps the current zoom rather than fitting to nothing.
    if (client.width() <= 0 || client.height() <= 0)
        return;
    // Measured at 1/1: a client measured at the zoom it is about to change would give a
    // different fit on every resize.
    const uilib::POINT twips = CSPort(screen_, 1, 1).ToTwips({client.width(), client.height()});
    const std::optional<int> percent =
        cs::zoom::Fit(fitMode, twips.x, twips.y, total_.width(), total_.height());
    // Skips the re-attach and repaint when the fit matches; at 150/100 a fit of 150 returns here,
    // but at 3/2 (also 150 %) the zoom is rewritten as 150/100. Callers, not this method, tell
    // zoomChanged.
    if (!percent || (*percent == ZoomPercent() && zoomDenominator == 100))
        return;
    zoomNumerator = uint16_t(*percent);
    zoomDenominator = 100;
    port_.Attach(screen_, zoomNumerator, zoomDenominator);
    viewport()->update();
}

void CSScrollView::updateScrollSizes(int lineX, int lineY)
{
    const QSize device = DocumentDeviceSize();
    const uilib::POINT page = port_.ToDevice({page_.width(), page_.height()});
    const uilib::POINT line = port_.ToDevice({line_.width(), line_.height()});
    const QSize client = viewport()->size();
    // The range is the part of the document that does not fit, never below 0; a 2000 pixel wide
    // document in an 800 pixel client scrolls from 0 to 1200.
    horizontalScrollBar()->setRange(0, std::max(0, device.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, device.height() - client.height()));
    // A page step is the document page, capped at the client's extent and at least 1.
    horizontalScrollBar()->setPageStep(std::max(1, std::min<int>(page.x, client.width())));
    verticalScrollBar()->setPageStep(std::max(1, std::min<int>(page.y, client.height())));
    // A positive lineX or lineY, given by a panning tick, overrides the converted line, so one
    // single step can cover many lines when panning fast.
    horizontalScrollBar()->setSingleStep(lineX > 0 ? lineX : std::max<int>(1, line.x));
    verticalScrollBar()->setSingleStep(lineY > 0 ? lineY : std::max<int>(1, line.y));
}

void CSScrollView::HandleWheel(int delta, uintptr_t keys, QPoint client)
{
    // Any wheel turn while panning stops the panning and throws away the delta gathered so far.
    if (panning_ || !AllowsScrolling()) {
        StopPanning();
        wheel_.Clear();
        return;
    }
    // Nothing acts until wheel_.Add answers true for the delta.
    if (!wheel_.Add(delta))
        return;
    // The key state must match exactly: with Ctrl and Shift both held, neither branch is taken and
    // the wheel scrolls a line.
    if (keys == uilib::MK_CONTROL) {
        // Zooms in on a positive delta; when Step gives no percent, the zoom stays.
        if (const std::optional<int> percent = cs::zoom::Step(ZoomPercent(), delta > 0))
            SetZoom(uint16_t(*percent), 100);
        return;
    }
    if (keys == uilib::MK_SHIFT) {
        OnPointAction(client);
        return;
    }
    // A positive delta scrolls up one single step, a negative one down.
    scrollLine(Qt::Vertical, delta > 0 ? -1 : 1);
}

void CSScrollView::scrollLine(Qt::Orientation orientation, int direction)
{
    QScrollBar* bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    // triggerAction uses the bar's current single step, which is how a panning tick's enlarged
    // step takes effect.
    bar->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub
                                     : QAbstractSlider::SliderSingleStepAdd);
}

void CSScrollView::RegisterWindow(uint16_t key, QWidget* window)
{
    // A second window under the same key replaces the first; QPointer makes a destroyed window
    // read as null.
    windows_[key] = window;
}

QWidget* CSScrollView::RegisteredWindow(uint16_t key) const
{
    const auto found = windows_.find(key);
    return found == windows_.end() ? nullptr : found->second.data();
}

void CSScrollView::Broadcast(bool flag, bool propagate)
{
    // The active window is left out, both here and in the handler of BroadcastMessage.
    QWidget* active = QApplication::activeWindow();
    for (const auto& [key, window] : windows_)
        if (window && window != active)
            uilib::SendWindowMessage(window, RefreshMessage, flag ? 1 : 0, 0);
    // The search may find this view as well; its handler ignores a broadcast whose lParam is
    // itself.
    if (flag && propagate)
        if (QWidget* main = window())
            for (CSScrollView* view : main->findChildren<CSScrollView*>())
                uilib::SendWindowMessage(view, BroadcastMessage, 0, reinterpret_cast<intptr_t>(this));
}

// Answers 1 for each of its own messages and 0 for any other.
intptr_t CSScrollView::HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case RemoveWindowMessage:
        // The key travels in wParam and is cut to 16 bits, as stored.
        windows_.erase(uint16_t(wParam));
        return 1;
    case BroadcastMessage:
        if (reinterpret_cast<CSScrollView*>(lParam) != this) {
            QWidget* active = QApplication::activeWindow();
            for (const auto& [key, window] : windows_)
                if (window && window != active)
                    uilib::SendWindowMessage(window, RefreshMessage, 0, 0);
        }
        return 1;
    case ValueMessage:
        OnValue(lParam);
        return 1;
    case StopPanningMessage:
        StopPanning();
        return 1;
    default:
        return 0;
    }
}

QPoint CSScrollView::PanningCursor() const
{
    // The global cursor in viewport coordinates; subclasses may answer differently through the
    // override.
    return viewport()->mapFromGlobal(QCursor::pos());
}

bool CSScrollView::StartPanning(QPoint at)
{
    // Refuses when panning already runs, or when pan_.Start finds that the document fits the
    // client both ways.
    if (panning_ || !pan_.Start(at, viewport()->size(), DocumentDeviceSize()))
        return false;
    // Without a snapshot, snapshot_ stays null, since StopPanning clears it, and the exclusive-or
    // mark is used instead.
    if (std::optional<QImage> snapshot = PanningSnapshot())
        snapshot_ = std::move(*snapshot);
    // Restores the normal single steps before the first tick changes them.
    updateScrollSizes();
    panning_ = true;
    timer_.start(cs::PanningState::TickMs, this);
    // With a snapshot, a mark window shows the snapshot's pixels under the mark; without one,
    // paintEvent draws the mark by exclusive or.
    if (!snapshot_.isNull()) {
        const QImage mark =
            cs::panning_art::Mark(cs::panning_art::MarkFor(pan_.horizontal.pans, pan_.vertical.pans, false));
        // MarkPart is the piece of the mark left once clipping at the client's edges is applied.
        auto* window = new CSPanningBmpWnd(this, mark, pan_.MarkPart());
        markWindow_ = window;
        // The window is top-level, so the clipped mark rectangle, in client coordinates, is mapped
        // to global ones.
        window->move(viewport()->mapToGlobal(pan_.MarkRect().topLeft()));
        window->show();
        // Keys go to the mark window, which turns them into StopPanningMessage.
        window->grabKeyboard();
        repaintMark();
    } else {
        xorShown_ = true;
        viewport()->update(pan_.MarkRect());
    }
    // The grab keeps mouse moves coming even outside the viewport; losing it ends panning in
    // viewportEvent.
    viewport()->grabMouse();
    cursorName_ = pan_.StartCursorName();
    viewport()->setCursor(cs::panning_art::Cursor(cursorName_));
    return true;
}

void CSScrollView::StopPanning()
{
    // Calling it when not panning does nothing, so each path that ends panning may call it freely.
    if (!panning_)
        return;
    panning_ = false;
    timer_.stop();
    // Puts back the single steps that ticks may have enlarged.
    updateScrollSizes();
    viewport()->releaseMouse();
    viewport()->unsetCursor();
    cursorName_ = nullptr;
    snapshot_ = QImage();
    if (CSPanningBmpWnd* window = markWindow_) {
        // It may be the window whose key stopped panning: it goes once that key is handled.
        window->releaseKeyboard();
        window->hide();
        // Deleted later rather than now, because the window may be inside its own key event.
        window->deleteLater();
        markWindow_ = nullptr;
    }
    if (xorShown_) {
        xorShown_ = false;
        // xorShown_ is already false, so this immediate repaint draws the area without the mark
        // and erases it.
        viewport()->repaint(pan_.MarkRect());
    }
}

void CSScrollView::PanningTick()
{
    if (!panning_)
        return;
    const cs::PanningState::Tick tick = pan_.Step(PanningCursor());
    if (!tick.scroll)
        return;
    // The tick's steps are set before scrolling, so scrollLine moves by them.
    updateScrollSizes(tick.stepX, tick.stepY);
    if (tick.lineY)
        scrollLine(Qt::Vertical, tick.lineY);
    if (tick.lineX)
        scrollLine(Qt::Horizontal, tick.lineX);
    // After scrolling, the mark window's picture must follow the content now under it.
    repaintMark();
}

void CSScrollView::repaintMark()
{
    if (markWindow_) {
        const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
        // The snapshot starts at the document origin, so its offset is scroll plus the mark's
        // client position: a scroll of (100, 40) with the mark at (50, 60) reads from (150, 100).
        markWindow_->Show(snapshot_, scroll + pan_.MarkRect().topLeft());
    }
}

void CSScrollView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    const HDC dc = uilib::CreatePainterDC(painter);
    // The origin shifted by the negative scroll lets OnDraw draw in document device pixels.
    uilib::SetViewportOrgEx(dc, -horizontalScrollBar()->value(), -verticalScrollBar()->value(), nullptr);
    {
        // The port is scoped so it ends before its context is deleted.
        CSPort port(dc, zoomNumerator, zoomDenominator);
        OnDraw(dc, port);
    }
    uilib::DeleteDC(dc);
    if (xorShown_) {
        // The exclusive-or mark: drawn over the content, gone with the next plain paint.
        const HDC target = uilib::CreatePainterDC(painter);
        const uilib::HBITMAP mark = uilib::CreateBitmapFromImage(
            cs::panning_art::Mark(cs::panning_art::MarkFor(pan_.horizontal.pans, pan_.vertical.pans, true)));
        const HDC source = uilib::CreateCompatibleDC(target);
        const uilib::HGDIOBJ previous = uilib::SelectObject(source, mark);
        // Offsetting by half the mark size centres it on the origin; SRCINVERT keeps pixels under
        // black and inverts those under white.
        const int half = cs::PanningState::MarkSize / 2;
        uilib::BitBlt(target, pan_.origin.x() - half, pan_.origin.y() - half, cs::PanningState::MarkSize,
                      cs::PanningState::MarkSize, source, 0, 0, uilib::SRCINVERT);
        uilib::SelectObject(source, previous);
        uilib::DeleteDC(source);
        uilib::DeleteObject(mark);
        uilib::DeleteDC(target);
    }
}

void CSScrollView::resizeEvent(QResizeEvent* event)
{
    const int before = ZoomPercent();
    recomputeFit();
    // The bars are sized after the base resize, against the viewport's new size.
    QAbstractScrollArea::resizeEvent(event);
    updateScrollSizes();
    tellZoom(before);
}

void CSScrollView::wheelEvent(QWheelEvent* event)
{
    // Translates Qt's modifiers and buttons to the MK_* flags HandleWheel compares, and passes
    // only the vertical wheel delta.
    uintptr_t keys = 0;
    if (event->modifiers() & Qt::ControlModifier)
        keys |= uilib::MK_CONTROL;
    if (event->modifiers() & Qt::ShiftModifier)
        keys |= uilib::MK_SHIFT;
    if (event->buttons() & Qt::LeftButton)
        keys |= uilib::MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        keys |= uilib::MK_RBUTTON;
    if (event->buttons() & Qt::MiddleButton)
        keys |= uilib::MK_MBUTTON;
    HandleWheel(event->angleDelta().y(), keys, event->position().toPoint());
    event->accept();
}

void CSScrollView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::MiddleButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // A middle press toggles: the first starts panning, the next stops it.
    if (panning_)
        StopPanning();
    else if (AllowsScrolling())
        StartPanning(event->position().toPoint());
}

void CSScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release stops panning only after the mouse has moved past the dead zone, so a still click
    // leaves panning on until the next press.
    if (event->button() == Qt::MiddleButton && panning_ && pan_.moved)
        StopPanning();
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void CSScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (!panning_)
        return QAbstractScrollArea::mouseMoveEvent(event);
    // The names are string literals from pan_, so a pointer comparison spots a change, and the
    // cursor is only set when it changes.
    const char* name = pan_.CursorName(event->position().toPoint());
    if (name != cursorName_) {
        cursorName_ = name;
        viewport()->setCursor(cs::panning_art::Cursor(name));
    }
}

void CSScrollView::scrollContentsBy(int dx, int dy)
{
    // Moving the pixels would move the inverted mark with them: paint everything afresh.
    if (xorShown_)
        viewport()->update();
    else
        viewport()->scroll(dx, dy);
}

void CSScrollView::timerEvent(QTimerEvent* event)
{
    // Only the panning timer is handled here; other timers go to the base class.
    if (event->timerId() == timer_.timerId())
        PanningTick();
    else
        QAbstractScrollArea::timerEvent(event);
}

bool CSScrollView::viewportEvent(QEvent* event)
{
    // A view that loses its mouse grab to another window stops panning.
    if (event->type() == QEvent::UngrabMouse && panning_)
        StopPanning();
    return QAbstractScrollArea::viewportEvent(event);
}

QImage CSScrollView::RenderDocument(qint64 maxPixels) const
{
    const QSize size = DocumentDeviceSize();
    // An empty size or one over the pixel limit gives a null image; the product is taken in qint64
    // because 50000 x 50000 already overflows int.
    if (size.isEmpty() || qint64(size.width()) * size.height() > maxPixels)
        return QImage();
    QImage content(size, QImage::Format_RGB32);
    content.fill(Qt::white);
    // Drawing onto a bitmap made from the white image gives the white background.
    const uilib::HBITMAP bitmap = uilib::CreateBitmapFromImage(content);
    const HDC dc = uilib::CreateCompatibleDC(0);
    const uilib::HGDIOBJ previous = uilib::SelectObject(dc, bitmap);
    {
        CSPort port(dc, zoomNumerator, zoomDenominator);
        // OnDraw is not const, hence the cast; no scroll offset is set, so drawing starts at the
        // document origin.
        const_cast<CSScrollView*>(this)->OnDraw(dc, port);
    }
    // The bitmap is taken out of the context before its pixels are read back.
    uilib::SelectObject(dc, previous);
    uilib::DeleteDC(dc);
    QImage drawn = uilib::BitmapImage(bitmap);
    uilib::DeleteObject(bitmap);
    return drawn;
}

CSPanningBmpWnd* CSScrollView::MarkWindow() const
{
    return markWindow_;
}
