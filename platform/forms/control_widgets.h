// What the parts of forms::Control share behind its public header: which kinds of control
// have which properties, the error for a property a kind lacks, and the widget that draws
// a line. Private to this folder.
#pragma once

#include "control.h"

#include <QColor>
#include <QPoint>
#include <QWidget>

namespace forms::detail
{

inline bool hasFont(ControlKind kind)
{
    switch (kind) {
    case ControlKind::MenuItem:
    case ControlKind::Timer:
    case ControlKind::Line:
    case ControlKind::Image:
    case ControlKind::Shape:
    case ControlKind::HScrollBar:
    case ControlKind::VScrollBar:
        return false;
    default:
        return true;
    }
}

inline bool hasCaption(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::CommandButton:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
    case ControlKind::Frame:
    case ControlKind::MenuItem:
        return true;
    default:
        return false;
    }
}

// Thrown for a property that this kind of control does not have.
[[noreturn]] inline void fail(const Control& control, const char* property)
{
    throw PropertyError(QStringLiteral("%1 has no property %2").arg(control.Name(), property).toStdString());
}

// A widget that only paints a line between two points of its own rectangle and lets the
// mouse through to what lies below.
class LineWidget : public QWidget
{
  public:
    using QWidget::QWidget;
    QPoint from, to;
    QColor colour = Qt::black;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace forms::detail
