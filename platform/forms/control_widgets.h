// What the parts of forms::Control share behind its public header: which kinds of control
// have which properties, the error for a property a kind lacks, the widget that draws a line
// and the one that shows a picture. Private to this folder.
#pragma once

#include "control.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <future>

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

// A label showing its picture stretched to its size. The stretched picture can be made ahead
// on a worker thread (scaleAhead) while the window is still being built and shown; the first
// paint then draws it instead of scaling the picture in front of the user. Same pixels either
// way: both scale the picture's image as the label itself does.
class PictureLabel : public QLabel
{
  public:
    explicit PictureLabel(QWidget* parent);
    ~PictureLabel() override;

    void scaleAhead();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // What the label shows at its present size; null when scaleAhead's picture does not fit.
    QPixmap scaledAhead();
    // Where the label draws its picture, as QLabel places it.
    QRect pictureRect() const;

    std::future<QImage> ahead_;
    QPixmap aheadPixmap_;
    qint64 aheadOf_ = 0; // cache key of the picture scaled ahead
};

} // namespace forms::detail
