#pragma once
// Dialog controls are addressed by their numeric id, as in the dialog templates; on Qt the id
// is a dynamic property of the child widget.
class QWidget;

namespace uilib
{

void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);         // 0 when the widget has none
QWidget* FindControl(QWidget* dialog, int id); // direct or nested child, or nullptr

} // namespace uilib
