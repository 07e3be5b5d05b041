#pragma once
// A control's window that calls out of the control (to its model, to a sink) marks itself
// for the call's life. The client's answer may release the control: the control then lives
// until the call is over, and its window ends once back in the event loop, so the command
// under way never touches a deleted window or control.
#include "com/ptr.h"

class QWidget;

namespace uilib
{

class WindowCallOut
{
  public:
    explicit WindowCallOut(const QWidget& window);
    ~WindowCallOut();
    WindowCallOut(const WindowCallOut&) = delete;
    WindowCallOut& operator=(const WindowCallOut&) = delete;

    // Whether a call out of the window is running now.
    static bool Running(const QWidget& window);
    // The control whose window it is, kept alive by each call out; null once the window is
    // no longer the control's.
    static void SetControl(const QWidget& window, IUnknown* control);

  private:
    const QWidget* window_;
    CComPtr<IUnknown> control_;
};

} // namespace uilib
