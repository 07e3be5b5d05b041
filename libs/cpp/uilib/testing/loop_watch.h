#pragma once
// A check the test programs that host controls run all along: every event loop that starts
// while a control's own code is on the stack runs inside its runner (uilib::RunModal) or
// inside a call out of it (uilib::CallOut), where the client's code may run one. A loop a
// control starts by itself runs the client's code (its events, timers, its own windows) under
// a command that assumes nothing changed, with no guard to keep what it runs in.
//
// The check is made where every loop starts, however it was asked for (an event loop, pending
// events, a dialog, menu or message box, a helper of some other library): the thread's event
// dispatcher says when it is about to look for events, the forms layer when a message box or
// modal form is about to run (also when a test's script answers it in place of a loop), and the
// program's calls of QCoreApplication::sendPostedEvents, which run posted work with no dispatcher.
// Then the stack is read from there outwards, each frame's code known by its source file:
//
// - a frame of the client's code (a test's source) before any frame of a control's: the
//   client's own loop, which a guard further out keeps the control through;
// - the frame of RunModal that holds the innermost guard, reached before any frame of the
//   client's code: the runner's loop, as allowed;
// - any other frame of a control's code that holds the innermost guard, reached so: the control
//   ran the loop under a guard of its own, with no client's code between: a bypass;
// - a frame of a control's code and, further out, a frame of the client's code or the
//   stack's end with no guard between: a bypass.
// A bypass fails the running test with the place: the control's function, its file and line,
// and what it called. So does a loop that starts while the innermost guard is kept off the
// stack (on the heap, in an object): a guard guards the command whose stack it lives on.
//
// A control's code is the control modules' (Anagrid's, Vaultpick's, the drawing add-ons'; their
// module shells and server objects that are no controls apart) and the control framework's
// (uilib/control, the container apart); a test's double of a control may count as one (CountAsControlCode).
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

// Looks at the stack now, from inside a member of a client's object (a test's model, source,
// sink or site) that a control called: the innermost frame of a control's code that led here
// must lie inside one of its call outs (uilib::CallOut, and whatever holds one), whatever
// spelling reached the client (an alias, a copy of the pointer, a list walked, a lambda run
// later, a helper of another library). Else the running test fails with the control's place,
// once for each place in a test. The test clients call it first thing in each member.
void CheckClientCalled();

} // namespace uilib::testing
