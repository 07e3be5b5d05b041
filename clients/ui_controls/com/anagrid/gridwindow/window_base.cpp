/*
 * Messages enter through HandleMessage: a left or right press takes the keyboard focus before
 * WindowProc runs. WindowProc draws WM_PAINT's area, or the whole client area when lParam is null.
 * It hands WM_COMMAND to the command target and returns 0 for each message.
 */
#include "window_base.h"

namespace gridengine
{

using namespace uilib;

intptr_t CWindowBase::HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
        setFocus(Qt::MouseFocusReason);
    return WindowProc(message, wParam, lParam);
}

intptr_t CWindowBase::WindowProc(UINT message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_PAINT: {
        const RECT* area = reinterpret_cast<const RECT*>(lParam);
        OnPaintMessage(HDC(wParam), area ? *area : ClientRect());
        return 0;
    }
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

void CWindowBase::OnPaintMessage(HDC dc, const RECT& area)
{
    OnDraw(dc, area);
}

void CWindowBase::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    if (commandTarget_)
        commandTarget_->OnReflectedCommand(wParam, lParam);
}

void CWindowBase::OnReflectedCommand(uintptr_t wParam, intptr_t lParam)
{
    if (previousTarget_)
        previousTarget_->OnReflectedCommand(wParam, lParam);
    // Earlier targets are asked first. This window then reacts only when the low word matches its
    // control id and lParam is its own address.
    if (LOWORD(wParam) == controlId_ && lParam == reinterpret_cast<intptr_t>(this))
        OnNotifyCode(HIWORD(wParam));
}

} // namespace gridengine
