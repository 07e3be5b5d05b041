#pragma once
// Windows as 32-bit handles: the contract passes HWND values (a control's window, the
// parent a container offers); each widget asked for gets one entry of the process's table,
// which goes when the widget is destroyed, so a stale handle finds nothing.
#include "com/ole.h"

class QWidget;

namespace uilib
{

// The widget's handle, made on first request; 0 for no widget.
HWND HandleOfWindow(QWidget* window);
// The widget behind a handle; null for 0, an unknown handle or a destroyed widget.
QWidget* WindowOfHandle(HWND handle);
inline bool IsWindow(HWND handle)
{
    return WindowOfHandle(handle) != nullptr;
}

} // namespace uilib
