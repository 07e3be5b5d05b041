#pragma once
// Moving, re-fonting and centring the child windows of a dialog.
#include "com/font.h"

class QWidget;

namespace uilib
{

inline constexpr UINT WM_SETFONT = 0x0030;

// Moves the child by dx, dy in its parent's client coordinates, size unchanged.
void MoveDialogControl(QWidget* parent, QWidget* child, int dx, int dy);
// WM_SETFONT (font, redraw as 0 or 1) to each direct child, first to last; a child that
// answers no messages takes the font as a window control would.
void SetFontOnChildren(QWidget* window, HFONT font, bool redraw);
// Centres the child between top and bottom when it is shorter than that space; else it
// stays. Horizontal position and size are kept.
void CenterControlVertically(QWidget* parent, QWidget* child, int top, int bottom);

} // namespace uilib
