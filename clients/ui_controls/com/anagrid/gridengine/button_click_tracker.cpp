/*
 * Runs one press of a cell button from mouse capture to release. Begin captures the mouse.
 * OnCapturedMouse updates the pressed look on moves and finishes on a release. OnCaptureLost
 * finishes without a click. Finish releases the capture, shows the button up, reports a click when
 * the release is over the button, and deletes the tracker. CHookButtonClickTracker ties these
 * steps to one hook and to the cell of the first hit, holding a reference to the hook for the
 * tracker's whole life.
 */
#include "button_click_tracker.h"

#include "button_cell_hook.h"

namespace gridengine
{

CButtonClickTracker::CButtonClickTracker(CGridWindowHookSite& window, bool left)
    : window_(window), windowLife_(window.LifeToken()), left_(left)
{
}

void CButtonClickTracker::Begin()
{
    GetCaptureWindow().CaptureMouse(this);
}

void CButtonClickTracker::OnCapturedMouse(int kind, int keyFlags, POINT point)
{
    // A release of either button ends tracking, whichever button was pressed.
    const bool released = kind == kMouseLeftUp || kind == kMouseRightUp;
    if (kind != kMouseMove && !released)
        return; // presses of the other button change nothing while this one is held
    const bool over = IsOverButton(point);
    if (released) {
        Finish(over, keyFlags, true);
        return;
    }
    // The button looks pressed only while the pointer is over it and the tracked button is still
    // down, so dragging off the button shows it up.
    const bool held = keyFlags & (left_ ? uilib::MK_LBUTTON : uilib::MK_RBUTTON);
    SetPressedLook(!(over && held));
}

void CButtonClickTracker::OnCaptureLost()
{
    Finish(false, 0, false);
}

void CButtonClickTracker::Finish(bool overButton, int keyFlags, bool captured)
{
    // The tracker goes at the end of this call whatever the owner does in its handler.
    struct DeleteAtEnd {
        CButtonClickTracker* tracker;
        // The delete runs after every return below, the early one for a closed window included.
        ~DeleteAtEnd() { delete tracker; }
    } deleteAtEnd{this};
    if (windowLife_.expired())
        return; // the window is going: nothing of it may be touched
    // After the capture is lost there is no capture to release.
    if (captured)
        GetCaptureWindow().ReleaseMouse(this);
    SetPressedLook(true);
    if (overButton)
        OnReleasedOverButton(keyFlags);
}

void CHookButtonClickTracker::Start(CButtonStyleCellHookBase& hook, const CHookHit& hit, bool left)
{
    auto* tracker = new CHookButtonClickTracker(hook, hit, left);
    tracker->Begin();
}

CHookButtonClickTracker::CHookButtonClickTracker(CButtonStyleCellHookBase& hook, const CHookHit& hit,
                                                 bool left)
    : CButtonClickTracker(*hit.site, left), hook_(hook), hit_(hit)
{
    // Balanced in the destructor, so the hook outlives every mouse message this tracker still
    // gets.
    hook_.AddRef();
}

CHookButtonClickTracker::~CHookButtonClickTracker()
{
    hook_.Release();
}

bool CHookButtonClickTracker::IsOverButton(POINT point)
{
    CHookHit now{CellHitInfo{}, &hook_, point, hit_.site};
    // Only the cell first pressed counts; the same kind of button in another cell is not this one.
    if (!GetCaptureWindow().HitTest(point, now.cell) || now.cell.row != hit_.cell.row ||
        now.cell.column != hit_.cell.column)
        return false;
    return hook_.HitTestButton(now);
}

void CHookButtonClickTracker::SetPressedLook(bool up)
{
    hook_.SetButtonUp(up, hit_);
}

void CHookButtonClickTracker::OnReleasedOverButton(int keyFlags)
{
    hook_.OnButtonClick(Left(), keyFlags, hit_);
}

} // namespace gridengine
