// How a command of Anagrid's editors says that its client stopped it. Every call out of an
// editor (to its model, its renderer, its container, the sinks of its events, a box it
// shows) runs the client's code, which may put another model or none, or end the editor's
// window (let the editor go, close the form it stands on). A command that finds so once the
// call is back stops short, and its member answers with a failure that says so, never with
// S_OK over half its work: the HRESULT every refusal of Anagrid's controls has (0x80040000
// plus the sentence's string id) and the thread's error information, a sentence of the
// library's strings in the user's language that names the command and why it stopped, with
// the control's ProgID as source. A command whose work was done before the client acted
// answers as it would have.
#pragma once

#include "uilib/control/call_out.h"

#include "com/types.h"

namespace editorcommands
{

// Why a command stopped short.
enum class Stop {
    None,          // it went through
    WindowEnded,   // the client ended the editor's window: let the editor go, closed its form
    ModelPut,      // the client put a model: another, the same one again, or none
    Busy,          // called from inside the same command, which is waiting for the client
    TablesChanged, // the model added or removed tables the command was working over
};

// What the client left once a call out is back: a window of the control ended meanwhile
// (the window first: ending it may let the model go too), or a model put.
Stop StopAfter(const uilib::CallOut& call);
template <class Model> Stop StopAfter(const uilib::ModelCallOut<Model>& call)
{
    if (call.WindowEnded())
        return Stop::WindowEnded;
    return call.Moved() ? Stop::ModelPut : Stop::None;
}

// The control a command belongs to, as its error information names it.
struct Control {
    IID iid;
    const char16_t* progId;
};

// The answer of the command `command` (the member's name, as a client calls it) of
// `control`: `done` when nothing stopped it, else the stop's failure with the thread's error
// information.
HRESULT Answer(const Control& control, const char16_t* command, Stop why, HRESULT done = S_OK);

// The stop whose answer `hr` is (None for any other result): a command that calls a command
// of another editor and finds it stopped stops for the same reason.
Stop StopOf(HRESULT hr);

} // namespace editorcommands
