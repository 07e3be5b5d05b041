#pragma once
// A control's window that calls out of the control (to its model, to a sink) marks itself
// for the call's life. The client's answer may release the control; the window then ends
// once back in the event loop, so the command under way never touches a deleted window.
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

  private:
    const QWidget* window_;
};

} // namespace uilib
