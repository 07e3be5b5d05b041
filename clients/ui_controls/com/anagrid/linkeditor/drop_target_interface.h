// The window side of a drop target: what a window does when a drag enters, moves over,
// leaves or drops on it. GenericDropTarget fills in the window and the dragged data while
// a drag is over the window; the defaults refuse every drop.
#pragma once

#include "com/drag_drop.h"
#include "com/ptr.h"

namespace linkeditor
{

class DropTargetInterface
{
  public:
    virtual ~DropTargetInterface() = default;
    // x and y are screen coordinates; `effect` is the in-out drop effect.
    virtual HRESULT DragEnter(DWORD keyState, LONG x, LONG y, DWORD* effect);
    virtual HRESULT DragOver(DWORD keyState, LONG x, LONG y, DWORD* effect);
    virtual HRESULT DragLeave();
    virtual HRESULT Drop(DWORD keyState, LONG x, LONG y, DWORD* effect);
    virtual bool WantsAutoScroll();
    // Just before (true) and just after (false) each automatic scroll step.
    virtual void OnAutoScroll(bool before);

    HWND Window() const { return window_; }
    IDataObject* DataObject() const { return data_; }

  private:
    friend class GenericDropTarget;
    HWND window_ = 0;
    CComPtr<IDataObject> data_;
};

// The base of targets that keep the defaults as they are.
class DropTargetInterfaceEx : public DropTargetInterface
{
};

} // namespace linkeditor
