// What a grid-window cell hook (a picture, a push button in a cell) needs from the window
// that shows its cell. The grid window implements CGridWindowHookSite; the hooks use only
// this, so they are tested with a scripted site and no window.
#pragma once

#include "cell_hook.h"
#include "mergable_grid_manager.h"
#include "uilib/window_messages.h"

#include <memory>

namespace gridengine
{

class CGridWindowHookSite;

// Mouse message kinds as the window passes them on; key flags are the MK_* bits.
enum : int {
    kMouseLeftDown = 0,
    kMouseLeftUp = 1,
    kMouseLeftDoubleClick = 2,
    kMouseRightDown = 3,
    kMouseRightUp = 4,
    kMouseRightDoubleClick = 5,
    kMouseMove = 6,
};

// What a hook is told of a mouse message or cursor query over its cell. The window fills it
// for the cell under the point (its FillHitInfo) when that cell's hook IsKindOf
// (kGridWindowHookKind): before its own handling of a mouse message it calls
// hook->OnMouse(kind, keyFlags, hit), and stops when that returns true; in UpdateCursor,
// when it has no cursor of its own for the point, it shows hook->GetCursor(hit) if any.
struct CHookHit {
    CellHitInfo cell;
    CCellHook* hook = nullptr;
    POINT point{}; // client pixels
    CGridWindowHookSite* site = nullptr;
};

// Receives the mouse while it is captured for it (a button press being tracked).
class CMouseCaptureClient
{
  public:
    // A mouse message (kind as above, key flags, client point in pixels) while captured.
    virtual void OnCapturedMouse(int kind, int keyFlags, POINT point) = 0;
    // The capture ended without a release: WM_CANCELMODE, capture taken by another window,
    // the window deactivated or destroyed. The window has already forgotten the client; when
    // it is being destroyed its LifeToken has expired first, so the client leaves it alone.
    virtual void OnCaptureLost() = 0;

  protected:
    ~CMouseCaptureClient() = default;
};

class CGridWindowHookSite
{
  public:
    virtual ~CGridWindowHookSite() = default;

    // The window's OnCellClick: the owner's answer to a cell notification, true when it
    // handled it. The owner may destroy the window (and with it this site and the cells'
    // hooks) inside; the caller then touches neither again (see LifeToken).
    virtual bool OnCellClick(const CellHitInfo& hit, int notification) = 0;

    // The window's InvalidateBlock; not deferred repaints the block before returning, so a
    // pressed button shows while the owner is being asked.
    virtual void InvalidateBlock(int row, int column, int rows, int columns, bool deferred) = 0;

    // The cell under a client point (pixels), as the window's manager finds it.
    virtual bool HitTest(POINT point, CellHitInfo& hit) = 0;

    // Captures the mouse for the client: until ReleaseMouse, every mouse message of the
    // window (moves, presses and releases of either button, wherever the pointer is) goes to
    // client->OnCapturedMouse instead of the window's own handling, and the end of the
    // capture without a release calls client->OnCaptureLost once. One client at a time: a
    // new one first ends the previous one's capture as lost. The window never deletes the
    // client; the client keeps itself alive for as long as it is captured.
    // The window calls the client last in its handling of a message and touches nothing of
    // itself afterwards when the window was destroyed inside (the client may run the owner's
    // handler, which may destroy the window).
    virtual void CaptureMouse(CMouseCaptureClient* client) = 0;
    // Forgets the client (no call to it follows) and releases the capture; nothing when
    // the client is not the captured one.
    virtual void ReleaseMouse(CMouseCaptureClient* client) = 0;

    // Expires when the window is destroyed: a hook that calls the owner keeps a copy and
    // checks it afterwards before touching the window or the cell again.
    virtual std::weak_ptr<const void> LifeToken() const = 0;
};

} // namespace gridengine
