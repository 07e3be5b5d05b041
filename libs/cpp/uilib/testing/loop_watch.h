#pragma once
// A check the test programs that host controls run all along: every event loop that starts
// while a control's own code is on the stack runs inside its runner (uilib::RunModal) or
// inside a call out of it (uilib::CallOut), where the client's code may run one. A loop a
// control starts by itself runs the client's code (its events, timers, its own windows) under
// a command that assumes nothing changed, with no guard to keep what it runs in.
//
// The check is made where every loop starts, however it was asked for (an event loop, pending
// events, a dialog, menu or message box, a helper of some other library): the thread's event
// dispatcher says when it is about to look for events, and the forms layer when a message box
// or modal form is about to run (also when a test's script answers it in place of a loop).
// Then the stack is read from there outwards, each frame's code known by its source file:
//
// - a guard (CallOut, RunModal's among them) reached before any frame of the client's code
//   (a test's source): the loop runs inside it, as allowed;
// - a frame of the client's code before any frame of a control's: the client's own loop;
// - a frame of a control's code and, further out, a frame of the client's code or the
//   stack's end with no guard between: a bypass. The running test fails with the place: the
//   control's function, its file and line, and what it called.
//
// A control's code is the Anagrid module's and the control framework's (uilib/control, the
// container apart); a test's double of a control may count as one (CountAsControlCode).
// Frames are known by the sanitizers' symbolizer: without it (a tree built without
// TESMOCAD_SANITIZE) the check stays off and Active() says so.
//
// Linking the library uilib_loop_watch installs the check in a test program for all its
// cases.
#include <string>
#include <vector>

namespace uilib::testing
{

// Whether the check runs in this program.
bool Active();

// The code of the source file whose path (from the top of the tree) is `path` counts as a
// control's: a test's control-like double.
void CountAsControlCode(const std::string& path);

// Looks at the stack now, as where a loop starts: a bypass found fails the running test, once
// for each place in a test. For seams that stand in for a loop.
void CheckLoopStart();

} // namespace uilib::testing
