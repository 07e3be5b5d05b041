/*
 * Maps Qt key codes to virtual-key numbers and answers key-state queries from two module-wide
 * records that the message windows update on every input event. GetKeyState merges the recorded
 * modifiers with Qt's own view, but it reads mouse buttons from the record alone.
 */
#include "uilib/key_state.h"

#include "uilib/window_messages.h"

#include <QGuiApplication>

namespace uilib
{

namespace
{

// Last values passed to NoteInputModifiers and NoteMouseButtons; no lock guards them.
Qt::KeyboardModifiers noted;
Qt::MouseButtons notedButtons;

} // namespace

int VirtualKeyFromQt(int key)
{
    // Qt and virtual keys both use the ASCII codes for letters and digits, so an offset maps them:
    // Key_C becomes 'C'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    // Function keys are consecutive in both schemes: Key_F5 gives VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

void NoteInputModifiers(Qt::KeyboardModifiers modifiers)
{
    noted = modifiers;
}
void NoteMouseButtons(Qt::MouseButtons buttons)
{
    notedButtons = buttons;
}

SHORT GetKeyState(int key)
{
    // The application's own record covers real input; ours covers events a window was
    // handed directly (scripted input), which the application never sees.
    const Qt::KeyboardModifiers modifiers = noted | QGuiApplication::keyboardModifiers();
    bool down = false;
    switch (key) {
    case VK_SHIFT:
        down = modifiers & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = modifiers & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = modifiers & Qt::AltModifier;
        break;
    // 1, 2 and 4 are the left, right and middle buttons; only the noted buttons are consulted,
    // never Qt's.
    case 1:
        down = notedButtons & Qt::LeftButton;
        break;
    case 2:
        down = notedButtons & Qt::RightButton;
        break;
    case 4:
        down = notedButtons & Qt::MiddleButton;
        break;
    default:
        break;
    }
    // Only the high bit is ever set; the low toggle bit is not reported.
    return down ? SHORT(0x8000) : SHORT(0);
}

} // namespace uilib
