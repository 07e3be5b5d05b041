/*
 * Bridges Qt widgets to a message-handler interface. A posted message travels as a custom QEvent
 * that also registers itself in a process-wide ordered set under a mutex. It is delivered only if
 * its entry is still there, so TakePostedMessage or the event's deletion can cancel a message Qt
 * still holds. MessageWidget turns Qt events into HandleMessage calls in client coordinates, where
 * the client rectangle is whatever the subclass answers to WM_NCCALCSIZE. Mouse capture is one
 * static pointer shared by every MessageWidget, and overlay bars are XOR-drawn after the window's
 * own painting.
 */
#include "uilib/message_window.h"

#include "uilib/key_state.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QResizeEvent>
#include <QTimerEvent>

#include <algorithm>
#include <mutex>
#include <set>

namespace uilib
{

namespace
{

class PostedMessage;

// Every message still in an event queue, in posting order, so that one can be taken back
// out; Qt owns the events and deletes them after delivery or with their receiver.
struct WaitingQueue {
    std::mutex mutex;
    std::uint64_t nextOrder = 0;
    // Pairs sort by order first, so begin() is the oldest waiting message.
    std::set<std::pair<std::uint64_t, PostedMessage*>> messages;
};
WaitingQueue& Waiting()
{
    static WaitingQueue queue;
    return queue;
}

// A message waiting in the event queue of the window's thread.
class PostedMessage : public QEvent
{
  public:
    static QEvent::Type Kind()
    {
        // Registered once, so every PostedMessage shares one type that DeliverPostedMessage can
        // test.
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    PostedMessage(QWidget* window, UINT message, uintptr_t wParam, intptr_t lParam)
        : QEvent(Kind()), window(window), message(message), wParam(wParam), lParam(lParam)
    {
        // Registered in the constructor, before postEvent runs, so the message can be taken back
        // as soon as it is posted.
        auto& queue = Waiting();
        std::lock_guard lock(queue.mutex);
        order = queue.nextOrder++;
        queue.messages.emplace(order, this);
    }
    // Whether Qt deletes the event after delivery or with its receiver, the destructor removes any
    // leftover entry, so a deleted event is no longer found in the set.
    ~PostedMessage() override { Withdraw(); }
    // After this the event is still in Qt's queue but delivers nothing; false when it had
    // been taken back already.
    bool Withdraw()
    {
        auto& queue = Waiting();
        std::lock_guard lock(queue.mutex);
        // Erase reports 1 only while the entry was still waiting.
        return queue.messages.erase({order, this}) != 0;
    }
    QWidget* window;
    UINT message;
    uintptr_t wParam;
    intptr_t lParam;
    // Assigned under the queue's lock, so orders are unique and increase in posting order.
    std::uint64_t order = 0;
};

// Alt has no MK_ flag and is dropped; the left button with Ctrl gives MK_LBUTTON | MK_CONTROL.
uintptr_t KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    uintptr_t flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The modifiers with the modifier key of the event itself pressed or released.
Qt::KeyboardModifiers ModifiersOf(const QKeyEvent* event, bool down)
{
    // Sets the event's own modifier bit to match `down`, so the state noted after pressing Shift
    // includes Shift and after releasing it excludes it, whatever the event's modifiers report.
    Qt::KeyboardModifiers modifiers = event->modifiers();
    Qt::KeyboardModifier own = Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Shift:
        own = Qt::ShiftModifier;
        break;
    case Qt::Key_Control:
        own = Qt::ControlModifier;
        break;
    case Qt::Key_Alt:
        own = Qt::AltModifier;
        break;
    default:
        return modifiers;
    }
    return down ? modifiers | own : modifiers & ~Qt::KeyboardModifiers(own);
}

} // namespace

// A single capture holder for all MessageWidgets.
MessageWidget* MessageWidget::captured_ = nullptr;

intptr_t SendWindowMessage(QWidget* window, UINT message, uintptr_t wParam, intptr_t lParam)
{
    auto* target = dynamic_cast<MessageWindow*>(window);
    // A widget that is not a MessageWindow yields 0, the same as a handler answering 0.
    return target ? target->HandleMessage(message, wParam, lParam) : 0;
}

bool PostWindowMessage(QWidget* window, UINT message, uintptr_t wParam, intptr_t lParam)
{
    if (!dynamic_cast<MessageWindow*>(window))
        return false;
    // Qt takes ownership of the event and deletes it.
    QCoreApplication::postEvent(window, new PostedMessage(window, message, wParam, lParam));
    return true;
}

std::optional<WaitingMessage> TakePostedMessage(QWidget* window, UINT message)
{
    auto& queue = Waiting();
    std::unique_lock lock(queue.mutex);
    // Scans from the oldest. Erasing the entry makes the later delivery a no-op, while the event
    // object stays in Qt's queue until Qt deletes it. The fields are copied while the lock is
    // still held.
    for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
        PostedMessage* posted = it->second;
        if (posted->window != window || posted->message != message)
            continue;
        queue.messages.erase(it);
        return WaitingMessage{posted->message, posted->wParam, posted->lParam};
    }
    return std::nullopt;
}

