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
// A call out is cheap enough to guard a call per cell: what a window needs watched (its
// parents, its end) is set up the first time it runs a call out or a message, or becomes a
// control's, and kept while the window lives, following it into whatever parent it is moved
// to; an outermost call out of a control then counts itself in and takes one reference of the
// control, and a call out inside another of the same control only counts.
//
// A guard lives on the stack of the command it guards, and the guards open now are known
// innermost first (Innermost): a check of the tests (uilib/testing/loop_watch.h) tells an
// event loop the client runs inside a call out from one a control runs by itself.
//
// Windows live on the GUI thread only, and so does this bookkeeping.
#include "uilib/control/call_out_entries.h"

#include "com/ptr.h"

#include <cstdint>
#include <utility>

class QEvent;
class QWidget;

namespace uilib
{

// A window's place in the guard's bookkeeping, kept by a window that calls out once a cell so
// that a call finds it without a look-up: found the first time it is needed, it is the
// window's for as long as the window lives (the bookkeeping keeps it as long).
class CallOutSite
{
  public:
    explicit CallOutSite(const QWidget& window) : window_(window) {}
    CallOutSite(const CallOutSite&) = delete;
    CallOutSite& operator=(const CallOutSite&) = delete;

  private:
    friend class CallOut;
    calls::WindowEntry& Entry() const
    {
        if (!entry_)
            entry_ = &calls::EntryOf(window_);
        return *entry_;
    }

    const QWidget& window_;
    mutable calls::WindowEntry* entry_ = nullptr;
};

class CallOut
{
  public:
    // A call out of the control whose window `window` is (or was).
    explicit CallOut(const QWidget& window) : CallOut(calls::EntryOf(window)) {}
    // The same, of the window whose site `site` is.
    explicit CallOut(const CallOutSite& site) : CallOut(site.Entry()) {}
    // A call out of a control: `control` is its identity (IUnknown), `window` its window
    // now or null. Both null: a call out of no control, which only marks the stack.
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

    // For the event() of a window a control's code runs in: its deferred deletion, arriving
    // while a call out or message still runs in it, in a window inside it or in one around it
    // (a client ran an event loop there), waits until the last of them ends. True when the
    // event was such a deletion, held back.
    static bool HoldDeletion(QWidget& window, const QEvent& event);

    // The innermost guard open now (its address, on the GUI thread's stack), null when none.
    static const void* Innermost();

  private:
    explicit CallOut(calls::WindowEntry& window);
    void Open(calls::ControlEntry& control)
    {
        control_ = &control;
        endedBefore_ = control.endings;
        if (control.open++ == 0)
            calls::TakeReference(control);
    }
    // A control not the window's: its entry, or the control alone when it has none.
    void OpenByIdentity(IUnknown* control);
    void CloseUnrecorded();
    bool UnrecordedWindowEnded() const;

    calls::WindowEntry* window_ = nullptr;
    // The control's entry, when the control has one (it holds a window); else the control
    // itself, referenced by this call out alone.
    calls::ControlEntry* control_ = nullptr;
    IUnknown* unrecorded_ = nullptr;
    uint64_t endedBefore_ = 0;
    const CallOut* outer_;
};

inline CallOut::CallOut(calls::WindowEntry& window) : window_(&window), outer_(calls::innermost)
{
    calls::innermost = this;
    calls::Started(*window_);
    if (calls::ControlEntry* control = window_->control)
        Open(*control);
}

inline CallOut::CallOut(IUnknown* control, const QWidget* window) : outer_(calls::innermost)
{
    calls::innermost = this;
    if (window) {
        window_ = &calls::EntryOf(*window);
        calls::Started(*window_);
    }
    if (!control)
        return;
    if (calls::ControlEntry* ofWindow = window_ ? window_->control : nullptr;
        ofWindow && ofWindow->identity == control)
        Open(*ofWindow);
    else
        OpenByIdentity(control);
}

inline CallOut::~CallOut()
{
    calls::innermost = outer_;
    if (window_)
        calls::Finished(*window_);
    if (control_) {
        if (--control_->open == 0)
            calls::LetGoReference(*control_);
    } else if (unrecorded_) {
        CloseUnrecorded();
    }
}

inline bool CallOut::WindowEnded() const
{
    return control_ ? control_->endings != endedBefore_ : unrecorded_ && UnrecordedWindowEnded();
}

inline const void* CallOut::Innermost()
{
    return calls::innermost;
}

// The model a control holds. Every put (another model, the same one again, or none) starts
// a new generation: a model call out opened under an older one knows that the client put a
// model while it ran, and that put has shown what it left, even when it is the very model
// the call was reading. A control holds its model only so, and it has no pointer to compare
// by hand: a call out asks ModelCallOut::Current().
template <class Model> class HeldModel
{
  public:
    HeldModel() = default;
    HeldModel(const HeldModel&) = delete;
    HeldModel& operator=(const HeldModel&) = delete;

    // Holds `model` (null: none). The model put before is let go last, once this holds the
    // new one: its last release may run the client's code.
    void Put(CComPtr<Model> model)
    {
        ++generation_;
        std::swap(model_, model);
    }
    void Release() { Put(nullptr); }

    Model* operator->() const { return model_.get(); }
    Model* get() const { return model_.get(); }
    explicit operator bool() const { return bool(model_); }
    template <class T> HRESULT CopyTo(T** out) const { return model_.CopyTo(out); }
    template <class Q> HRESULT QueryInterface(CComPtr<Q>& result) const
    {
        return model_.QueryInterface(result);
    }
    uint64_t Generation() const { return generation_; }

  private:
    CComPtr<Model> model_;
    uint64_t generation_ = 0;
};

// A call out to the model a control holds in `held`: a CallOut that also keeps the model
// for the call's life. Current() is false once the client put a model meanwhile (another,
// the same one again, or none: its own put_Model has then shown what it left): a read stops
// there.
template <class Model> class ModelCallOut
{
  public:
    ModelCallOut(const QWidget& window, const HeldModel<Model>& held)
        : call_(window), held_(held), generation_(held.Generation()), model_(held.get())
    {
    }
    ModelCallOut(IUnknown* control, const QWidget* window, const HeldModel<Model>& held)
        : call_(control, window), held_(held), generation_(held.Generation()), model_(held.get())
    {
    }
    Model* operator->() const { return model_.get(); }
    Model* get() const { return model_.get(); }
    explicit operator bool() const { return bool(model_); }
    bool Current() const { return model_ && !Moved(); }
    // Whether the client put a model (any, or none) since the call opened, with or without
    // a model to call then.
    bool Moved() const { return held_.Generation() != generation_; }
    bool WindowEnded() const { return call_.WindowEnded(); }
    // The guard itself, for a helper that calls what the model handed out to take as proof
    // that it runs inside one.
    const CallOut& Guard() const { return call_; }

  private:
    CallOut call_;
    const HeldModel<Model>& held_;
    const uint64_t generation_;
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
    calls::WindowEntry* window_;
};

inline WindowMessage::WindowMessage(const QWidget& window) : window_(&calls::EntryOf(window))
{
    calls::Started(*window_);
}

inline WindowMessage::~WindowMessage()
{
    calls::Finished(*window_);
}

} // namespace uilib
