#include "uilib/dragdrop/drag_loop.h"

#include "uilib/dragdrop/drop_registry.h"
#include "uilib/window_messages.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace uilib
{

namespace
{

DragScript& Script()
{
    static DragScript script;
    return script;
}

bool running = false;

POINTL ToPointL(QPoint p)
{
    return POINTL{p.x(), p.y()};
}

DWORD KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    DWORD state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    return state;
}

// Real input while a drag runs: every mouse and key event of the application goes to the
// session (the drag owns the mouse), and a timer gives it the rests.
class InputCapture : public QObject
{
  public:
    InputCapture(DragSession& session, QTimer& rest) : session_(session), rest_(rest) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A loop the target or the source runs has the input to itself.
        if (session_.CallingOut())
            return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            session_.MoveTo(mouse->globalPosition().toPoint(),
                            KeyStateOf(mouse->buttons(), mouse->modifiers()));
            rest_.start(); // the mouse rests from now on
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            session_.ChangeKeys(KeyStateOf(mouse->buttons(), mouse->modifiers()));
            return true;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                session_.PressEscape();
            return true;
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

  private:
    DragSession& session_;
    QTimer& rest_;
};

} // namespace

class DragSession::CallOut
{
  public:
    explicit CallOut(DragSession& session) : session_(session) { ++session_.callingOut_; }
    ~CallOut()
    {
        if (--session_.callingOut_ == 0)
            session_.NoteButtonAfterCall();
    }
    CallOut(const CallOut&) = delete;
    CallOut& operator=(const CallOut&) = delete;

  private:
    DragSession& session_;
};

DragSession::DragSession(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD keyState)
    : data_(data), source_(source), allowed_(allowedEffects), keyState_(keyState)
{
}

DragSession::~DragSession()
{
    // A session that ends unfinished (its loop was left) takes its leave of the target.
    if (!finished_)
        Leave();
}

void DragSession::FollowRealButton()
{
    followsButton_ = true;
}

