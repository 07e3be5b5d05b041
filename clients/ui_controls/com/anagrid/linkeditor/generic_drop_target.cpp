/*
 * Passes drag-and-drop target calls on to a DropTargetInterface callback bound to one window, and
 * provides a drag source that drops when the left button is released and cancels on Escape. Make
 * builds the target and sets its window, callback, callback ownership and clock. Each target
 * method runs inside held, so the target stays alive while client code runs. DragEnter gives the
 * callback the window and the dragged data, and EndDrag clears them after DragLeave or Drop.
 * DragOver also scrolls the window one line per wait while the cursor stays in an edge zone, which
 * zoneTick_ times.
 */
#include "generic_drop_target.h"

#include "uilib/control/window_handle.h"
#include "uilib/message_window.h"
#include "uilib/window_messages.h"

#include "com/client_calls.h"

#include <chrono>
#include <utility>

namespace linkeditor
{

// The base callback refuses every drop, asks for auto-scroll and does nothing around a scroll
// step.
HRESULT DropTargetInterface::DragEnter(DWORD, LONG, LONG, DWORD* effect)
{
    *effect = DROPEFFECT_NONE;
    return S_OK;
}
HRESULT DropTargetInterface::DragOver(DWORD, LONG, LONG, DWORD* effect)
{
    *effect = DROPEFFECT_NONE;
    return S_OK;
}
HRESULT DropTargetInterface::DragLeave()
{
    return S_OK;
}
HRESULT DropTargetInterface::Drop(DWORD, LONG, LONG, DWORD* effect)
{
    *effect = DROPEFFECT_NONE;
    return S_OK;
}
bool DropTargetInterface::WantsAutoScroll()
{
    return true;
}
void DropTargetInterface::OnAutoScroll(bool) {}

namespace
{
DWORD SteadyMilliseconds()
{
    using namespace std::chrono;
    // A steady clock is used, so wall-clock changes do not disturb it. The DWORD truncation wraps,
    // but AutoScroll's unsigned subtraction still gives the elapsed milliseconds across a wrap.
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

// The dragged data is a client's object, and the window's code may hand it to more: their
// code may drop this target's last reference, and the member goes on with the target held.
template <class Member> HRESULT GenericDropTarget::held(Member&& member)
{
    return com::CallingClients(static_cast<IDropTarget*>(this), std::forward<Member>(member));
}

GenericDropTarget::~GenericDropTarget()
{
    if (ownsCallback_)
        delete callback_;
}

HRESULT GenericDropTarget::Make(HWND window, DropTargetInterface* callback, bool ownsCallback,
                                IDropTarget** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    com::Object<GenericDropTarget>* made = nullptr;
    // On failure an owned callback is deleted here, so ownership passes to this call even when no
    // target is made.
    if (const HRESULT hr = com::Object<GenericDropTarget>::Make(&made); FAILED(hr)) {
        if (ownsCallback)
            delete callback;
        return hr;
    }
    made->window_ = window;
    made->callback_ = callback;
    made->ownsCallback_ = ownsCallback;
    made->clock_ = SteadyMilliseconds;
    return made->QueryInterface(IDropTarget::iid, reinterpret_cast<void**>(result));
}

HRESULT GenericDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    return held([&]() -> HRESULT {
        if (!effect)
            return E_INVALIDARG;
        if (!callback_) {
            *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        // The window and data stay on the callback for the whole drag, until EndDrag clears them.
        callback_->window_ = window_;
        callback_->data_ = data;
        return callback_->DragEnter(keyState, point.x, point.y, effect);
    });
}

HRESULT GenericDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect)
{
    return held([&]() -> HRESULT {
        if (!effect)
            return E_INVALIDARG;
        // Scrolling runs even when there is no callback; a callback can refuse it through
        // WantsAutoScroll.
        if (autoScroll_ && (!callback_ || callback_->WantsAutoScroll()))
            AutoScroll(point);
        if (!callback_) {
            *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        return callback_->DragOver(keyState, point.x, point.y, effect);
    });
}

HRESULT GenericDropTarget::DragLeave()
{
    return held([&]() -> HRESULT {
        // The callback's result is what gets returned, but EndDrag and the timer reset run
        // regardless of it.
        const HRESULT hr = callback_ ? callback_->DragLeave() : S_OK;
        EndDrag();
        zoneTick_ = 0;
        return hr;
    });
}

HRESULT GenericDropTarget::Drop(IDataObject*, DWORD keyState, POINTL point, DWORD* effect)
{
    return held([&]() -> HRESULT {
        // When there is no callback the result is S_OK, returned before effect is checked, so
        // effect keeps whatever value the caller gave it.
        if (!callback_)
            return S_OK;
        if (!effect)
            return E_INVALIDARG;
        const HRESULT hr = callback_->Drop(keyState, point.x, point.y, effect);
        EndDrag();
        // Resetting zoneTick_ makes the next drag begin its edge wait afresh.
        zoneTick_ = 0;
        return hr;
    });
}

void GenericDropTarget::EndDrag()
{
    if (!callback_)
        return;
    callback_->window_ = 0;
    callback_->data_.Release();
}

void GenericDropTarget::AutoScroll(POINTL point)
{
    QWidget* widget = uilib::WindowOfHandle(window_);
    if (!widget)
        return;
    // The point becomes widget coordinates, and for a MessageWidget it is made relative to the
    // client area, which then sets the zones.
    QPoint at = widget->mapFromGlobal(QPoint(point.x, point.y));
    uilib::RECT client{0, 0, widget->width(), widget->height()};
    if (auto* messages = dynamic_cast<uilib::MessageWidget*>(widget)) {
        at -= messages->ClientOrigin();
        client = messages->ClientRect();
    }
    int horizontal = -1, vertical = -1;
    // The zones include both of their bounds. If a client area is narrow enough for both zones to
    // match, the left or top zone wins.
    if (at.x() >= client.left && at.x() <= client.left + kAutoScrollZone)
        horizontal = uilib::SB_LINELEFT;
    else if (at.x() >= client.right - kAutoScrollZone && at.x() <= client.right)
        horizontal = uilib::SB_LINERIGHT;
    if (at.y() >= client.top && at.y() <= client.top + kAutoScrollZone)
        vertical = uilib::SB_LINEUP;
    else if (at.y() >= client.bottom - kAutoScrollZone && at.y() <= client.bottom)
        vertical = uilib::SB_LINEDOWN;
    if (horizontal < 0 && vertical < 0) {
        zoneTick_ = 0;
        return;
    }
    const DWORD now = clock_();
    // The first DragOver inside a zone only starts the timer. If it starts at tick 1000, the first
    // step comes at the first DragOver after 1000 + kAutoScrollWait.
    if (zoneTick_ == 0) {
        // A clock at 0 would read as "outside"; one millisecond later is as good.
        zoneTick_ = now ? now : 1;
        return;
    }
    if (now - zoneTick_ <= kAutoScrollWait)
        return;
    // The wait restarts after each step instead of sleeping on the window's thread, so a
    // cursor at rest scrolls one line per interval however often DragOver comes.
    zoneTick_ = now ? now : 1;
    // OnAutoScroll(true) and OnAutoScroll(false) bracket the scroll messages and the repaint.
    if (callback_)
        callback_->OnAutoScroll(true);
    if (horizontal >= 0)
        uilib::SendWindowMessage(widget, uilib::WM_HSCROLL, uilib::MAKEWPARAM(horizontal, 0), 0);
    if (vertical >= 0)
        uilib::SendWindowMessage(widget, uilib::WM_VSCROLL, uilib::MAKEWPARAM(vertical, 0), 0);
    // The repaint happens at once, so the scrolled view shows while the drag is still going.
    widget->repaint();
    if (callback_)
        callback_->OnAutoScroll(false);
}

HRESULT GenericDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    // Escape is checked before the buttons, so it cancels the drag even as the button is released.
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    if (!(keyState & uilib::MK_LBUTTON))
        return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT GenericDropSource::GiveFeedback(DWORD)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

} // namespace linkeditor
