/*
 * Turns mouse presses over a cell's button into owner notifications, and draws and hit-tests the
 * button. OnMouse drops moves and hits off the button, and OnButtonMouse chooses the mouse button.
 * OperateButton shows the button pressed and asks the owner through OnButtonDown. Unless the owner
 * handled the press, it hands the rest to a click tracker, which later calls SetButtonUp,
 * HitTestButton and OnButtonClick on the same hook. CButtonCellHook supplies the up and down
 * bitmaps, their place at the left or right of the cell, and the hit area that the hook and the
 * tracker share.
 */
#include "button_cell_hook.h"

#include "button_click_tracker.h"

namespace gridengine
{

namespace
{

// Keeps a hook alive while the owner is asked: its handler may replace the cell's hook.
class HoldHook
{
  public:
    // Raises the hook's count for the holder's scope; the destructor gives it back on every return
    // path.
    explicit HoldHook(CCellHook& hook) : hook_(hook) { hook_.AddRef(); }
    ~HoldHook() { hook_.Release(); }
    HoldHook(const HoldHook&) = delete;
    HoldHook& operator=(const HoldHook&) = delete;

  private:
    CCellHook& hook_;
};

} // namespace

const QCursor* CButtonStyleCellHookBase::GetCursor(const CHookHit& hit)
{
    // A null result lets the window's own cursor show; when no button cursor is set, the hit test
    // is skipped.
    return buttonCursor_ && HitTestButton(hit) ? buttonCursor_ : nullptr;
}

bool CButtonStyleCellHookBase::OnMouse(int kind, int keyFlags, const CHookHit& hit)
{
    // Returning false leaves moves, and presses off the button, to the window.
    if (kind == kMouseMove || !HitTestButton(hit))
        return false;
    return OnButtonMouse(kind, keyFlags, hit);
}

bool CButtonStyleCellHookBase::OnButtonMouse(int kind, int keyFlags, const CHookHit& hit)
{
    switch (kind) {
    case kMouseLeftDown:
    case kMouseLeftDoubleClick:
        OperateButton(true, keyFlags, hit);
        return true;
    case kMouseRightDown:
    case kMouseRightDoubleClick:
        // With the flag false, a right press is still reported handled, so the window does nothing
        // with it either.
        if (rightButtonOperates_)
            OperateButton(false, keyFlags, hit);
        return true;
    default:
        return false;
    }
}

void CButtonStyleCellHookBase::SetButtonUp(bool up, const CHookHit& hit)
{
    // Repaints only on a change, so the tracker's repeated calls on every mouse move cost nothing.
    if (buttonUp_ == up)
        return;
    buttonUp_ = up;
    if (hit.site)
        hit.site->InvalidateBlock(hit.cell.row, hit.cell.column, 1, 1, false);
}

bool CButtonStyleCellHookBase::OnButtonDown(bool left, int, const CHookHit& hit)
{
    return hit.site && hit.site->OnCellClick(hit.cell, left ? qgcn_BtnLButtonDown : qgcn_BtnRButtonDown);
}

void CButtonStyleCellHookBase::OnButtonClick(bool left, int, const CHookHit& hit)
{
    if (hit.site)
        hit.site->OnCellClick(hit.cell, left ? qgcn_BtnLClick : qgcn_BtnRClick);
}

void CButtonStyleCellHookBase::OperateButton(bool left, int keyFlags, const CHookHit& hit)
{
    if (!hit.site)
        return;
    // The owner's handler may replace this cell's hook and drop its last reference; the hold keeps
    // this object alive until the function returns.
    HoldHook hold(*this);
    SetButtonUp(false, hit);
    // Taken before the owner runs, so an owner that closes the window is noticed afterwards.
    const std::weak_ptr<const void> windowLife = hit.site->LifeToken();
    const bool handled = OnButtonDown(left, keyFlags, hit);
    if (windowLife.expired())
        return; // the owner closed the window: no tracking, nothing of it touched
    // A handled press ends here with the button shown up again, and no click follows.
    if (handled) {
        SetButtonUp(true, hit);
        return;
    }
    // The tracker takes its own reference to the hook, so the hold above may end.
    CHookButtonClickTracker::Start(*this, hit, left);
}

CButtonCellHook::~CButtonCellHook()
{
    // Gives back the references SetButtonBitmap took.
    ReplaceReference(upBitmap_, nullptr);
    ReplaceReference(downBitmap_, nullptr);
}

void CButtonCellHook::SetButtonBitmap(CBitmapReference* bitmap, bool up)
{
    ReplaceReference(up ? upBitmap_ : downBitmap_, bitmap);
}

const CBitmapHolder* CButtonCellHook::CurrentButton() const
{
    // Example: a pressed button with no down bitmap falls back to the up bitmap, which DrawButton
    // still draws in the pressed style.
    const CBitmapReference* current = !IsButtonUp() && downBitmap_ ? downBitmap_ : upBitmap_;
    return current ? &current->Holder() : nullptr;
}

void CButtonCellHook::AdjustPreferredSize(const CCellData& cell, HDC dc, SIZE& size) const
{
    AddBitmapSize(CurrentButton(), qgpf_AdjustWidth, size);
    CButtonStyleCellHookBase::AdjustPreferredSize(cell, dc, size);
}

bool CButtonCellHook::DrawDecoration(const CCellData& cell, HDC dc, RECT& rect, int drawOptions)
{
    if (!DrawButton(cell, dc, rect))
        return false;
    return CButtonStyleCellHookBase::DrawDecoration(cell, dc, rect, drawOptions);
}

bool CButtonCellHook::DrawButton(const CCellData&, HDC dc, RECT& rect)
{
    // Uses the same bitmap and alignment as HitTestButton and AdjustPreferredSize, so the drawn
    // button, its room and its hit area agree.
    return DrawBitmap(CurrentButton(), qgpf_AdjustWidth | ButtonAlignment(), dc, rect,
                      IsButtonUp() ? kBitmapButtonUp : kBitmapButtonDown);
}

bool CButtonCellHook::HitTestButton(const CHookHit& hit)
{
    // Without a grid, or with a negative row, there is no button to hit.
    if (!hit.cell.grid || hit.cell.row < 0)
        return false;
    POINT offset{};
    SIZE size{};
    // Gives the point relative to the cell's corner and the cell's size, so the button area is
    // laid out in a cell rectangle at the origin.
    hit.cell.grid->PointToCellOffset(hit.cell, hit.point, offset, size);
    RECT button{0, 0, size.cx, size.cy};
    ButtonRect(CurrentButton(), ButtonAlignment(), button);
    // The test is half-open, so a point on the right or bottom edge is outside the button.
    return offset.x >= button.left && offset.x < button.right && offset.y >= button.top &&
           offset.y < button.bottom;
}

} // namespace gridengine
