#pragma once
// Keys as message-shaped windows see them: Qt key codes turned into virtual keys, and the
// state of Shift, Ctrl and Alt as the last input event delivered to such a window had it.
#include "com/types.h"

#include <Qt>

namespace uilib
{

// The virtual key of a Qt key, 0 for a key without one.
int VirtualKeyFromQt(int qtKey);

// High bit set (the value below 0) while the key is down: VK_SHIFT, VK_CONTROL, VK_MENU,
// and the mouse buttons (VK_LBUTTON 1, VK_RBUTTON 2, VK_MBUTTON 4). Other keys read 0.
SHORT GetKeyState(int virtualKey);

// Recorded by the windows from each input event they receive.
void NoteInputModifiers(Qt::KeyboardModifiers modifiers);
void NoteMouseButtons(Qt::MouseButtons buttons);

} // namespace uilib
