#pragma once
// Every dialog, menu and message box a control runs modally goes through RunModal. While it
// is up the modal loop runs the client's code, which may destroy the window the dialog was
// opened over (taking the dialog with it, as Qt deletes children with their parent) or let
// the control go:
//
// - the dialog or menu lives on the heap and is watched, so nothing deletes it twice;
// - it runs inside a call out of the control whose window `owner` is (or is inside), so a
//   window of the control ended meanwhile is deleted once back in the event loop, not under
//   the command; the tests' loop watch (uilib/testing/loop_watch.h) sees the loop run inside
//   the runner;
// - the answer is empty when the dialog went meanwhile or the control's window ended: the
//   command stops there instead of going on over what the client left.
#include "uilib/control/call_out.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class _com_error;

namespace uilib
{

// The control's window `owner` is, or the nearest window around it a control owns; else
// `owner` itself (a client's form: a call out on it only watches it).
const QWidget* ControlWindowOf(const QWidget* owner);

// Runs `run()`, a modal loop with no window of its own to watch (a message box), inside a
// call out of the control, and gives what it gave, or nothing when the control's window
// ended meanwhile.
template <class Run>
auto RunModal(const QWidget* owner, Run&& run) -> std::optional<std::invoke_result_t<Run&>>
{
    const QWidget* over = ControlWindowOf(owner);
    // Over no window at all it still marks the stack: the loop runs inside the runner.
    const CallOut call = over ? CallOut(*over) : CallOut(nullptr, nullptr);
    auto answer = run();
    if (call.WindowEnded())
        return std::nullopt;
    return answer;
}

// Runs `window` by `run(window)` and gives what that gave, or nothing when the window was
// deleted meanwhile (with the window it was opened over) or the control's window ended. The
// window stays its keeper's; only read it after an answer.
template <class Window, class Run>
auto RunModal(const QWidget* owner, Window& window, Run&& run)
    -> std::optional<std::invoke_result_t<Run&, Window&>>
{
    const QPointer<Window> alive(&window);
    auto answer = RunModal(owner, [&] { return run(window); });
    if (!alive)
        return std::nullopt;
    return answer;
}

// The same for a window made for this one run: RunModal takes it, and deletes it before the
// answer is given unless it went meanwhile.
template <class Window, class Run>
auto RunModal(const QWidget* owner, std::unique_ptr<Window> made, Run&& run)
    -> std::optional<std::invoke_result_t<Run&, Window&>>
{
    const QPointer<Window> window(made.release());
    auto answer = RunModal(owner, *window, run);
    delete window.data();
    return answer;
}

// A message box (forms::MsgBox, which tests script) run by RunModal: the answer
// (forms::msg::Ok, ...), or nothing when the control's window ended while it was up.
std::optional<int> RunMessageBox(const QWidget* owner, const QString& prompt, int style,
                                 const QString& title);

// A failure shown as the error layer shows it (ShowErrorMessageBox), run by RunModal: whether
// the command may go on, false when the control's window ended while the box was up.
bool RunErrorMessageBox(const QWidget* owner, const char16_t* caption, const _com_error& error);

} // namespace uilib
