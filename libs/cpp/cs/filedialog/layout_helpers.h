// Placing our widgets among the file dialog's own: beside one of its children, in the same
// layout cell or right after it in its row.
#pragma once

class QWidget;

namespace filedialog_layout
{
// False when `existing` is missing or sits in no layout of its parent.
bool PlaceBeside(QWidget* existing, QWidget* added);
} // namespace filedialog_layout
