// Placing our widgets among the file dialog's own: beside one of its children, in the same
// layout cell or right after it in its row; and the dialog itself within its screen.
#pragma once

class QRect;
class QWidget;

namespace filedialog_layout
{
// False when `existing` is missing or sits in no layout of its parent.
bool PlaceBeside(QWidget* existing, QWidget* added);
// A window no larger than `area` (frame included, as far as its minimum size allows) and
// moved inside it.
void KeepWithin(QWidget* window, const QRect& area);
} // namespace filedialog_layout
