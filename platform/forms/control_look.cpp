// How a control looks: font, colours, alignment, picture and mouse cursor.
#include "control.h"

#include "control_widgets.h"

#include <QImageReader>
#include <QLabel>
#include <QLineEdit>

namespace forms
{

using detail::fail;
using detail::hasFont;
using detail::LineWidget;

namespace
{

bool hasPicture(ControlKind kind)
{
    return kind == ControlKind::PictureBox || kind == ControlKind::Image;
}

} // namespace

QWidget* Control::font_target() const
{
    // It also fails while the control has no widget yet.
    if (!hasFont(kind_) || !widget_)
        fail(*this, "Font");
    return widget_;
}

QString Control::FontName() const
{
    return font_target()->font().family();
}

float Control::FontSize() const
{
    return static_cast<float>(font_target()->font().pointSizeF());
}

bool Control::FontBold() const
{
    return font_target()->font().bold();
}

bool Control::FontItalic() const
{
    return font_target()->font().italic();
}

void Control::SetFont(const QString& name, float size, bool bold, bool italic)
{
    QWidget* target = font_target();
    // A size of zero or less is refused before the font changes.
    if (size <= 0)
        throw PropertyError(QStringLiteral("%1: font size %2").arg(name_).arg(size).toStdString());
    QFont font = target->font();
    font.setFamily(name);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    target->setFont(font);
}

void Control::SetFontSize(float points)
{
    QWidget* target = font_target();
    // Going through SetFont keeps the size check, and the other attributes keep their present
    // values.
    SetFont(target->font().family(), points, target->font().bold(), target->font().italic());
}

void Control::SetFontBold(bool bold)
{
    QWidget* target = font_target();
    QFont font = target->font();
    font.setBold(bold);
    target->setFont(font);
}

QWidget* Control::colourTarget(const char* property) const
{
    // fail never returns, so this case cannot run on into default.
    switch (kind_) {
    case ControlKind::MenuItem:
    case ControlKind::Timer:
    case ControlKind::Image:
        fail(*this, property);
    default:
        return widget_;
    }
}

QColor Control::ForeColor() const
{
    // A line keeps its colour in lineColour_ as well as on its widget.
    if (kind_ == ControlKind::Line)
        return lineColour_;
    if (kind_ == ControlKind::Shape)
        fail(*this, "ForeColor");
    QWidget* w = colourTarget("ForeColor");
    // The colour is read from the widget's foreground role, the role the widget draws its text
    // with.
    return w->palette().color(QPalette::Active, w->foregroundRole());
}

void Control::SetForeColor(const QColor& colour)
{
    if (kind_ == ControlKind::Line) {
        lineColour_ = colour;
        static_cast<LineWidget*>(widget_)->colour = colour;
        widget_->update();
        return;
    }
    if (kind_ == ControlKind::Shape)
        fail(*this, "ForeColor");
    QWidget* w = colourTarget("ForeColor");
    // The disabled look stays the platform's, as a disabled control is shown greyed.
    QPalette palette = w->palette();
    // WindowText is set as well as the widget's own foreground role, so the colour shows whichever
    // of the two the widget draws its text with.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, w->foregroundRole(), colour);
        palette.setColor(group, QPalette::WindowText, colour);
    }
    w->setPalette(palette);
}

QColor Control::BackColor() const
{
    if (kind_ == ControlKind::Line)
        fail(*this, "BackColor");
    QWidget* w = colourTarget("BackColor");
    return w->palette().color(QPalette::Active, w->backgroundRole());
}

void Control::SetBackColor(const QColor& colour)
{
    if (kind_ == ControlKind::Line)
        fail(*this, "BackColor");
    QWidget* w = colourTarget("BackColor");
    QPalette palette = w->palette();
    // With no colour group given, the colour applies to active, inactive and disabled alike.
    palette.setColor(w->backgroundRole(), colour);
    w->setPalette(palette);
    // The palette's background is painted only when auto-fill is on; a transparent label or shape
    // keeps it off, so the colour is stored but not drawn.
    if (!w->property("forms.transparent").toBool())
        w->setAutoFillBackground(true);
}

void Control::SetBackStyleTransparent(bool transparent)
{
    if (kind_ != ControlKind::Label && kind_ != ControlKind::Shape)
        fail(*this, "BackStyle");
    // SetBackColor reads this flag, so a later colour change does not turn the fill back on.
    widget_->setProperty("forms.transparent", transparent);
    widget_->setAutoFillBackground(!transparent);
}

void Control::SetAlignment(Qt::Alignment alignment)
{
    // The kind check matters because a picture's widget is a QLabel too; a multi-line text box is
    // a QPlainTextEdit and so has no Alignment.
    if (auto* label = qobject_cast<QLabel*>(widget_); label && kind_ == ControlKind::Label)
        label->setAlignment(alignment);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget_))
        edit->setAlignment(alignment);
    else
        fail(*this, "Alignment");
}

void Control::SetPicture(const QPixmap& picture)
{
    if (!hasPicture(kind_))
        fail(*this, "Picture");
    // Both picture kinds use a PictureLabel, which is a QLabel.
    static_cast<QLabel*>(widget_)->setPixmap(picture);
}

bool Control::LoadPicture(const QString& path)
{
    if (!hasPicture(kind_))
        fail(*this, "Picture");
    // A missing or unreadable file gives a null image; the picture then stays as it was and false
    // is returned.
    QImage image = ReadPicture(path);
    if (image.isNull())
        return false;
    SetPicture(QPixmap::fromImage(std::move(image)));
    return true;
}

QImage Control::ReadPicture(const QString& path)
{
    // A bitmap is read by Qt itself: with its format named and no guessing from the content,
    // the reader does not load every image plugin to ask it about the file first (the start
    // page would wait for that).
    QImageReader reader(path);
    if (path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) {
        reader.setFormat("bmp");
        reader.setAutoDetectImageFormat(false);
    }
    QImage image = reader.read();
    // Auto-detection is off only after the .bmp branch, so a second read happens only when a file
    // named .bmp failed to read as a bitmap.
    if (image.isNull() && !reader.autoDetectImageFormat())
        image = QImageReader(path).read(); // named .bmp but something else: read it as it is
    return image;
}

QPixmap Control::Picture() const
{
    if (!hasPicture(kind_))
        fail(*this, "Picture");
    return static_cast<QLabel*>(widget_)->pixmap();
}

void Control::ScalePictureAhead()
{
    if (!hasPicture(kind_))
        fail(*this, "Picture");
    // This only starts the scaling; the first paint at the same size uses its result.
    static_cast<detail::PictureLabel*>(widget_)->scaleAhead();
}

void Control::SetHandCursor(bool hand)
{
    if (!widget_)
        fail(*this, "MousePointer");
    // unsetCursor brings back the cursor the widget would have from its parent.
    if (hand)
        widget_->setCursor(Qt::PointingHandCursor);
    else
        widget_->unsetCursor();
}

} // namespace forms