void DragSession::NoteButtonAfterCall()
{
    // Only a release the session was not told of: one it was told of is the source's to
    // answer (a drop), and it already has.
    if (followsButton_ && (keyState_ & MK_LBUTTON) && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        buttonLostMeanwhile_ = true;
}

bool DragSession::Ended()
{
    if (!finished_ && buttonLostMeanwhile_ && !CallingOut()) {
        // The user let go while a box or loop of the target or the source had the mouse: that
        // release was the box's, not a drop here, and nothing is left to end the drag.
        buttonLostMeanwhile_ = false;
        Leave();
        Finish(DRAGDROP_S_CANCEL, DROPEFFECT_NONE);
    }
    return finished_;
}

void DragSession::MoveTo(QPoint screenPoint, DWORD keyState)
{
    if (finished_)
        return;
    point_ = screenPoint;
    keyState_ = keyState;
    Ask(false);
    if (Ended())
        return;
    HWND window = 0;
    const CComPtr<IDropTarget> target = DropTargetAt(screenPoint, &window);
    if (target.get() == target_.get() && window == window_) {
        Rest();
        return;
    }
    Leave();
    if (Ended())
        return;
    Enter(target, window);
    if (Ended())
        return;
    {
        const CallOut call(*this);
        source_->GiveFeedback(lastEffect_);
    }
    Ended();
}

void DragSession::Rest()
{
    // A rest that comes while the target or source runs a loop of its own waits for the next.
    if (finished_ || CallingOut())
        return;
    if (target_) {
        DWORD effect = allowed_;
        // A target may end its part from inside the call (its window going); keep it alive.
        const CComPtr<IDropTarget> target = target_;
        HRESULT over = S_OK;
        {
            const CallOut call(*this);
            over = target->DragOver(keyState_, ToPointL(point_), &effect);
        }
        lastEffect_ = FAILED(over) ? DROPEFFECT_NONE : effect & (allowed_ | DROPEFFECT_SCROLL);
        if (Ended())
            return;
    }
    {
        const CallOut call(*this);
        source_->GiveFeedback(lastEffect_);
    }
    Ended();
}

void DragSession::ChangeKeys(DWORD keyState)
{
    if (finished_)
        return;
    keyState_ = keyState;
    Ask(false);
    Ended();
}

void DragSession::PressEscape()
{
    if (finished_)
        return;
    Ask(true);
    Ended();
}

void DragSession::Ask(bool escape)
{
    HRESULT answer = S_OK;
    {
        const CallOut call(*this);
        answer = source_->QueryContinueDrag(escape ? TRUE : FALSE, keyState_);
    }
    if (answer == S_OK)
        return;
    if (answer == DRAGDROP_S_DROP && target_ && (lastEffect_ & ~DROPEFFECT_SCROLL) != DROPEFFECT_NONE) {
        const CComPtr<IDropTarget> target = std::exchange(target_, {});
        window_ = 0;
        DWORD effect = allowed_;
        HRESULT dropped = S_OK;
        {
            const CallOut call(*this);
            dropped = target->Drop(data_, keyState_, ToPointL(point_), &effect);
        }
        if (FAILED(dropped))
            return Finish(dropped, DROPEFFECT_NONE);
        return Finish(DRAGDROP_S_DROP, effect & allowed_);
    }
    // A drop where no target would take it ends as a cancel, as does any other answer.
    Leave();
    Finish(answer == DRAGDROP_S_DROP ? DRAGDROP_S_DROP : (FAILED(answer) ? answer : DRAGDROP_S_CANCEL),
           DROPEFFECT_NONE);
}

void DragSession::Enter(const CComPtr<IDropTarget>& target, HWND window)
{
    target_ = target;
    window_ = window;
    lastEffect_ = DROPEFFECT_NONE;
    if (!target)
        return;
    DWORD effect = allowed_;
    HRESULT entered = S_OK;
    {
        const CallOut call(*this);
        entered = target->DragEnter(data_, keyState_, ToPointL(point_), &effect);
    }
    if (FAILED(entered)) {
        // A target that fails to enter takes no part in this drag.
        target_.Release();
        window_ = 0;
        return;
    }
    lastEffect_ = effect & (allowed_ | DROPEFFECT_SCROLL);
}

void DragSession::Leave()
{
    if (const CComPtr<IDropTarget> target = std::exchange(target_, {})) {
        const CallOut call(*this);
        target->DragLeave();
    }
    window_ = 0;
    lastEffect_ = DROPEFFECT_NONE;
}

void DragSession::Finish(HRESULT result, DWORD effect)
{
    finished_ = true;
    result_ = result;
    effect_ = effect;
    if (whenFinished_)
        whenFinished_();
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect)
{
    if (!data || !source || !effect)
        return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    if (running)
        return E_UNEXPECTED;
    running = true;
    struct Done {
        ~Done() { running = false; }
    } done;

    DragSession session(data, source, allowedEffects, MK_LBUTTON);
    if (DragScript script = Script()) {
        script(session);
    } else {
        // A drag asked for once the button is up (let go while the caller's client had a box
        // up, say) has no hand to carry it: it ends before it starts.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
            return DRAGDROP_S_CANCEL;
        // The drag starts where the mouse is; the loop ends when the session finishes.
        session.FollowRealButton();
        session.MoveTo(QCursor::pos(),
                       KeyStateOf(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()));
        if (!session.Finished()) {
            QEventLoop loop;
            QTimer rest;
            InputCapture capture(session, rest);
            QObject::connect(&rest, &QTimer::timeout, [&] { session.Rest(); });
            session.WhenFinished([&] { loop.quit(); });
            qApp->installEventFilter(&capture);
            rest.start(kDragRestInterval);
            loop.exec();
            qApp->removeEventFilter(&capture);
        }
    }
    if (!session.Finished())
        return DRAGDROP_S_CANCEL;
    *effect = session.Effect();
    return session.Result();
}

void SetDragScript(DragScript script)
{
    Script() = std::move(script);
}

bool DragRunning()
{
    return running;
}

} // namespace uilib
