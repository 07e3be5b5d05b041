/*
 * Keeps a dialog control's numeric id as a dynamic property of its widget and looks widgets up by
 * that id among all descendants.
 */
#include "uilib/control_id.h"

#include <QVariant>
#include <QWidget>

namespace uilib
{

static constexpr const char* kIdProperty = "uilibControlId";

void SetControlId(QWidget* control, int id)
{
    control->setProperty(kIdProperty, id);
}

int ControlId(const QWidget* control)
{
    return control ? control->property(kIdProperty).toInt() : 0;
}

QWidget* FindControl(QWidget* dialog, int id)
{
    // Id 0 means the widget has no id, so it never matches.
    if (!dialog || id == 0)
        return nullptr;
    for (QWidget* child : dialog->findChildren<QWidget*>())
        if (ControlId(child) == id)
            return child;
    return nullptr;
}

} // namespace uilib
