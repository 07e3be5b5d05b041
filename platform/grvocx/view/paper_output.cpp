/*
 * Paints a plot, lines of text and frames on a QPaintDevice, given in device units (millimetres or
 * pixels) that are scaled to the device's pixels by pixelsPerUnit. Painting starts lazily: each
 * drawing call gets its painter through painter(), which begins it and throws GrvocxError with the
 * stored message when the device refuses. end() or finish() close the document. The output is
 * registered with the engine while it is being constructed and unregistered before its painter
 * ends.
 */
#include "grvocx/view/paper_output.h"

#include "grvocx/error.h"

#include <QPaintDevice>

namespace grvocx::view
{

namespace
{
constexpr double kMmPerInch = 25.4;
// 72 points to the inch over 25.4 mm, about 2.835 points a millimetre.
constexpr double kPointsPerMm = 72 / kMmPerInch;
constexpr double kFramePenMm = 0.25;
constexpr double kClipMarginMm = 2;
} // namespace

// handle_ is declared last, so every other member exists before registerOutput sees this object.
PaperOutput::PaperOutput(QPaintDevice& device, DeviceUnits units)
    : device_(device), units_(units), handle_(registerOutput(*this))
{
}

PaperOutput::~PaperOutput()
{
    unregisterOutput(handle_);
    if (painter_.isActive())
        painter_.end();
}

bool PaperOutput::begin()
{
    // An active painter keeps any earlier error text; the call just succeeds.
    if (painter_.isActive())
        return true;
    if (!painter_.begin(&device_)) {
        error_ = QStringLiteral("The output device cannot be painted on (is the printer or the file ready?)");
        return false;
    }
    error_.clear();
    return true;
}

bool PaperOutput::end()
{
    // Nothing to end: the result is false only if an earlier begin() failed, so finish() still
    // throws that message.
    if (!painter_.isActive())
        return error_.isEmpty();
    if (!painter_.end()) {
        error_ = QStringLiteral("The document could not be finished");
        return false;
    }
    return true;
}

void PaperOutput::finish()
{
    if (!end())
        throw GrvocxError(error_.toStdString());
}

QPainter& PaperOutput::painter()
{
    if (!begin())
        throw GrvocxError(error_.toStdString());
    return painter_;
}

double PaperOutput::pixelsPerUnit() const
{
    // At 300 dpi in millimetres: 300 / 25.4 ≈ 11.81 pixels a unit; in pixels, 1.
    return units_ == DeviceUnits::Pixels ? 1.0 : device_.logicalDpiX() / kMmPerInch;
}

double PaperOutput::width() const
{
    return device_.width() / pixelsPerUnit();
}

double PaperOutput::height() const
{
    return device_.height() / (units_ == DeviceUnits::Pixels ? 1.0 : device_.logicalDpiY() / kMmPerInch);
}

double PaperOutput::unitsPerMm() const
{
    // Pixel units at 96 dpi give 96 / 25.4 ≈ 3.78 units a millimetre.
    return units_ == DeviceUnits::Millimetres ? 1.0 : device_.logicalDpiX() / kMmPerInch;
}

void PaperOutput::plot(const Grvocx& engine, const ViewTransform& placement)
{
    QPainter& p = painter();
    const double k = pixelsPerUnit();
    // Device units to the painter's pixels: the placement scaled, nothing else changes.
    ViewTransform px = placement;
    // At 300 dpi, a left of 10 mm becomes ≈118.1 pixels, and a scale of 0.5 mm a drawing unit
    // becomes ≈5.9 pixels.
    px.left *= k, px.top *= k, px.scale *= k;
    RenderOptions o;
    o.paper = true;
    o.references = engine.colorMode() == 1; // the cartography is printed on request only
    o.pixelsPerMm = device_.logicalDpiX() / kMmPerInch;
    o.greekBelowPx = 1.5;
    o.devicePrimitives = true;
    // 2 mm at 300 dpi is ≈23.6 pixels added on each side of the window.
    const double margin = kClipMarginMm * o.pixelsPerMm;
    p.save();
    // The window's edge cuts the drawing, not the pens of lines lying on it.
    p.setClipRect(QRectF(px.left, px.top, px.deviceWidth(), px.deviceHeight())
                      .adjusted(-margin, -margin, margin, margin));
    renderer_.invalidate(-1); // records may have changed since the last plot
    renderer_.paintReferences(p, engine, px, o);
    for (int layer : engine.layerNumbers())
        renderer_.paintLayer(p, engine, layer, px, o);
    p.restore();
}

void PaperOutput::text(double y, double x, const std::string& text, const DeviceFont& font)
{
    QPainter& p = painter();
    const double k = pixelsPerUnit();
    QFont f(QString::fromStdString(font.name));
    // The size is in points of paper whatever the device units are.
    f.setPixelSize(std::max(
        1, static_cast<int>(std::lround(font.points / kPointsPerMm * (device_.logicalDpiY() / kMmPerInch)))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    p.save();
    p.setFont(f);
    p.setPen(Qt::black);
    const QFontMetricsF m(f);
    // y is the text's top; the ascent moves it down to the baseline drawText expects.
    p.drawText(QPointF(x * k, y * k + m.ascent()), QString::fromStdString(text));
    p.restore();
}

QPen PaperOutput::framePen() const
{
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    // A cosmetic pen keeps this width in device pixels whatever the transform: 0.25 mm at 300 dpi
    // is ≈2.95 pixels.
    pen.setWidthF(kFramePenMm * device_.logicalDpiX() / kMmPerInch);
    return pen;
}

void PaperOutput::frame(double top, double left, double bottom, double right)
{
    QPainter& p = painter();
    const double k = pixelsPerUnit();
    p.save();
    p.setPen(framePen());
    p.setBrush(Qt::NoBrush);
    // normalized() draws the same rectangle when the corners are given swapped.
    p.drawRect(QRectF(QPointF(left * k, top * k), QPointF(right * k, bottom * k)).normalized());
    p.restore();
}

} // namespace grvocx::view
