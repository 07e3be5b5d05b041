// The style's standard icons, kept once made. A style may decode several image files each time
// it is asked for one of its icons (milliseconds for a few icons), and the dialog asks for the
// same icons at every opening.
#pragma once

#include <QIcon>
#include <QStyle>

namespace filedialog_icons
{
// What `style->standardIcon(which, nullptr, widget)` answers. Kept per style object, icon theme
// and layout direction; a style sheet's style is asked every time (its rules may name an icon
// per widget).
QIcon StandardIcon(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget = nullptr);
} // namespace filedialog_icons
