#pragma once
// Doubles of a control for the event-loop watch: this file's code (and its .cpp's) counts as
// a control's. Each way a loop can be asked for is a function of the control's code that runs
// one over the control's window and ends it; the double runs it from a command the client
// calls, from a message of its window, from a timer of its own, through its runner, or inside
// a call out it opened.
#include "com/interfaces.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <span>

namespace planted
{

// Where this code lies from the top of the tree.
inline constexpr char kPath[] = "libs/cpp/uilib/testing/tests/planted_controls";

// A way of running a loop in the control's code. A scripted one runs a message box or form
// that a test's script answers in place of a loop.
struct Loop {
    const char* spelling;
    void (*run)(QWidget& window);
    bool scripted = false;
};
// Each way, in another spelling.
std::span<const Loop> Loops();
// A dialog of the control run with QDialog::exec.
void RunDialog(QWidget& window);

// The double: a window that is a control's, and the ways into its code.
class Control
{
  public:
    Control();
    ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QWidget& Window();

    // A command of the control the client calls.
    void Command(const Loop& loop);
    // The next press of the mouse on the window runs the loop.
    void OnPress(const Loop& loop);
    // A timer of the control runs the loop once back in the event loop.
    void Later(const Loop& loop);
    // A command that runs the loop through uilib::RunModal, over the window or over none.
    void ThroughRunner(const Loop& loop, bool overWindow);
    // A command that shows a message box through uilib::RunMessageBox.
    void MessageThroughRunner();
    // A command that runs the loop inside a call out of its own: of its window, of no control,
    // or one kept on the heap.
    void InsideCallOut(const Loop& loop);
    void InsideCallOutOfNoControl(const Loop& loop);
    void InsideCallOutKeptOnTheHeap(const Loop& loop);
    // A command that calls the client out (inside a call out): an event of the control.
    void RaiseEvent(const std::function<void()>& client);

  private:
    class Identity;
    class OwnWindow;
    std::unique_ptr<Identity> identity_;
    std::unique_ptr<OwnWindow> window_;
};

} // namespace planted
