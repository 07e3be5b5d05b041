#pragma once
// Which window accepts drops: one table per process of drop targets by window handle. A
// target is held with one reference while registered and released when it is revoked or
// its window is destroyed.
#include "com/drag_drop.h"
#include "com/ptr.h"

#include <QPoint>

namespace uilib
{

// DRAGDROP_E_INVALIDHWND for a handle of no window, E_INVALIDARG for no target,
// DRAGDROP_E_ALREADYREGISTERED when the window has one.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
// DRAGDROP_E_NOTREGISTERED when the window has none.
HRESULT RevokeDragDrop(HWND window);

// The target of the innermost visible window under a screen point that registered one
// (a child without a target lets its parent's take the drop), with that window's handle;
// none when no window there accepts drops.
CComPtr<IDropTarget> DropTargetAt(QPoint screenPoint, HWND* window);

} // namespace uilib