bool DeliverPostedMessage(QEvent* event, MessageWindow& target)
{
    if (event->type() != PostedMessage::Kind())
        return false;
    auto* posted = static_cast<PostedMessage*>(event);
    // Already taken back: the event is consumed without calling the handler.
    if (!posted->Withdraw())
        return true;
    // The entry is withdrawn before the handler runs, so a TakePostedMessage inside the handler
    // cannot return this same message.
    target.HandleMessage(posted->message, posted->wParam, posted->lParam);
    return true;
}

MessageWidget::MessageWidget(QWidget* parent) : QWidget(parent)
{
    // Tracking sends moves with no button held, so WM_SETCURSOR and WM_MOUSEMOVE arrive on every
    // move. Opaque painting leaves the background to WM_ERASEBKGND.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

MessageWidget::~MessageWidget()
{
    // Clears captured_ so it never points at a destroyed widget.
    ReleaseCapture();
}

RECT MessageWidget::ClientRect() const
{
    return RECT{0, 0, clientArea_.width(), clientArea_.height()};
}

void MessageWidget::RecalcFrame()
{
    RECT area{0, 0, width(), height()};
    HandleMessage(WM_NCCALCSIZE, 0, reinterpret_cast<intptr_t>(&area));
    // RECT's right and bottom are exclusive and QRect's corners inclusive: an area of {4, 4, 96,
    // 46} becomes a 92 by 42 client at (4, 4).
    const QRect client(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1));
    const bool resized = client.size() != clientArea_.size();
    // An answer that shrinks the rectangle to nothing gives an invalid QRect; an empty client at
    // its top-left is kept instead.
    clientArea_ = client.isValid() ? client : QRect(area.left, area.top, 0, 0);
    // WM_SIZE is sent only when the client's size changed, not when a new frame just moved it.
    if (resized)
        HandleMessage(WM_SIZE, 0, MAKELPARAM(clientArea_.width(), clientArea_.height()));
    update();
}

void MessageWidget::PlaceChild(QWidget* child, const RECT& r)
{
    // Offsets by the client origin and clamps a negative width or height to 0.
    child->setGeometry(QRect(r.left + clientArea_.left(), r.top + clientArea_.top(),
                             std::max(0, int(r.right - r.left)), std::max(0, int(r.bottom - r.top))));
}

QWidget* MessageWidget::ChildAtClient(POINT point) const
{
    return childAt(QPoint(point.x, point.y) + clientArea_.topLeft());
}

void MessageWidget::SetTimer(uintptr_t id, int milliseconds)
{
    // The old Qt timer is stopped first, or it would keep firing unmapped after the id points to
    // the new one.
    KillTimer(id);
    timers_[id] = startTimer(std::max(milliseconds, 0));
}

bool MessageWidget::KillTimer(uintptr_t id)
{
    const auto found = timers_.find(id);
    if (found == timers_.end())
        return false;
    killTimer(found->second);
    timers_.erase(found);
    return true;
}

void MessageWidget::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, qtId] : timers_)
        if (qtId == event->timerId()) {
            const uintptr_t own = id; // the handler may kill the timer
            // The loop returns right after the handler, because killing the timer erases from the
            // map being iterated.
            HandleMessage(WM_TIMER, own, 0);
            return;
        }
    QWidget::timerEvent(event);
}

