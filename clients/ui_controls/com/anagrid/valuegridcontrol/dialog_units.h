// Dialog sizes given in dialog units turned into pixels for a font: a horizontal unit is a
// quarter of the font's average character width, a vertical one an eighth of its height,
// so a window laid out this way keeps its proportions with any font.
#pragma once

#include <QFont>
#include <QRect>

namespace valuegridcontrol
{

QRect DialogUnitsToPixels(const QFont& font, int x, int y, int width, int height);
// The system's default GUI font, which every child of the control's small windows gets.
QFont DefaultGuiFont();

} // namespace valuegridcontrol
