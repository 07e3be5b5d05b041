// The drop target a window registers: while the cursor rests near an edge of the window it
// scrolls the window a line at a time, and it hands everything else to the window's
// DropTargetInterface.
#pragma once

#include "drop_target_interface.h"

#include "com/object.h"

#include <functional>

namespace linkeditor
{

// The edge zone: within this many pixels inside an edge of the client area.
inline constexpr int kAutoScrollZone = 11;
// A scroll step needs the cursor in a zone for more than this many milliseconds since it
// entered or since the step before.
inline constexpr DWORD kAutoScrollWait = 49;

class GenericDropTarget : public com::ModuleObjectRoot, public IDropTarget
{
  public:
    // Milliseconds from some fixed moment (a test gives a clock of its own).
    using Clock = std::function<DWORD()>;

    ~GenericDropTarget();
    void* FindInterface(REFIID iid) { return com::FindIn<GenericDropTarget, IDropTarget>(this, iid); }

    // A target for `window` forwarding to `callback` (none: refuses every drop), which it
    // deletes when it goes if it owns it.
    static HRESULT Make(HWND window, DropTargetInterface* callback, bool ownsCallback, IDropTarget** result);

    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    void SetAutoScroll(bool on) { autoScroll_ = on; }
    void SetClock(Clock clock) { clock_ = std::move(clock); }

  private:
    template <class Member> HRESULT held(Member&& member);
    void AutoScroll(POINTL point);
    void EndDrag();

    HWND window_ = 0;
    bool autoScroll_ = true;
    DWORD zoneTick_ = 0; // when the cursor entered a zone (or last scrolled); 0 outside
    DropTargetInterface* callback_ = nullptr;
    bool ownsCallback_ = false;
    Clock clock_;
};

// The drag source of the editor's windows: Escape cancels, releasing the left button drops.
class GenericDropSource : public com::ModuleObjectRoot, public IDropSource
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<GenericDropSource, IDropSource>(this, iid); }
    HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT GiveFeedback(DWORD effect) override;
};

} // namespace linkeditor
