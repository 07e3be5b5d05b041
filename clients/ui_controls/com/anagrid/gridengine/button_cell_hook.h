// Cell hooks with a push button: the base that turns presses over the button into cell
// notifications (5 on the press, 7 when released over the button), and the button hook of
// the grid control, which draws an up and a down bitmap beside an optional picture.
#pragma once

#include "cell_hooks.h"
#include "grid_window_hook_site.h"

namespace gridengine
{

class CButtonStyleCellHookBase : public CGridWindowCellHook
{
  public:
    int GetHookKind() const override { return kButtonStyleHookKind; }
    bool IsKindOf(int kind) const override
    {
        return kind == kButtonStyleHookKind || CGridWindowCellHook::IsKindOf(kind);
    }
    // The button cursor while the point is on the button.
    const QCursor* GetCursor(const CHookHit& hit) override;
    // Presses over the button operate it; moves and everything off the button are left to
    // the window.
    bool OnMouse(int kind, int keyFlags, const CHookHit& hit) override;

    // A cursor shown over the button (none: the window's); kept by the caller.
    void SetButtonCursor(const QCursor* cursor) { buttonCursor_ = cursor; }
    bool IsButtonUp() const { return buttonUp_; }
    // Shows the button up or pressed; a change repaints the cell at once.
    void SetButtonUp(bool up, const CHookHit& hit);

    virtual bool OnButtonMouse(int kind, int keyFlags, const CHookHit& hit);
    // The owner's answer to the press (qgcn_BtnLButtonDown or qgcn_BtnRButtonDown): true
    // when it handled it, and then no click follows.
    virtual bool OnButtonDown(bool left, int keyFlags, const CHookHit& hit);
    // The button was released over itself: qgcn_BtnLClick or qgcn_BtnRClick.
    virtual void OnButtonClick(bool left, int keyFlags, const CHookHit& hit);
    // Whether the hit's point lies on the button.
    virtual bool HitTestButton(const CHookHit& hit) = 0;

  private:
    // Shows the button pressed, asks the owner, and unless it handled the press tracks the
    // mouse until the button is released.
    void OperateButton(bool left, int keyFlags, const CHookHit& hit);

    bool buttonUp_ = true;
    const QCursor* buttonCursor_ = nullptr;
    bool rightButtonOperates_ = false; // the right button is reported handled and does nothing
};

class CButtonCellHook : public CButtonStyleCellHookBase
{
  public:
    CButtonCellHook() = default;
    ~CButtonCellHook() override;

    // Takes a reference on the bitmap (none removes it) for the up or the down look.
    void SetButtonBitmap(CBitmapReference* bitmap, bool up);
    CBitmapReference* ButtonBitmap(bool up) const { return up ? upBitmap_ : downBitmap_; }
    // The button at the left of the cell, or at the right (qgbf_AlignRight).
    void SetButtonAtLeft(bool left) { buttonAtLeft_ = left; }
    bool ButtonAtLeft() const { return buttonAtLeft_; }

    int GetHookKind() const override { return kButtonHookKind; }
    bool IsKindOf(int kind) const override
    {
        return kind == kButtonHookKind || CButtonStyleCellHookBase::IsKindOf(kind);
    }
    void AdjustPreferredSize(const CCellData& cell, HDC dc, SIZE& size) const override;
    // The button, then the picture in the room left; whether text may follow.
    bool DrawDecoration(const CCellData& cell, HDC dc, RECT& rect, int drawOptions) override;
    bool HitTestButton(const CHookHit& hit) override;
    // The button at its side of the rectangle, which loses the button's room.
    virtual bool DrawButton(const CCellData& cell, HDC dc, RECT& rect);

  private:
    // The down bitmap while pressed when there is one, else the up bitmap.
    const CBitmapHolder* CurrentButton() const;
    int ButtonAlignment() const { return buttonAtLeft_ ? qgpf_AlignLeft : qgpf_AlignRight; }

    CBitmapReference* upBitmap_ = nullptr;
    CBitmapReference* downBitmap_ = nullptr;
    bool buttonAtLeft_ = true;
};

} // namespace gridengine
