/*
 * Window message numbers, mouse key flags, hit and dialog codes, scroll codes and virtual keys as
 * integer constants, plus constexpr helpers that pack two 16-bit words into a wParam or lParam and
 * split them again. Only the low 16 bits of each part survive packing, so signed coordinates must
 * be read back with GET_X_LPARAM and GET_Y_LPARAM, not LOWORD and HIWORD.
 */
#pragma once
// The numbers of the window messages, key codes and flags that message-shaped windows
// (MessageWidget) send and read, with the packing of their arguments.
#include "com/types.h"

#include <cstdint>

namespace uilib
{

// Messages.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_USER = 0x0400;

// Mouse key flags (wParam of mouse messages).
inline constexpr uintptr_t MK_LBUTTON = 0x0001;
inline constexpr uintptr_t MK_RBUTTON = 0x0002;
inline constexpr uintptr_t MK_SHIFT = 0x0004;
inline constexpr uintptr_t MK_CONTROL = 0x0008;
inline constexpr uintptr_t MK_MBUTTON = 0x0010;

// Hit codes (low word of WM_SETCURSOR's lParam).
inline constexpr int HTCLIENT = 1;

// WM_GETDLGCODE answers.
inline constexpr intptr_t DLGC_WANTARROWS = 0x0001;
inline constexpr intptr_t DLGC_WANTTAB = 0x0002;
inline constexpr intptr_t DLGC_WANTALLKEYS = 0x0004;
inline constexpr intptr_t DLGC_WANTCHARS = 0x0080;

// Scroll codes (low word of WM_HSCROLL and WM_VSCROLL's wParam).
inline constexpr int SB_LINEUP = 0;
// Horizontal and vertical scroll codes share values, so a switch on the code cannot list both
// names of a pair as separate cases.
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_LEFT = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_RIGHT = 7;
inline constexpr int SB_ENDSCROLL = 8;

// Virtual keys.
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12; // Alt
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_F1 = 0x70; // VK_F1 + n - 1 up to F24
inline constexpr int VK_NUMPAD0 = 0x60;

constexpr intptr_t MAKELPARAM(int low, int high)
{
    // Each part is masked to 16 bits before the high one is shifted, so a negative low word does
    // not spill upward, and the 32-bit result is sign-extended into intptr_t. Example: low -1 and
    // high 2 give 0x0002FFFF; low 0 and high -1 give 0xFFFF0000, a negative lParam.
    return intptr_t(int32_t((uint32_t(low) & 0xFFFF) | ((uint32_t(high) & 0xFFFF) << 16)));
}
constexpr uintptr_t MAKEWPARAM(int low, int high)
{
    // Passing through uint32_t zero-extends the packed value, so high -1 gives 0xFFFF0000 with no
    // upper bits set on a 64-bit build.
    return uintptr_t(uint32_t(MAKELPARAM(low, high)));
}
constexpr int LOWORD(uintptr_t value)
{
    return int(value & 0xFFFF);
}
constexpr int HIWORD(uintptr_t value)
{
    return int((value >> 16) & 0xFFFF);
}
// Signed coordinates of mouse messages.
constexpr int GET_X_LPARAM(intptr_t lParam)
{
    // Reinterpreting the low word as int16_t makes points left of the window negative: a low word
    // of 0xFFFB gives -5.
    return int(int16_t(lParam & 0xFFFF));
}
constexpr int GET_Y_LPARAM(intptr_t lParam)
{
    // The mask drops any sign bits the shift brings in before the int16_t cast restores the sign.
    return int(int16_t((lParam >> 16) & 0xFFFF));
}

} // namespace uilib
