// Turning the mouse events of a control's widget into its Click, DblClick and MouseMove.
#include "control.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace forms
{

namespace
{

// Controls whose Click comes from the release of the mouse over them; the others have a
// signal of their own that also covers the keyboard.
bool clickOnRelease(ControlKind kind)
{
    switch (kind) {
    case ControlKind::CommandButton:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
    case ControlKind::ComboBox:
    case ControlKind::MenuItem:
    case ControlKind::Timer:
    case ControlKind::Line:
        return false;
    default:
        return true;
    }
}

// Passive controls swallow the mouse events they handled, so that the container below
// them (a picture box, the form's background) does not take them as its own too.
bool swallowsMouse(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::PictureBox:
    case ControlKind::Image:
    case ControlKind::Shape:
    case ControlKind::Frame:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Control::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonPress)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (!widget_ || !target || !widget_->isEnabled())
        return false;
    // An event that a control inside this one ignored comes up here too: it is not ours,
    // unless that control is disabled, which leaves the mouse to what holds it.
    if (Control* inner = FromWidget(target->childAt(mouse->position().toPoint()));
        inner && inner != this && inner->widget_->isEnabled())
        return false;

    switch (type) {
    case QEvent::MouseMove:
        emit MouseMove();
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && clickOnRelease(kind_) &&
            target->rect().contains(mouse->position().toPoint()))
            emit Click();
        break;
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        break;
    default:
        break;
    }
    return swallowsMouse(kind_);
}

} // namespace forms
