#pragma once
// DoDragDrop within this process: a loop that owns the mouse until the drag ends. Each move
// of the mouse goes to the drop target under it (DragEnter when the target changes, with
// DragLeave to the one before, else DragOver), and while the mouse rests the target gets a
// DragOver every 50 ms (so that it can scroll). After every input the source decides through
// QueryContinueDrag whether the drag goes on, drops or is cancelled, and gets GiveFeedback.
//
// The user's input drives it through the session; a test hands a script that plays the
// user's part instead of waiting for real input (SetDragScript). While the session calls
// the target or the source, their code may run a loop of its own (a message box telling why
// a drop was refused): the session then takes no input and no rest, and the loop's windows
// get the mouse and keys as anywhere else. The user may let the button go there: a drag of
// the user's hand reads the button as the window system last reported it when the call
// returns, and ends as cancelled once it is up. A script plays the user's hand whole, its
// buttons included.
#include "com/drag_drop.h"
#include "com/ptr.h"

#include <QPoint>

#include <functional>

namespace uilib
{

inline constexpr int kDragRestInterval = 50; // ms between DragOver calls while the mouse rests

class DragSession
{
  public:
    DragSession(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD keyState);
    ~DragSession();
    DragSession(const DragSession&) = delete;
    DragSession& operator=(const DragSession&) = delete;

    // The mouse moved to a screen point with the keys and buttons in `keyState` (MK_ flags).
    void MoveTo(QPoint screenPoint, DWORD keyState);
    // Time passed with the mouse still: the current target gets one more DragOver.
    void Rest();
    // Buttons or keys changed without a move (releasing the button drops, as the source says).
    void ChangeKeys(DWORD keyState);
    void PressEscape();
    // The session follows the button the window system reports (the user's own hand): when a
    // call of the target or the source returns with it up, the drag is cancelled there.
    void FollowRealButton();

    bool Finished() const { return finished_; }
    // Whether a call of the target or the source is running now.
    bool CallingOut() const { return callingOut_ > 0; }
    // DRAGDROP_S_DROP or DRAGDROP_S_CANCEL once finished (or a failure of the source).
    HRESULT Result() const { return result_; }
    // The effect the target did on a drop; DROPEFFECT_NONE otherwise.
    DWORD Effect() const { return effect_; }
    QPoint Point() const { return point_; }
    void WhenFinished(std::function<void()> call) { whenFinished_ = std::move(call); }

  private:
    void Ask(bool escape);
    void Enter(const CComPtr<IDropTarget>& target, HWND window);
    void Leave();
    void Finish(HRESULT result, DWORD effect);
    void NoteButtonAfterCall();
    // Cancels a drag whose button went up unseen; whether the drag is over now.
    bool Ended();
    // Every call of the target or the source runs inside one of these.
    class CallOut;

    CComPtr<IDataObject> data_;
    CComPtr<IDropSource> source_;
    DWORD allowed_;
    DWORD keyState_;
    QPoint point_;
    CComPtr<IDropTarget> target_;
    HWND window_ = 0;
    DWORD lastEffect_ = DROPEFFECT_NONE;
    bool finished_ = false;
    bool followsButton_ = false;
    bool buttonLostMeanwhile_ = false;
    int callingOut_ = 0;
    HRESULT result_ = S_OK;
    DWORD effect_ = DROPEFFECT_NONE;
    std::function<void()> whenFinished_;
};

// Runs a drag of `data` from the current mouse point while the left button is down.
// DRAGDROP_S_DROP with the target's effect, DRAGDROP_S_CANCEL with DROPEFFECT_NONE (also at
// once, calling nobody, when the button is already up), or E_INVALIDARG for a missing data
// object, source or effect pointer.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect);

// The next drags run this script in place of the user's input; none restores the user.
using DragScript = std::function<void(DragSession&)>;
void SetDragScript(DragScript script);
// True while a drag runs (a second drag from inside one is refused).
bool DragRunning();

} // namespace uilib
