// The life of a control: creation by kind, its enabled and visible state, and the design
// values a reload of the window starts again from.
#include "control.h"

#include "control_widgets.h"

#include <QAction>

namespace forms
{

using detail::fail;
using detail::hasCaption;
using detail::hasFont;

Control::Control(Form& form, ControlKind kind, const QString& name, int index, Control* container)
    : form_(form), kind_(kind), name_(name), index_(index), container_(container)
{
    setObjectName(name);
    if (kind == ControlKind::MenuItem)
        createMenuItem();
    else if (kind != ControlKind::Timer)
        createWidget();
}

Control::~Control() = default;

// --- State -----------------------------------------------------------------------------

bool Control::Enabled() const
{
    if (action_)
        return action_->isEnabled();
    if (kind_ == ControlKind::Timer)
        return timerEnabled_;
    return widget_->isEnabled();
}

void Control::SetEnabled(bool enabled)
{
    if (action_)
        action_->setEnabled(enabled);
    else if (kind_ == ControlKind::Timer)
        timerEnabled_ = enabled;
    else
        widget_->setEnabled(enabled);
}

bool Control::Visible() const
{
    if (action_)
        return action_->isVisible();
    if (kind_ == ControlKind::Timer)
        fail(*this, "Visible");
    return !widget_->isHidden();
}

void Control::SetVisible(bool visible)
{
    if (action_)
        action_->setVisible(visible);
    else if (kind_ == ControlKind::Timer)
        fail(*this, "Visible");
    else
        widget_->setVisible(visible);
}

// --- Design state ----------------------------------------------------------------------

void Control::rememberDesign()
{
    Design d{left_,    top_, width_,    height_, x1_,   y1_,  x2_,  y2_, caption_, {},
             toolTip_, Tag,  DataField, {},      false, true, true, {},  false};
    if (widget_) {
        d.hasFont = hasFont(kind_);
        d.font = widget_->font();
        d.palette = widget_->palette();
        d.autoFill = widget_->autoFillBackground();
        d.visible = !widget_->isHidden();
        d.enabled = widget_->isEnabled();
    } else if (action_) {
        d.visible = action_->isVisible();
        d.enabled = action_->isEnabled();
    } else {
        d.enabled = timerEnabled_;
    }
    if (kind_ == ControlKind::TextBox)
        d.text = Text();
    design_ = d;
}

void Control::restoreDesign()
{
    if (!design_)
        return;
    const Design& d = *design_;
    left_ = d.left, top_ = d.top, width_ = d.width, height_ = d.height;
    x1_ = d.x1, y1_ = d.y1, x2_ = d.x2, y2_ = d.y2;
    Tag = d.tag;
    DataField = d.dataField;
    SetToolTipText(d.toolTip);
    if (hasCaption(kind_))
        SetCaption(d.caption);
    if (kind_ == ControlKind::TextBox)
        SetText(d.text);
    if (widget_) {
        if (d.hasFont)
            widget_->setFont(d.font);
        widget_->setPalette(d.palette);
        widget_->setAutoFillBackground(d.autoFill);
        widget_->setVisible(d.visible);
        widget_->setEnabled(d.enabled);
        applyGeometry();
    } else if (action_) {
        action_->setVisible(d.visible);
        action_->setEnabled(d.enabled);
    } else {
        timerEnabled_ = d.enabled;
    }
}

} // namespace forms
