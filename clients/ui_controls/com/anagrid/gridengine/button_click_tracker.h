// Following a pressed cell button until it is released. The window captures the mouse for
// the tracker and hands it every mouse message; the button looks pressed while the pointer
// is over it with the mouse button held. A release over the button is a click; a release
// elsewhere, or the capture taken away, ends without one. The tracker deletes itself at
// the end, so nothing of it outlives the window that fed it.
#pragma once

#include "grid_window_hook_site.h"

namespace gridengine
{

class CButtonStyleCellHookBase;

class CButtonClickTracker : public CMouseCaptureClient
{
  public:
    virtual ~CButtonClickTracker() = default;

    void OnCapturedMouse(int kind, int keyFlags, POINT point) final;
    void OnCaptureLost() final;

  protected:
    // `left`: the left button is tracked, else the right one.
    CButtonClickTracker(CGridWindowHookSite& window, bool left);
    // Captures the mouse through the window; from here on the tracker lives on its own.
    void Begin();
    bool Left() const { return left_; }

    virtual CGridWindowHookSite& GetCaptureWindow() { return window_; }
    virtual bool IsOverButton(POINT point) = 0;
    virtual void SetPressedLook(bool up) = 0;
    virtual void OnReleasedOverButton(int keyFlags) = 0;

  private:
    void Finish(bool overButton, int keyFlags, bool captured);

    CGridWindowHookSite& window_;
    std::weak_ptr<const void> windowLife_;
    bool left_;
};

// Tracks the button of a hook in the cell it was pressed in.
class CHookButtonClickTracker final : public CButtonClickTracker
{
  public:
    // Starts tracking the press in the hit; the tracker holds the hook until it ends.
    static void Start(CButtonStyleCellHookBase& hook, const CHookHit& hit, bool left);
    ~CHookButtonClickTracker() override;

  protected:
    bool IsOverButton(POINT point) override;
    void SetPressedLook(bool up) override;
    void OnReleasedOverButton(int keyFlags) override;

  private:
    CHookButtonClickTracker(CButtonStyleCellHookBase& hook, const CHookHit& hit, bool left);

    CButtonStyleCellHookBase& hook_;
    CHookHit hit_;
};

} // namespace gridengine
