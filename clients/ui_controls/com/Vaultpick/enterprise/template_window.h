// Windows laid out as the library's dialog templates describe them: positions in dialog
// units of the window's font, controls addressed by their template id, texts from the
// module's string resources (the satellite's when one is chosen).
#pragma once

#include "com/types.h"

#include <QRect>
#include <QString>

#include <string>

class QWidget;

namespace vaultpick
{

// A rectangle of dialog units in pixels of the window's font: a horizontal unit is a
// quarter of the font's average character width, a vertical one an eighth of its height.
QRect DialogUnitsToPixels(const QWidget* window, const QRect& units);
// Gives the control its template id (0: none) and its place in dialog units.
void Place(QWidget* window, QWidget* control, int id, const QRect& units);
// A string resource of the module.
QString ResourceText(UINT id);

// The window's text (an edit's, a combo box's edit field, a button's, else the title):
// `text` first becomes empty; true when at least one character was read.
bool GetWindowTextAsString(const QWidget* window, std::u16string& text);

} // namespace vaultpick
