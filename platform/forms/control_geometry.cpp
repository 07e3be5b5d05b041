// Position and size of a control in twips, and their placing in pixels; lines by their ends.
#include "control.h"

#include "control_widgets.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace forms
{

using detail::fail;
using detail::LineWidget;

namespace
{

int toPixels(double twips)
{
    // lround rounds halves away from zero, so 22.5 pixels becomes 23 and -22.5 becomes -23.
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

bool hasGeometry(ControlKind kind)
{
    // Menu items and timers have no place on the form; a line is placed by its two ends instead.
    return kind != ControlKind::MenuItem && kind != ControlKind::Timer && kind != ControlKind::Line;
}

} // namespace

void Control::requireGeometry(const char* property) const
{
    if (!hasGeometry(kind_))
        fail(*this, property);
}

void Control::requireLine(const char* property) const
{
    if (kind_ != ControlKind::Line)
        fail(*this, property);
}

double Control::Left() const
{
    requireGeometry("Left");
    return left_;
}

double Control::Top() const
{
    requireGeometry("Top");
    return top_;
}

double Control::Width() const
{
    requireGeometry("Width");
    return width_;
}

double Control::Height() const
{
    requireGeometry("Height");
    return height_;
}

void Control::SetLeft(double twips)
{
    // Top() checks the kind, so a menu item fails before anything changes; Move checks the kind
    // again.
    Move(twips, Top(), width_, height_);
}

void Control::SetTop(double twips)
{
    Move(Left(), twips, width_, height_);
}

void Control::SetWidth(double twips)
{
    Move(Left(), top_, twips, height_);
}

void Control::SetHeight(double twips)
{
    Move(Left(), top_, width_, twips);
}

void Control::Move(double left, double top, double width, double height)
{
    requireGeometry("Move");
    // A negative size is refused before any field changes, so a failed Move leaves the control as
    // it was; left and top may be negative.
    if (width < 0 || height < 0)
        throw PropertyError(QStringLiteral("%1: negative size").arg(name_).toStdString());
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyGeometry();
}

double Control::X1() const
{
    requireLine("X1");
    return x1_;
}

double Control::Y1() const
{
    requireLine("Y1");
    return y1_;
}

double Control::X2() const
{
    requireLine("X2");
    return x2_;
}

double Control::Y2() const
{
    requireLine("Y2");
    return y2_;
}

void Control::SetLine(double x1, double y1, double x2, double y2)
{
    // Any of the four ends is reported as X1 when the control is not a line.
    requireLine("X1");
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    applyGeometry();
}

void Control::applyGeometry()
{
    // Before the widget exists, or for kinds without one, only the stored twips change;
    // adoptWidget applies them later.
    if (!widget_)
        return;
    if (kind_ != ControlKind::Line) {
        widget_->setGeometry(toPixels(left_), toPixels(top_), toPixels(width_), toPixels(height_));
        return;
    }
    const QPoint a(toPixels(x1_), toPixels(y1_));
    const QPoint b(toPixels(x2_), toPixels(y2_));
    // The widget covers the bounding box of both ends: ends (10,40) and (30,5) give a box from
    // (10,5) to (30,40), and inside it the ends become (0,35) and (20,0).
    const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                    QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    auto* line = static_cast<LineWidget*>(widget_);
    line->setGeometry(box);
    line->from = a - box.topLeft();
    line->to = b - box.topLeft();
    // The ends can move inside a box that keeps its geometry, and then only this call repaints the
    // line.
    line->update();
}

} // namespace forms