void MessageWidget::SetCapture()
{
    if (captured_ == this)
        return;
    if (MessageWidget* previous = captured_) {
        // Cleared before the old holder's WM_CANCELMODE, so its handler sees that it no longer has
        // the capture.
        captured_ = nullptr;
        if (QWidget::mouseGrabber() == previous)
            previous->releaseMouse();
        previous->HandleMessage(WM_CANCELMODE, 0, 0);
    }
    captured_ = this;
    // Without a grab (platforms that have none) the widget still gets the mouse while a
    // button pressed on it is held.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        grabMouse();
}

void MessageWidget::ReleaseCapture()
{
    if (captured_ != this)
        return;
    captured_ = nullptr;
    // The grab is released only if this widget still holds it.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void MessageWidget::CancelCapture()
{
    if (captured_ != this)
        return;
    ReleaseCapture();
    // Only a capture lost this way tells the handler; ReleaseCapture sends nothing.
    HandleMessage(WM_CANCELMODE, 0, 0);
}

void MessageWidget::ShowCursorShape(const QCursor* cursor)
{
    // Compares pointers, so a different QCursor object with the same shape is still applied again.
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
}

void MessageWidget::AskCursor(QPoint widgetPoint)
{
    // While any widget holds the capture, no WM_SETCURSOR is sent and the shown cursor stays.
    if (captured_)
        return;
    const bool inClient = clientArea_.contains(widgetPoint);
    const QPoint at = widgetPoint - clientArea_.topLeft();
    mousePoint_ = POINT{at.x(), at.y()};
    // Outside the client area no WM_SETCURSOR is sent and the arrow is shown.
    const bool answered = inClient && HandleMessage(WM_SETCURSOR, reinterpret_cast<uintptr_t>(this),
                                                    MAKELPARAM(HTCLIENT, int(WM_MOUSEMOVE))) != 0;
    if (!answered)
        ShowCursorShape(nullptr);
}

void MessageWidget::InvertOverlayBar(const RECT& rect)
{
    const auto same = [&](const RECT& r) {
        return r.left == rect.left && r.top == rect.top && r.right == rect.right && r.bottom == rect.bottom;
    };
    // Needs an exact match: two overlapping but different bars both stay.
    const auto found = std::find_if(overlay_.begin(), overlay_.end(), same);
    if (found != overlay_.end())
        overlay_.erase(found);
    else
        overlay_.push_back(rect);
    update(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)
               .translated(clientArea_.topLeft()));
}

void MessageWidget::ClearOverlay()
{
    // Iterates over a copy because each call erases its own bar from overlay_.
    for (const RECT& r : std::vector<RECT>(overlay_))
        InvertOverlayBar(r);
}

bool MessageWidget::event(QEvent* event)
{
    if (DeliverPostedMessage(event, *this))
        return true;
    if (event->type() == QEvent::WindowDeactivate)
        CancelCapture();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab is handed to keyPressEvent directly here because QWidget::event would otherwise use
        // it to move the focus.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (HandleMessage(WM_GETDLGCODE, 0, 0) & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void MessageWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The translation applies only to the client context; the frame and overlay below are drawn in
    // widget coordinates.
    painter.save();
    painter.translate(clientArea_.topLeft());
    const HDC client = CreatePainterDC(painter);
    // The exposed region in client coordinates, clipped to the client area.
    const QRect asked =
        event->rect().translated(-clientArea_.topLeft()).intersected(QRect(QPoint(0, 0), clientArea_.size()));
    const RECT area{asked.left(), asked.top(), asked.left() + asked.width(), asked.top() + asked.height()};
    // Both messages get the same context, so the erase and the paint share its state.
    HandleMessage(WM_ERASEBKGND, client, 0);
    HandleMessage(WM_PAINT, client, reinterpret_cast<intptr_t>(&area));
    DeleteDC(client);
    painter.restore();
    // The frame is painted only when the handler kept some non-client area.
    if (clientArea_ != rect()) {
        const HDC whole = CreatePainterDC(painter);
        HandleMessage(WM_NCPAINT, whole, 0);
        DeleteDC(whole);
    }
    if (!overlay_.empty()) {
        // Every other pixel inverted: drawn twice, the window is as it was. Points with a
        // solid pen: the raster engine applies the XOR to them exactly.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 0));
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPolygon points;
        for (const RECT& r : overlay_) {
            const QRect bar = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)
                                  .translated(clientArea_.topLeft())
                                  .intersected(rect());
            for (int y = bar.top(); y <= bar.bottom(); ++y)
                for (int x = bar.left() + ((bar.left() + y + 1) & 1); x <= bar.right(); x += 2)
                    points << QPoint(x, y);
        }
        painter.drawPoints(points);
    }
}

