#pragma once
// The message-shaped side of a Qt window: helpers written against window messages call
// SendWindowMessage, and a widget that answers them derives from MessageWindow, or from
// MessageWidget to have Qt's events arrive as messages (window_messages.h has their numbers).
#include "com/types.h"
#include "uilib/gdi/device.h"
#include "uilib/window_messages.h"

#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QCursor;

namespace uilib
{

inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_UPDATECOMMANDSTATUS = 0x600; // WM_USER + 0x200

class MessageWindow
{
  public:
    virtual ~MessageWindow() = default;
    virtual intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) = 0;
};

// 0 when the widget does not answer messages.
intptr_t SendWindowMessage(QWidget* window, UINT message, uintptr_t wParam, intptr_t lParam);
// Delivers the message later, from the event loop of the window's thread; dropped when the
// window is gone by then. False when the widget does not answer messages.
bool PostWindowMessage(QWidget* window, UINT message, uintptr_t wParam, intptr_t lParam);
// A message still waiting in a window's queue, as TakePostedMessage hands it back.
struct WaitingMessage {
    UINT message;
    uintptr_t wParam;
    intptr_t lParam;
};
// Takes the oldest `message` still waiting for `window` out of the queue, so that it is
// never delivered; none when no such message waits. Lets a window merge a burst of
// requests into one before the event loop hands any of them over.
std::optional<WaitingMessage> TakePostedMessage(QWidget* window, UINT message);
// For a widget that answers messages without being a MessageWidget: its event() hands
// each event here first, and a posted message goes to `target`; false for other events.
bool DeliverPostedMessage(QEvent* event, MessageWindow& target);

// A widget whose events arrive as messages:
// - painting: WM_ERASEBKGND then WM_PAINT, each with a device context over the event's
//   painter as wParam (valid during the call only) whose origin is the client's top-left,
//   WM_PAINT with a const RECT* of the client area to paint as lParam,
//   then WM_NCPAINT with a context over the whole widget when a non-client frame exists
//   (after the client, so that a frame may draw over the client's edges too), then the
//   overlay bars;
// - WM_NCCALCSIZE (lParam a RECT* of the whole widget, shrunk by the answer to the client
//   rectangle) when the size changes or RecalcFrame is called; WM_SIZE with the client's
//   width and height in the low and high words of lParam;
// - mouse messages in client coordinates (MAKELPARAM(x, y)) with the MK_* flags in wParam,
//   double clicks as the *DBLCLK messages; every move is preceded by WM_SETCURSOR (wParam
//   the widget, lParam HTCLIENT | WM_MOUSEMOVE << 16) unless the mouse is captured: an
//   answer of 0 shows the arrow;
// - WM_KEYDOWN and WM_KEYUP with virtual keys, WM_CHAR per character typed; Tab goes to
//   the window only when WM_GETDLGCODE asks for it (DLGC_WANTTAB or DLGC_WANTALLKEYS);
// - WM_SETFOCUS, WM_KILLFOCUS, WM_CONTEXTMENU (wParam the widget, lParam the screen point
//   or -1 from the keyboard), WM_TIMER for the timers set here, WM_CANCELMODE when the
//   mouse capture is lost to another window or the window is deactivated.
class MessageWidget : public QWidget, public MessageWindow
{
  public:
    explicit MessageWidget(QWidget* parent = nullptr);
    ~MessageWidget() override;

    // The client area: (0, 0) to its size, and where it lies in the widget.
    RECT ClientRect() const;
    QPoint ClientOrigin() const { return clientArea_.topLeft(); }
    // Asks WM_NCCALCSIZE again (the frame changed) and repaints.
    void RecalcFrame();
    // Places a child widget at a rectangle given in client coordinates.
    void PlaceChild(QWidget* child, const RECT& clientRect);
    // A visible child widget at a client point, or none.
    QWidget* ChildAtClient(POINT point) const;

    // Timers by id; setting an existing id restarts it. They end with the widget.
    void SetTimer(uintptr_t id, int milliseconds);
    bool KillTimer(uintptr_t id);
    bool HasTimer(uintptr_t id) const { return timers_.count(id) != 0; }

    // Mouse capture: every mouse message comes here, wherever the mouse is, until released.
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const { return captured_ == this; }
    static MessageWidget* CaptureWindow() { return captured_; }

    // While answering WM_SETCURSOR: the cursor shown (none: the arrow). The cursor must
    // live as long as it is shown.
    void ShowCursorShape(const QCursor* cursor);
    const QCursor* CursorShape() const { return cursor_; }
    // The mouse point of the last mouse message or WM_SETCURSOR, in client coordinates.
    POINT MousePoint() const { return mousePoint_; }

    // Overlay: 50 % grey bars inverted over the painted window, in client coordinates.
    // Inverting a bar that is shown removes it, so drawing twice restores the window.
    void InvertOverlayBar(const RECT& rect);
    void ClearOverlay();
    const std::vector<RECT>& OverlayBars() const { return overlay_; }

  protected:
    // A window handed mouse messages directly (not through Qt's events) notes their point.
    void NoteMousePoint(POINT point) { mousePoint_ = point; }
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    void SendMouse(QMouseEvent* event, UINT left, UINT right, UINT middle);
    void AskCursor(QPoint widgetPoint);
    void CancelCapture();

    QRect clientArea_;
    std::map<uintptr_t, int> timers_; // id -> Qt's timer id
    const QCursor* cursor_ = nullptr;
    POINT mousePoint_{0, 0};
    std::vector<RECT> overlay_;
    static MessageWidget* captured_;
};

} // namespace uilib
