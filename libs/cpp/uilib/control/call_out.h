#pragma once
// Every call out of a control (an event to its sinks, a call to its model or data source, a
// property notification) runs inside a CallOut. Whatever the client does in its answer (let
// the control go, end its window, drop the model, run the event loop) the command that called
// out never runs on under something freed:
//
// - the control stays alive until the outermost call out of it returns (a reference is held),
//   and when the client let it go meanwhile, until back in the event loop: the command that
//   called out still runs in it;
// - a window of the control ended meanwhile (EndWindow) is hidden at once and deleted once
//   back in the event loop; so is a window ended while one of its own messages runs
//   (WindowMessage), or while a message or call out runs in any window inside it;
// - a parent destroyed meanwhile (the client deleting its own container, or one it moved the
//   window into) does not take a running window with it: the outermost running window inside
//   it leaves it first, hidden, and stays its control's until the control ends it;
// - once the call is back, the command asks what the client left (WindowEnded) and stops
//   where it can no longer go on.
//
// Windows live on the GUI thread only, and so does this bookkeeping.
#include "com/ptr.h"

#include <cstdint>

class QWidget;

namespace uilib
{

class CallOut
{
  public:
    // A call out of the control whose window `window` is (or was).
    explicit CallOut(const QWidget& window);
    // A call out of a control: `control` is its identity (IUnknown), `window` its window
    // now or null.
    CallOut(IUnknown* control, const QWidget* window);
    ~CallOut();
    CallOut(const CallOut&) = delete;
    CallOut& operator=(const CallOut&) = delete;

    // Whether a window of the control ended while the call ran.
    bool WindowEnded() const;

    // The control a window belongs to (null: none). A call out of either keeps the other.
    static void SetControl(const QWidget& window, IUnknown* control);
    // Whether a control holds the window now.
    static bool HasControl(const QWidget& window);
    // The control is being destroyed (no call out of it can run any more).
    static void ControlGone(const IUnknown* control);
    // Whether a call out or a message runs in the window or in a window inside it.
    static bool Running(const QWidget& window);
    // Ends a window of a control: at once, or while it runs (above) hidden now and deleted
    // once back in the event loop. It stops being the control's either way.
    static void EndWindow(QWidget* window);

  private:
    const QWidget* window_;
    CComPtr<IUnknown> control_;
    uint64_t endedBefore_ = 0;
};

// A call out to the model a control holds in `held`: a CallOut that also keeps the model
// for the call's life. Current() is false once the client dropped or replaced the model
// meanwhile (its own put_Model has then shown what it left): a read stops there.
template <class Model> class ModelCallOut
{
  public:
    ModelCallOut(const QWidget& window, const CComPtr<Model>& held) : call_(window), held_(held), model_(held)
    {
    }
    ModelCallOut(IUnknown* control, const QWidget* window, const CComPtr<Model>& held)
        : call_(control, window), held_(held), model_(held)
    {
    }
    Model* operator->() const { return model_.get(); }
    Model* get() const { return model_.get(); }
    explicit operator bool() const { return bool(model_); }
    bool Current() const { return model_ && held_.get() == model_.get(); }
    bool WindowEnded() const { return call_.WindowEnded(); }
    // The guard itself, for a helper that calls what the model handed out to take as proof
    // that it runs inside one.
    const CallOut& Guard() const { return call_; }

  private:
    CallOut call_;
    const CComPtr<Model>& held_;
    CComPtr<Model> model_;
};

// Marks a message of a window for its life: a window ended inside one of its own messages
// goes once back in the event loop. For windows whose messages reach the control's code.
class WindowMessage
{
  public:
    explicit WindowMessage(const QWidget& window);
    ~WindowMessage();
    WindowMessage(const WindowMessage&) = delete;
    WindowMessage& operator=(const WindowMessage&) = delete;

  private:
    const QWidget* window_;
};

} // namespace uilib
