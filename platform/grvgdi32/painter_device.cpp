/*
 * Puts the device's calls onto a QPainter, in device pixels. Lines gather in one pending
 * QPainterPath and reach the painter in a single drawPath at the next change of pen, before any
 * text, on flush() or in the destructor. moveTo only moves the position, and lineTo opens a new
 * subpath unless the path already ends there. Fonts become a QFont whose pixel size is scaled to
 * give the asked cell height, plus a horizontal stretch for the asked width, which text drawing
 * applies inside a saved painter state. Text colour and alignment live in the device; background
 * mode and colour are the painter's own.
 */
#include "grvgdi32/painter_device.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace grvgdi
{

namespace
{

QColor qcolor(DeviceColor c)
{
    return QColor(c.r, c.g, c.b);
}

DeviceColor deviceColor(const QColor& c)
{
    return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

QString qtext(std::string_view text)
{
    // The explicit length means the view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

PainterDevice::PainterDevice(QPainter& painter) : painter_(painter)
{
    // Only the painter pen's colour is kept; the other pen fields keep their defaults.
    pen_.color = deviceColor(painter.pen().color());
    // Nothing is pending yet, so setPen does not return early and puts the cosmetic pen on the
    // painter.
    setPen(pen_);
    // Text drawn before any setFont uses the painter's font, while font_ keeps its default.
    qfont_ = painter.font();
}

PainterDevice::~PainterDevice()
{
    // Sends lines still pending to the painter, which stays the caller's.
    flush();
}

void PainterDevice::flush()
{
    if (pending_.isEmpty())
        return;
    // With no brush the path is only stroked, never filled; the painter keeps this brush
    // afterwards.
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(pending_);
    pending_.clear();
    // The next lineTo then opens a new subpath.
    pendingAtPos_ = false;
}

bool PainterDevice::clipBox(DeviceRect& box) const
{
    QRectF r;
    // The clip's bounding rect is in logical coordinates; mapping it through the transform gives
    // device pixels.
    if (painter_.hasClipping())
        r = painter_.transform().mapRect(painter_.clipBoundingRect());
    else if (painter_.device())
        r = QRectF(0, 0, painter_.device()->width(), painter_.device()->height());
    else
        return false;
    // floor and ceil widen the box to whole pixels, so it never cuts into the clip.
    box = {static_cast<int32_t>(std::floor(r.left())), static_cast<int32_t>(std::floor(r.top())),
           static_cast<int32_t>(std::ceil(r.right())), static_cast<int32_t>(std::ceil(r.bottom()))};
    return true;
}

DevicePoint PainterDevice::moveTo(DevicePoint to)
{
    const DevicePoint previous = pos_;
    // A move to the current position keeps the run open, so the next lineTo extends the same
    // subpath.
    if (to != pos_)
        pendingAtPos_ = false;
    pos_ = to;
    return previous;
}

void PainterDevice::lineTo(DevicePoint to)
{
    // The pending path ends elsewhere, so a subpath is started at the current position.
    if (!pendingAtPos_)
        pending_.moveTo(pos_.x, pos_.y);
    pending_.lineTo(to.x, to.y);
    pendingAtPos_ = true;
    pos_ = to;
}

void PainterDevice::setPen(const DevicePen& pen)
{
    // The same pen with lines pending changes nothing, which keeps the run unbroken.
    if (pen == pen_ && !pending_.isEmpty())
        return;
    // Lines already pending were meant for the old pen, so they are drawn before it changes.
    flush();
    pen_ = pen;
    QPen p(qcolor(pen.color));
    p.setCosmetic(true);
    // Negative widths become 0, which Qt draws as a one-pixel cosmetic line.
    p.setWidth(std::max(pen.width, 0));
    p.setCapStyle(pen.width > 1 ? Qt::RoundCap : Qt::FlatCap);
    p.setJoinStyle(Qt::RoundJoin);
    painter_.setPen(p);
}

BackgroundMode PainterDevice::backgroundMode() const
{
    return painter_.backgroundMode() == Qt::OpaqueMode ? BackgroundMode::Opaque : BackgroundMode::Transparent;
}

BackgroundMode PainterDevice::setBackgroundMode(BackgroundMode mode)
{
    const BackgroundMode previous = backgroundMode();
    painter_.setBackgroundMode(mode == BackgroundMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    return previous;
}

DeviceColor PainterDevice::backgroundColor() const
{
    return deviceColor(painter_.background().color());
}

void PainterDevice::setFont(const DeviceFont& font)
{
    font_ = font;
    QFont f(QString::fromStdString(font.face));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    // A weight of 0 means 400; others are held to QFont's 1..1000 scale.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    // A positive height is the cell's: the font's pixel size is what gives that cell.
    const int asked = std::max(1, std::abs(font.height == 0 ? 16 : font.height));
    // The cell height is measured at pixel size 100 and scaled; for example, asked 20 with a
    // measured height of 117 gives lround(20 * 100 / 117) = 17. Heights of 0 or below set the
    // pixel size directly (0 gives 16).
    f.setPixelSize(100);
    const QFontMetricsF reference(f);
    const double cellPer100 = reference.height() > 0 ? reference.height() : 100;
    f.setPixelSize(
        std::max(1, static_cast<int>(std::lround(font.height > 0 ? asked * 100 / cellPer100 : asked))));
    qfont_ = f;
    const QFontMetricsF m(f);
    // For example, an asked width of 10 over an average of 8 gives 1.25; a width of 0 or below
    // keeps 1.
    stretch_ = font.width > 0 && m.averageCharWidth() > 0 ? font.width / m.averageCharWidth() : 1;
}

DeviceFontMetrics PainterDevice::fontMetrics() const
{
    const QFontMetricsF m(qfont_);
    // The outline ascent: how high capitals stand (the em's ascent without the cell's extra).
    const double outline = m.capHeight() > 0 ? m.capHeight() : m.ascent();
    // Only the average width is stretched; heights are not scaled.
    return {m.height(), m.ascent(), m.descent(), m.averageCharWidth() * stretch_, outline};
}

double PainterDevice::textExtent(std::string_view text) const
{
    return QFontMetricsF(qfont_).horizontalAdvance(qtext(text)) * stretch_;
}

DeviceColor PainterDevice::setTextColor(DeviceColor color)
{
    const DeviceColor previous = textColor_;
    textColor_ = color;
    return previous;
}

TextAlign PainterDevice::setTextAlign(TextAlign align)
{
    const TextAlign previous = align_;
    align_ = align;
    return previous;
}

void PainterDevice::drawText(DevicePoint at, std::string_view text, const DeviceColor* fill)
{
    // Pending lines go first, so they stay beneath the text in drawing order.
    flush();
    const QString s = qtext(text);
    const QFontMetricsF m(qfont_);
    const double advance = m.horizontalAdvance(s);
    // The offset is in unstretched units because it is applied after scale(); centred text with an
    // advance of 40 and a stretch of 1.5 starts 30 pixels to the left.
    const double dx = align_ == TextAlign::Center ? -advance / 2 : align_ == TextAlign::Right ? -advance : 0;
    // save/restore undoes the translation, rotation, scale, font and text pen.
    painter_.save();
    painter_.translate(at.x, at.y);
    // The escapement is in tenths of a degree; it is negated because Qt's positive rotation turns
    // clockwise on a y-down device.
    painter_.rotate(-font_.escapement / 10.0);
    painter_.scale(stretch_, 1);
    painter_.setFont(qfont_);
    if (fill) {
        QPainterPath path;
        // The baseline is placed at the ascent, so the reference point is the top of the cell.
        path.addText(QPointF(dx, m.ascent()), qfont_, s);
        // Filled text ignores the background mode and the text colour.
        painter_.fillPath(path, qcolor(*fill));
    } else {
        if (painter_.backgroundMode() == Qt::OpaqueMode)
            painter_.fillRect(QRectF(dx, 0, advance, m.height()), painter_.background());
        painter_.setPen(qcolor(textColor_));
        painter_.drawText(QPointF(dx, m.ascent()), s);
    }
    painter_.restore();
}

void PainterDevice::textOut(DevicePoint at, std::string_view text)
{
    drawText(at, text, nullptr);
}

void PainterDevice::fillText(DevicePoint at, std::string_view text, DeviceColor color)
{
    drawText(at, text, &color);
}

} // namespace grvgdi