void MessageWidget::resizeEvent(QResizeEvent*)
{
    RecalcFrame();
}

void MessageWidget::SendMouse(QMouseEvent* event, UINT left, UINT right, UINT middle)
{
    // Noted before the button check, so even a button that sends no message updates the state.
    NoteInputModifiers(event->modifiers());
    NoteMouseButtons(event->buttons());
    UINT message = 0;
    switch (event->button()) {
    case Qt::LeftButton:
        message = left;
        break;
    case Qt::RightButton:
        message = right;
        break;
    case Qt::MiddleButton:
        message = middle;
        break;
    default:
        return;
    }
    const QPoint at = event->position().toPoint() - clientArea_.topLeft();
    mousePoint_ = POINT{at.x(), at.y()};
    // buttons() already includes a pressed button and excludes a released one, so a button-down
    // message carries its own MK_ flag.
    HandleMessage(message, KeyFlags(event->buttons(), event->modifiers()), MAKELPARAM(at.x(), at.y()));
}

void MessageWidget::mousePressEvent(QMouseEvent* event)
{
    SendMouse(event, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
}

void MessageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    SendMouse(event, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
}

void MessageWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    SendMouse(event, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
}

void MessageWidget::mouseMoveEvent(QMouseEvent* event)
{
    NoteInputModifiers(event->modifiers());
    NoteMouseButtons(event->buttons());
    const QPoint point = event->position().toPoint();
    // The WM_SETCURSOR handler may delete the widget, so the move is dropped if it is gone.
    QPointer<MessageWidget> alive(this);
    AskCursor(point);
    if (!alive)
        return;
    const QPoint at = point - clientArea_.topLeft();
    mousePoint_ = POINT{at.x(), at.y()};
    HandleMessage(WM_MOUSEMOVE, KeyFlags(event->buttons(), event->modifiers()), MAKELPARAM(at.x(), at.y()));
}

void MessageWidget::enterEvent(QEnterEvent* event)
{
    AskCursor(event->position().toPoint());
}

void MessageWidget::keyPressEvent(QKeyEvent* event)
{
    NoteInputModifiers(ModifiersOf(event, true));
    QPointer<MessageWidget> alive(this);
    if (const int key = VirtualKeyFromQt(event->key()))
        HandleMessage(WM_KEYDOWN, uintptr_t(key), intptr_t(1 | (event->isAutoRepeat() ? 1 << 30 : 0)));
    for (const QChar c : event->text()) {
        // A handler may destroy the widget between characters.
        if (!alive)
            return;
        // The text is sent one UTF-16 unit at a time, so a character outside the basic plane
        // arrives as two WM_CHAR messages.
        HandleMessage(WM_CHAR, c.unicode(), 1);
    }
}

void MessageWidget::keyReleaseEvent(QKeyEvent* event)
{
    NoteInputModifiers(ModifiersOf(event, false));
    if (const int key = VirtualKeyFromQt(event->key()))
        HandleMessage(WM_KEYUP, uintptr_t(key), intptr_t(1 | (1 << 30) | (1u << 31)));
}

void MessageWidget::focusInEvent(QFocusEvent*)
{
    HandleMessage(WM_SETFOCUS, 0, 0);
}

void MessageWidget::focusOutEvent(QFocusEvent*)
{
    HandleMessage(WM_KILLFOCUS, 0, 0);
}

void MessageWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const intptr_t at = event->reason() == QContextMenuEvent::Keyboard
                            ? intptr_t(-1)
                            : MAKELPARAM(event->globalPos().x(), event->globalPos().y());
    // An answer of 0 leaves the event ignored, so Qt passes it on to the parent.
    if (!HandleMessage(WM_CONTEXTMENU, reinterpret_cast<uintptr_t>(this), at))
        event->ignore();
}

} // namespace uilib
