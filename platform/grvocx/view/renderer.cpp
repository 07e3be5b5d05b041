#include "grvocx/view/renderer.h"

#include "grvocx/large_pages.h"
#include "grvocx/parallel.h"
#include "grvocx/view/band_painters.h"

#include <grvgdi32/painter_device.h>
#include <grvgdi32/zgdi.h>

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>

#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <sstream>
#include <unordered_set>

namespace grvocx::view
{

namespace
{

constexpr double kDegree = std::numbers::pi / 180;
constexpr int kMaxNesting = 8; // blocks inside blocks deeper than this are left out
// Block contents drawn in one pass at most: nested inserts multiply (ten inserts on each of
// nine levels are a thousand million entities), and a redraw must stay quick whatever the file.
constexpr long kMaxExpandedEntities = 200000;
constexpr double kDashScreenPx = 10;      // dash length on screen
constexpr double kDashPaperMm = 3;        // dash length on paper
constexpr double kCullMarginPx = 4;       // lines reach this far past their boxes (pen width)
constexpr size_t kReferenceBatch = 16384; // background records drawn between two flushes of lines

// The device primitives' line type of a pen style: 0 solid, 1 dashed, 2 dotted, 3 dash-dot.
int16_t lineTypeOf(int style)
{
    if (style >= 1000)
        return 1;
    if (style == 0)
        return 2;
    if (style == 2)
        return 3;
    return 0;
}

// m.map(p), without a call into Qt for a transform that does not project (the view's own, a
// block's placed in it, turned or not): a repaint maps every point of every record in sight.
// The same sums in the same order as QTransform's, so the same point to the last bit.
inline QPointF mapped(const QTransform& m, QTransform::TransformationType type, QPointF p)
{
    if (type <= QTransform::TxScale)
        return {m.m11() * p.x() + m.dx(), m.m22() * p.y() + m.dy()};
    if (type == QTransform::TxProject)
        return m.map(p);
    return {m.m11() * p.x() + m.m21() * p.y() + m.dx(), m.m12() * p.x() + m.m22() * p.y() + m.dy()};
}

QTransform worldToDevice(const ViewTransform& t)
{
    return QTransform(t.scale, 0, 0, -t.scale, t.left - t.window.minX * t.scale,
                      t.top + t.window.maxY * t.scale);
}

// The pen of a named layer on the drawing layer ("0" when its own has none).
Pen penOf(const DrawingLayer& layer, std::string_view named)
{
    auto it = layer.pens.find(upper(named));
    if (it == layer.pens.end())
        it = layer.pens.find("0");
    return it == layer.pens.end() ? Pen{} : it->second;
}

// The record's style; color gets its own colour, else its pen's.
int styleOf(const Pen& pen, const Record& r, int& color)
{
    color = r.color != kColorByLayer && r.color != 0 ? r.color : pen.color;
    return pen.style;
}

int styleOf(const DrawingLayer& layer, const Record& r, int& color)
{
    return styleOf(penOf(layer, r.layer), r, color);
}

// What a record draws, told from its kind in one comparison (a repaint asks it of every
// record in sight).
enum class Shape { Other, Line, Arc, Circle, Text, Attrib, Point, Solid, Insert };
Shape shapeOf(std::string_view k)
{
    if (k.empty())
        return Shape::Other;
    auto is = [&](std::string_view name, Shape shape) { return k == name ? shape : Shape::Other; };
    switch (k[0]) {
    case 'L':
        return is(kind::Line, Shape::Line);
    case 'I':
        return is(kind::Insert, Shape::Insert);
    case 'T':
        return is(kind::Text, Shape::Text);
    case 'C':
        return is(kind::Circle, Shape::Circle);
    case 'P':
        return is(kind::Point, Shape::Point);
    case 'S':
        return is(kind::Solid, Shape::Solid);
    case 'A':
        return k.size() > 2 && k[2] == 'C' ? is(kind::Arc, Shape::Arc) : is(kind::Attrib, Shape::Attrib);
    default:
        return Shape::Other;
    }
}

// One paint pass: the painter, the engine, the options and the pen in use.
class Pass
{
  public:
    Pass(QPainter& p, const Grvocx& e, const ViewTransform& t, const RenderOptions& o, TextLayouts& texts)
        : p_(p), e_(e), o_(o), texts_(texts), toDevice_(worldToDevice(t)), linePen_(p.pen())
    {
        const double m = kCullMarginPx / t.scale;
        visible_ = {t.window.minX - m, t.window.minY - m, t.window.maxX + m, t.window.maxY + m};
        p_.setRenderHint(QPainter::Antialiasing, o.paper);
        p_.setBrush(Qt::NoBrush);
        if (o.devicePrimitives) {
            identityTransform();
            device_.emplace(p_);
            gdi_.emplace(&*device_);
        }
    }

    const Box& visible() const { return visible_; }
    const QTransform& toDevice() const { return toDevice_; }

    void usePen(int color, int style)
    {
        if (color == penColor_ && style == penStyle_)
            return;
        flushLines();
        penColor_ = color, penStyle_ = style;
        double width = 0;
        // Never thinner than a device pixel, so that a small picture of a page shows every line.
        if (o_.pixelsPerMm > 0 && e_.usesPenWidths())
            width = std::max(1.0, e_.penWidth(color) * 0.1 * o_.pixelsPerMm);
        const double dash = o_.pixelsPerMm > 0 ? kDashPaperMm * o_.pixelsPerMm : kDashScreenPx;
        QPen pen = makePen(paintColor(e_, color, o_.paper), width);
        textColor_ = pen.color();
        textPen_.reset();
        solid_ = !(style >= 1000 || style == 0 || style == 2) && width <= 1;
        if (gdi_) {
            const QColor c = pen.color();
            device_->setPen({static_cast<int32_t>(std::lround(width)),
                             {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                              static_cast<uint8_t>(c.blue())}});
            // A dash of 2 units: the same length as the painter's dashes.
            const double unit = std::clamp(dash / 2, 1.0, 8000.0);
            gdi_->InitLineType(lineTypeOf(style), static_cast<int16_t>(std::lround(unit)));
            return;
        }
        if (style >= 1000 || style == 0 || style == 2) {
            const double w = std::max(width, 1.0), d = dash / w;
            if (style >= 1000)
                pen.setDashPattern({d, d / 2});
            else if (style == 0)
                pen.setDashPattern({1, d / 3});
            else
                pen.setDashPattern({d, d / 3, 1, d / 3});
        }
        // Set on the painter when something is drawn with it: a run of texts between two
        // pens then costs no pen changes back and forth.
        linePen_ = std::move(pen);
        painterPen_ = PainterPen::Other;
    }

    // The pen lines and outlines are drawn with, on the painter.
    void useLinePen()
    {
        if (painterPen_ == PainterPen::Line)
            return;
        p_.setPen(linePen_);
        painterPen_ = PainterPen::Line;
    }

    // Lines wait in device units in a batch until the pen changes; the device primitives draw
    // them at once.
    void deviceLine(QPointF a, QPointF b)
    {
        if (gdi_) {
            identityTransform();
            gdi_->ZLineExt(a.x(), a.y(), b.x(), b.y());
            return;
        }
        lines_.emplace_back(a, b);
    }
    // The ellipse about c lies wholly inside the primitives' clip box.
    bool insideClip(QPointF c, double rx, double ry) const
    {
        const grvgdi::DeviceRect& box = gdi_->clipBox();
        rx = std::abs(rx), ry = std::abs(ry);
        return c.x() - rx >= box.left && c.x() + rx <= box.right && c.y() - ry >= box.top &&
               c.y() + ry <= box.bottom;
    }
    void identityTransform()
    {
        if (!p_.transform().isIdentity())
            p_.setTransform(QTransform());
    }
    void flushLines()
    {
        if (device_)
            device_->flush();
        if (lines_.empty())
            return;
        useLinePen();
        identityTransform();
        if (apart_) {
            for (const QLineF& line : lines_)
                p_.drawLines(&line, 1);
        } else {
            p_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
        }
        lines_.clear();
    }
    // Each line drawn on its own, as if alone: within one call Qt steps a line after another
    // one from what that one left (where its dashes stopped, its last pixel), so that a line's
    // pixels would depend on the lines drawn before it, and a part of a window painted again
    // would not come out as the whole window painted does. A call a line costs a few tenths
    // more than one call for all; the background, kept as a picture, keeps the one call.
    void drawLinesApart() { apart_ = true; }

    // A record drawn through m (its own coordinates to device).
    // block: the definition of an INSERT when the caller has looked it up already.
    void record(const Record& r, const QTransform& m, int color, int style, const Grvocx::Reference* ref,
                int depth, const BlockDef* block = nullptr)
    {
        const Shape sh = shapeOf(r.kind);
        if (sh == Shape::Line) {
            const QTransform::TransformationType type = m.type();
            deviceLine(mapped(m, type, QPointF(r.vx1, r.vy1)), mapped(m, type, QPointF(r.vx2, r.vy2)));
        } else if (gdi_ && (sh == Shape::Circle || sh == Shape::Arc) && m.m12() == 0 && m.m21() == 0 &&
                   !insideClip(m.map(QPointF(r.vx1, r.vy1)), r.rad * m.m11(), r.rad * m.m22())) {
            // Not turned and reaching past the clip box: an ellipse of the device's axes in
            // clipped chords. One wholly in sight needs no clipping and is drawn as a true
            // curve below, which keeps a plot with thousands of unit symbols small and fast.
            identityTransform();
            const QPointF c = m.map(QPointF(r.vx1, r.vy1));
            const double rx = r.rad * m.m11(), ry = r.rad * m.m22();
            if (sh == Shape::Circle)
                gdi_->ZEllipse(c.x(), c.y(), rx, ry);
            else
                gdi_->ZArc(c.x(), c.y(), rx, ry, r.vx2 * kDegree, r.vy2 * kDegree);
        } else if ((sh == Shape::Circle || sh == Shape::Arc) && flattensCurves()) {
            curve(r, m, sh == Shape::Circle);
        } else if (sh == Shape::Circle && m.m12() == 0 && m.m21() == 0 &&
                   std::abs(m.m11()) == std::abs(m.m22())) {
            // A circle not turned or stretched: drawn in device units, the cheapest way.
            flushLines();
            useLinePen();
            identityTransform();
            const double radius = std::abs(r.rad * m.m11());
            p_.drawEllipse(m.map(QPointF(r.vx1, r.vy1)), radius, radius);
        } else if (sh == Shape::Circle || sh == Shape::Arc) {
            flushLines();
            useLinePen();
            p_.setTransform(m);
            const QRectF box(r.vx1 - r.rad, r.vy1 - r.rad, 2 * r.rad, 2 * r.rad);
            if (sh == Shape::Circle) {
                p_.drawEllipse(box);
            } else {
                double span = std::fmod(r.vy2 - r.vx2, 360.0);
                if (span <= 0)
                    span += 360;
                // The drawing's y axis points up, the painter's down: angles turn the other way.
                p_.drawArc(box, static_cast<int>(std::lround(-r.vx2 * 16)),
                           static_cast<int>(std::lround(-span * 16)));
            }
        } else if (sh == Shape::Text || sh == Shape::Attrib) {
            text(r, m);
        } else if (sh == Shape::Point) {
            flushLines();
            useLinePen();
            identityTransform();
            const QPointF c = m.map(QPointF(r.vx1, r.vy1));
            p_.drawLine(c + QPointF(-2, 0), c + QPointF(2, 0));
            p_.drawLine(c + QPointF(0, -2), c + QPointF(0, 2));
        } else if (sh == Shape::Solid) {
            flushLines();
            double c[4] = {r.vx2, r.vy2, r.vx2, r.vy2};
            std::istringstream in(r.text.str());
            in.imbue(std::locale::classic());
            for (double& v : c)
                if (!(in >> v))
                    break;
            useLinePen();
            p_.setTransform(m);
            const QPointF pts[] = {{r.vx1, r.vy1}, {r.vx2, r.vy2}, {c[2], c[3]}, {c[0], c[1]}};
            p_.setBrush(p_.pen().color());
            p_.drawPolygon(pts, 4);
            p_.setBrush(Qt::NoBrush);
        } else if (sh == Shape::Insert) {
            insert(r, m, color, style, ref, depth, block);
        }
    }

    void insert(const Record& r, const QTransform& m, int color, int style, const Grvocx::Reference* ref,
                int depth, const BlockDef* block)
    {
        if (depth >= kMaxNesting || expanded_ >= kMaxExpandedEntities)
            return;
        const BlockDef* def = block ? block : ref ? findIn(*ref, r.block) : e_.findBlock(r.block);
        if (!def)
            return;
        // own coordinates -> drawing: scale about the base point, turn, move to the insertion point
        QTransform local;
        local.translate(r.vx1, r.vy1);
        local.rotate(r.rad);
        local.scale(r.vx2 == 0 ? 1 : r.vx2, r.vy2 == 0 ? 1 : r.vy2);
        local.translate(-def->base.x, -def->base.y);
        const QTransform inner = local * m;
        for (const auto& b : def->records) {
            if (b.is(kind::Block) || b.is(kind::Attdef))
                continue;
            if (++expanded_ > kMaxExpandedEntities)
                return;
            int c = b.color != kColorByLayer && b.color != 0 ? b.color : color;
            usePen(c, style);
            record(b, inner, c, style, ref, depth + 1);
        }
        usePen(color, style);
    }

    // On the screen a solid arc or circle goes into the batch of lines, cut into chords: drawn
    // as a curve, each costs a path and a stroke of its own, and a dense background holds
    // hundreds of thousands of them. Paper keeps true curves.
    bool flattensCurves() const { return solid_ && !o_.paper; }
    void curve(const Record& r, const QTransform& m, bool circle)
    {
        double from = 0, span = 360;
        if (!circle) {
            from = r.vx2;
            span = std::fmod(r.vy2 - r.vx2, 360.0);
            if (span <= 0)
                span += 360;
        }
        // Chords no further than a quarter of a pixel from the curve, at its largest radius
        // on the device.
        const double scale = std::max(std::hypot(m.m11(), m.m12()), std::hypot(m.m21(), m.m22()));
        const double radius = std::abs(r.rad) * scale;
        if (radius != chordRadius_) {
            // Curves come in runs of one radius on the device (a block's arcs, a drawing's).
            chordRadius_ = radius;
            chordStep_ = 2 * std::acos(std::clamp(1 - 0.25 / std::max(radius, 1e-9), -1.0, 1.0));
        }
        const int chords = std::clamp(static_cast<int>(std::ceil(span * kDegree / chordStep_)), 1, 1440);
        const QTransform::TransformationType type = m.type();
        // Each chord's end is the one before turned by the chord's angle about the centre: four
        // products a point instead of a cosine and a sine (a dense background holds hundreds
        // of thousands of arcs, each of many chords).
        const double turn = span * kDegree / chords;
        const double cosTurn = std::cos(turn), sinTurn = std::sin(turn);
        double c = std::cos(from * kDegree), s = std::sin(from * kDegree);
        auto at = [&] { return mapped(m, type, QPointF(r.vx1 + r.rad * c, r.vy1 + r.rad * s)); };
        QPointF last = at();
        for (int i = 1; i <= chords; ++i) {
            const double turned = c * cosTurn - s * sinTurn;
            s = s * cosTurn + c * sinTurn;
            c = turned;
            const QPointF next = at();
            lines_.emplace_back(last, next);
            last = next;
        }
    }

    void text(const Record& r, const QTransform& m)
    {
        const double h = r.vx2 != 0 ? std::abs(r.vx2) : 1;
        const double wf = r.is(kind::Text) && r.vy2 > 0 ? r.vy2 : 1;
        const double c = r.rad == 0 ? 1 : std::cos(r.rad * kDegree),
                     s = r.rad == 0 ? 0 : std::sin(r.rad * kDegree);
        const QPointF a = mapped(m, m.type(), QPointF(r.vx1, r.vy1));
        // The same for every text of its size and turn wherever it stands, so that the layout
        // made for one zoom serves all of them.
        auto linear = [&m](double x, double y) {
            return QPointF(m.m11() * x + m.m21() * y, m.m12() * x + m.m22() * y);
        };
        const QPointF ux = linear(c * h * wf, s * h * wf); // one height along
        const QPointF uy = linear(-s * h, c * h);          // one height up
        const double heightPx = std::hypot(uy.x(), uy.y());
        if (heightPx < 0.5 || r.text.empty())
            return;
        const TextFont& f = texts_.font();
        auto justAt = [&r](size_t i, char otherwise) {
            return r.just.size() > i ? static_cast<char>(std::toupper(static_cast<unsigned char>(r.just[i])))
                                     : otherwise;
        };
        const char hj = justAt(0, 'L'), vj = justAt(1, ' ');
        if (heightPx < o_.greekBelowPx) {
            // Too small to read: a bar where the text runs keeps the picture without the cost.
            const double run = f.advancePerChar * r.text.size() / f.capHeight; // in text heights
            const double from = hj == 'C' ? -run / 2 : hj == 'R' ? -run : 0;
            const double up = vj == 'U' || vj == 'T' ? -0.5 : vj == 'M' ? 0 : 0.5;
            const QPointF mid = a + uy * up;
            deviceLine(mid + ux * from, mid + ux * (from + run));
            return;
        }
        flushLines();
        // font units: x right, y down, the baseline at 0, the cap height = the text height
        const double k = 1 / f.capHeight;
        const QTransform shape(ux.x() * k, ux.y() * k, -uy.x() * k, -uy.y() * k, 0, 0);
        const double dy = vj == 'U' || vj == 'T' ? f.capHeight : vj == 'M' ? f.capHeight / 2 : 0;
        p_.setTransform(shape * QTransform::fromTranslate(a.x(), a.y()));
        if (!fontSet_) {
            p_.setFont(f.font); // the painter resolves a font anew at every set: once a pass
            fontSet_ = true;
        }
        if (gdi_) {
            // The device primitives draw through the painter too: its pen is left as they had it.
            const QPen pen = p_.pen();
            p_.setPen(textPen());
            drawText(r.text, shape, hj, dy);
            p_.setPen(pen);
            return;
        }
        if (painterPen_ != PainterPen::Text) {
            p_.setPen(textPen());
            painterPen_ = PainterPen::Text;
        }
        drawText(r.text, shape, hj, dy);
    }

    // The texts' pen, of the line pen's colour, made when a text first needs it.
    const QPen& textPen()
    {
        if (!textPen_)
            textPen_.emplace(textColor_); // as the painter makes a pen of a colour
        return *textPen_;
    }

    // A text in its own units (the painter's transform set), justified by hj, its baseline at dy.
    void drawText(std::string_view text, const QTransform& shape, char hj, double dy)
    {
        const TextFont& f = texts_.font();
        if (!p_.paintEngine()->isExtended()) {
            // A page or a recording lays the text out again wherever it is drawn: drawn as it
            // comes, it is laid out once, not once more for a layout kept to the end of the pass.
            const QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
            const double advance =
                hj == 'C' || hj == 'R' ? QFontMetricsF(f.font).horizontalAdvance(value) : 0;
            p_.drawText(QPointF(hj == 'C' ? -advance / 2 : hj == 'R' ? -advance : 0, dy), value);
            return;
        }
        const TextLayouts::Layout& layout = texts_.get(text, shape);
        const double dx = hj == 'C' ? -texts_.advance(layout) / 2 : hj == 'R' ? -texts_.advance(layout) : 0;
        TextLayouts::draw(p_, layout, QPointF(dx, dy - f.ascent)); // placed by its top
    }

    void ring(const QPolygonF& ring)
    {
        if (gdi_) {
            // Clipped to the device, then outlined through the line type.
            identityTransform();
            std::vector<grvgdi::GRVGDI_POINT> points;
            points.reserve(ring.size());
            for (const QPointF& v : ring) {
                const QPointF d = toDevice_.map(v);
                points.push_back({d.x(), d.y()});
            }
            auto n = static_cast<int32_t>(points.size());
            grvgdi::DevicePoint* clipped = gdi_->ZClipPoly(points.data(), n);
            gdi_->PolygonContour(clipped, n);
            grvgdi::ZGDI::ZFreeVtxs(clipped);
            return;
        }
        flushLines();
        useLinePen();
        p_.setTransform(toDevice_);
        p_.drawPolygon(ring);
    }

    void finish()
    {
        flushLines();
        useLinePen(); // the painter is left with the pen in use, as a caller may draw on
        identityTransform();
    }

  private:
    static const BlockDef* findIn(const Grvocx::Reference& ref, std::string_view name)
    {
        return ref.drawing->findBlock(name);
    }

    QPainter& p_;
    const Grvocx& e_;
    const RenderOptions& o_;
    TextLayouts& texts_;
    QTransform toDevice_;
    Box visible_;
    int penColor_ = -1, penStyle_ = -1;
    bool solid_ = false; // the pen draws solid lines a pixel wide
    long expanded_ = 0;  // block contents drawn so far in this pass
    QColor textColor_;
    // Which pen is on the painter: the line pen, the texts' pen (of the line pen's colour,
    // made when a text first needs it) or another.
    enum class PainterPen { Line, Text, Other };
    QPen linePen_;
    PainterPen painterPen_ = PainterPen::Line;
    std::optional<QPen> textPen_;
    bool fontSet_ = false; // the texts' font is on the painter
    std::vector<QLineF> lines_;
    bool apart_ = false;
    double chordRadius_ = -1, chordStep_ = 0; // the angle of a chord for the last radius
    std::optional<grvgdi::PainterDevice> device_;
    std::optional<grvgdi::ZGDI> gdi_; // after the device it draws on
};

// The colours the layer's entities are shown in for a time; nullptr when none is.
const std::map<std::string, int>* transientColorsOf(const RenderOptions& o, int layer)
{
    if (!o.transient)
        return nullptr;
    auto l = o.transient->find(layer);
    return l == o.transient->end() || l->second.empty() ? nullptr : &l->second;
}

// The entity's colour for a time, else `otherwise`.
int colorOf(const std::map<std::string, int>* transient, std::string_view id, int otherwise)
{
    if (!transient)
        return otherwise;
    auto c = transient->find(std::string(id));
    return c == transient->end() ? otherwise : c->second;
}

std::optional<int> transientColor(const RenderOptions& o, int layer, std::string_view id)
{
    const std::map<std::string, int>* colors = transientColorsOf(o, layer);
    if (!colors)
        return std::nullopt;
    auto c = colors->find(std::string(id));
    return c == colors->end() ? std::nullopt : std::optional<int>(c->second);
}

// A picture for the screen painted in memory, whose parts a view paints again where they changed.
bool onScreen(QPainter& p, const RenderOptions& o)
{
    return !o.paper && !o.devicePrimitives && p.paintEngine() &&
           p.paintEngine()->type() == QPaintEngine::Raster;
}

bool layerShown(const Grvocx& engine, const DrawingLayer& layer)
{
    return layer.bound() && (layer.displayName.empty() || engine.IsNamedLayerVisible(layer.displayName));
}

} // namespace

QColor paintColor(const Grvocx& engine, int index, bool paper)
{
    const Rgb c = engine.paletteColor(index);
    if (paper && c.r > 230 && c.g > 230 && c.b > 230)
        return Qt::black;
    return QColor(c.r, c.g, c.b);
}

QPen makePen(const QColor& color, double width)
{
    QPen pen(color);
    pen.setCosmetic(true);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void Renderer::invalidate(int layer)
{
    if (layer < 0)
        layers_.clear();
    else
        layers_.erase(layer);
}

void Renderer::displayChanged()
{
    for (auto& [number, p] : layers_)
        p.recheck = true;
}

bool Renderer::displayAsPrepared(const Grvocx& engine, const Prepared& p)
{
    if (p.pens != p.layer->pens)
        return false;
    return std::all_of(p.named.begin(), p.named.end(), [&](const auto& named) {
        return engine.IsNamedLayerVisible(named.first) == named.second;
    });
}

namespace
{
std::vector<QPolygonF> ringsOf(const Polygon& polygon)
{
    std::vector<QPolygonF> rings;
    for (const auto& c : polygon.contours) {
        QPolygonF ring;
        ring.reserve(static_cast<qsizetype>(c.points.size()));
        for (auto v : c.points)
            ring << QPointF(v.x, v.y);
        rings.push_back(std::move(ring));
    }
    return rings;
}
std::vector<QPolygonF> ringsOf(const DrawingLayer& layer, const std::string& id)
{
    return ringsOf(layer.polygonOf(id));
}
constexpr uint32_t kNoItem = UINT32_MAX;
// Gives back the pages wholly inside [start, start + bytes): they read as zeros once touched
// again. Advice only: nothing else changes.
void releasePages(void* start, size_t bytes)
{
    constexpr uintptr_t kPage = 4096;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kPage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}
// Share of the layer's cells in sight above which a walk over all items beats the index.
constexpr double kWalkAbove = 0.3;
// Items of a layer from which its grid is built aside: for fewer, building it when first
// needed costs less than a thread.
constexpr size_t kIndexAsideFrom = 4096;
} // namespace

// What the rows of one named layer, or the inserts of one block, share. Rows come in runs of
// one named layer and one block, so preparing a layer looks each up once a run instead of
// once a row (a name made upper case and found in a map, several times a row).
//
// Lookups of several threads may be used side by side: the engine's named layers and blocks
// are only read, but the block boxes it works out are kept in a cache it fills on first use,
// which is done under engineCaches, once a block for each lookups.
struct Renderer::Lookups {
    const Grvocx& engine;
    const DrawingLayer& layer;
    std::map<std::string, bool>& used; // every named layer looked up, with its visibility
    std::mutex* engineCaches;
    std::optional<std::string> named; // the named layer looked up last
    bool visible = true;
    Pen pen;
    std::optional<std::string> blockName; // the block looked up last
    const BlockDef* block = nullptr;
    const BlockDef* boxed = nullptr; // the block whose box is kept
    Box blockBox;
    std::map<const BlockDef*, Box> blockBoxes; // every block's looked up
    bool polygonsOnce = false;                 // no polygon has a second record: none is looked up

    Lookups(const Grvocx& e, const DrawingLayer& l, std::map<std::string, bool>& u,
            std::mutex* caches = nullptr)
        : engine(e), layer(l), used(u), engineCaches(caches)
    {
    }
    Lookups(const Lookups&) = delete; // the lookups above point at this one

    void useNamed(std::string_view name)
    {
        if (named && *named == name)
            return;
        named = name;
        visible = engine.IsNamedLayerVisible(name);
        pen = penOf(layer, name);
        used.try_emplace(std::string(name), visible);
    }
    const BlockDef* blockOf(std::string_view name)
    {
        if (!blockName || *blockName != name) {
            blockName = name;
            block = engine.findBlock(name);
        }
        return block;
    }
    Box inkOfBlock(const BlockDef& b)
    {
        if (boxed == &b)
            return blockBox;
        boxed = &b;
        auto [it, added] = blockBoxes.try_emplace(&b);
        if (added) {
            std::unique_lock<std::mutex> lock;
            if (engineCaches)
                lock = std::unique_lock(*engineCaches);
            it->second = engine.blockInkBox(b);
        }
        return blockBox = it->second;
    }
};

Box Renderer::inkBoxOf(const DrawingLayer& layer, size_t row, Lookups& lookups, Polygon* polygon)
{
    const Record& r = layer.row(row);
    if (r.is(kind::Polygon)) {
        Polygon made = layer.polygonOf(r.id);
        const Box box = made.bounds();
        if (polygon)
            *polygon = std::move(made);
        return box;
    }
    if (r.is(kind::Insert)) {
        const BlockDef* b = lookups.blockOf(r.block);
        return b ? insertExtents(r, lookups.inkOfBlock(*b), b->base) : recordExtents(r);
    }
    return inkExtents(r);
}

// The item a row is painted as; nothing for rows not painted (deleted, not entities, hidden
// named layers, the second and later records of a polygon).
std::optional<Renderer::Item> Renderer::itemOf(const DrawingLayer& layer, size_t row, Lookups& lookups,
                                               Polygon* polygon) const
{
    const Record& r = layer.row(row);
    if (r.deleted || r.section != "E")
        return std::nullopt;
    lookups.useNamed(r.layer);
    if (!lookups.visible)
        return std::nullopt;
    if (r.is(kind::Polygon) && !lookups.polygonsOnce)
        for (size_t n : layer.keyRows("E", r.id))
            if (n != row && n < row && !layer.row(n).deleted && layer.row(n).is(kind::Polygon))
                return std::nullopt; // one item per polygon: its first record
    Item item{inkBoxOf(layer, row, lookups, polygon), static_cast<uint32_t>(row), 7, 1};
    item.style = styleOf(lookups.pen, r, item.color);
    if (r.is(kind::Insert))
        item.block = lookups.blockOf(r.block);
    return item;
}

Renderer::Slice Renderer::prepareSlice(const Grvocx& engine, Prepared& p, size_t first, size_t last,
                                       std::mutex& engineCaches, bool polygonsOnce) const
{
    const DrawingLayer& layer = *p.layer;
    Slice slice;
    Lookups lookups(engine, layer, slice.named, &engineCaches);
    lookups.polygonsOnce = polygonsOnce;
    Polygon polygon;
    for (size_t row = first; row < last; ++row) {
        if (polygonsOnce) {
            // Shown or not: a hidden first record still stands for its polygon.
            const Record& r = layer.row(row);
            if (!r.deleted && r.section == "E" && r.is(kind::Polygon))
                slice.polygons.push_back(std::string_view(r.id));
        }
        auto item = itemOf(layer, row, lookups, &polygon);
        if (!item) {
            p.itemOf[row] = kNoItem;
            continue;
        }
        if (layer.row(row).is(kind::Polygon))
            slice.rings.emplace_back(layer.row(row).id, ringsOf(polygon));
        p.itemOf[row] = static_cast<uint32_t>(slice.items);
        p.items[first + slice.items++] = *item;
        slice.inserts += item->block != nullptr;
        widen(slice.extent, item->box);
    }
    return slice;
}

bool Renderer::polygonComesTwice(const std::vector<Slice>& slices)
{
    size_t polygons = 0;
    for (const Slice& slice : slices)
        polygons += slice.polygons.size();
    if (polygons < 2)
        return false;
    std::unordered_set<std::string_view> met;
    met.reserve(polygons);
    for (const Slice& slice : slices)
        for (std::string_view id : slice.polygons)
            if (!met.insert(id).second)
                return true;
    return false;
}

void Renderer::prepareAll(const Grvocx& engine, Prepared& p)
{
    const DrawingLayer& layer = *p.layer;
    awaitIndex(p, true);
    p.items.clear();
    p.rings.clear();
    p.gone = 0;
    p.inserts = 0;
    p.pens = layer.pens;
    p.named.clear();
    p.recheck = false;
    p.damage = {true, {}};
    p.grid.clear();
    p.indexed = false;
    p.extent = Box{};
    // Room for every row at once: growing a million items step by step copies them and faults
    // in their pages again and again. Room for half as many rows again, as the layer has: the
    // first entities added after opening move no item. The room is asked for in large pages and
    // sized without being written: each slice of rows writes the pages of its own items.
    const size_t rows = layer.rows().size(), room = rows + rows / 2;
    p.itemOf = {};
    p.itemOf.reserve(room);
    adviseLargePages(p.itemOf.data(), room * sizeof(uint32_t));
    p.itemOf.resize(rows);
    p.items.reserve(room);
    adviseLargePages(p.items.data(), room * sizeof(Item));
    p.items.resize(rows);
    // A large layer's rows are prepared in slices side by side. Slice k writes its items from
    // the place of its first row on (a row makes an item at most), and they are then moved up
    // behind those of the slices before it: the order of the rows is kept.
    const size_t threads = threadsFor(rows), per = (rows + threads - 1) / threads;
    auto firstOf = [&](size_t k) { return std::min(rows, k * per); };
    std::vector<Slice> slices(threads);
    std::mutex engineCaches;
    try {
        auto prepareSlices = [&](bool polygonsOnce) {
            onThreads(threads, [&](size_t k) {
                slices[k] = prepareSlice(engine, p, firstOf(k), firstOf(k + 1), engineCaches, polygonsOnce);
            });
        };
        // Tens of thousands of rooms cost a search of the keys each for a second record none
        // has: the ids met are checked for one coming twice instead.
        prepareSlices(true);
        if (polygonComesTwice(slices))
            prepareSlices(false);
        std::vector<size_t> placed(threads); // where slice k's items go
        size_t items = 0;
        for (size_t k = 0; k < threads; ++k) {
            placed[k] = items;
            const auto from = p.items.begin() + static_cast<std::ptrdiff_t>(firstOf(k));
            if (items < firstOf(k))
                std::copy(from, from + static_cast<std::ptrdiff_t>(slices[k].items),
                          p.items.begin() + static_cast<std::ptrdiff_t>(items));
            items += slices[k].items;
        }
        p.items.resize(items);
        // The pages past the items that slices wrote before their items moved up are given back.
        if (threads > 1)
            releasePages(p.items.data() + items, (rows - items) * sizeof(Item));
        onThreads(threads, [&](size_t k) {
            for (size_t row = firstOf(k); row < firstOf(k + 1); ++row)
                if (p.itemOf[row] != kNoItem)
                    p.itemOf[row] += static_cast<uint32_t>(placed[k]);
        });
    } catch (...) {
        // Half made: the layer is prepared anew at its next use.
        p.items.clear();
        p.itemOf.clear();
        p.layer = nullptr;
        throw;
    }
    for (Slice& slice : slices) {
        p.inserts += slice.inserts;
        p.extent.merge(slice.extent);
        p.named.merge(slice.named);
        // In the order of the rows, which mostly is that of the ids: each placed at the end
        // without a search from the root (a layer of rooms holds tens of thousands).
        for (auto& [id, rings] : slice.rings)
            p.rings.insert_or_assign(p.rings.end(), id, std::move(rings));
    }
    p.indexLater = p.items.size() >= kIndexAsideFrom;
}

void Renderer::widen(Box& extent, const Box& box)
{
    // As the grid sizes itself: boxes it keeps out count for nothing.
    if (std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) &&
        std::isfinite(box.maxY))
        extent.merge(box);
}

bool Renderer::fillGrid(Prepared& p, std::stop_token stop)
{
    // Item k's box is the grid's slot k, taken over rather than copied. A box the grid keeps
    // out (a gone item's is empty) leaves its slot empty, never handed out again: removing it
    // does nothing. Room for half as many items again: the first entities added after opening
    // move none of the grid's boxes.
    const size_t room = p.items.size() + p.items.size() / 2;
    std::vector<Box> boxes;
    boxes.reserve(room);
    adviseLargePages(boxes.data(), room * sizeof(Box));
    for (const Item& item : p.items)
        boxes.push_back(item.record == kGone ? Box{} : item.box);
    p.grid.build(std::move(boxes), stop);
    if (stop.stop_requested())
        return false;
    for (size_t k = 0; k < p.items.size(); ++k)
        p.items[k].slot = static_cast<SpatialGrid::Slot>(k);
    return true;
}

const SpatialGrid& Renderer::indexOf(Prepared& p)
{
    awaitIndex(p);
    if (!p.indexed)
        p.indexed = fillGrid(p);
    return p.grid;
}

void Renderer::indexAside(Prepared& p)
{
    p.indexedAside = false;
    p.indexing = std::jthread([&p](std::stop_token stop) {
        try {
            p.indexedAside = fillGrid(p, stop);
        } catch (...) {
            // Built again by the first paint that culls, which tells what failed.
            p.grid.clear();
        }
    });
}

void Renderer::buildIndexesAside()
{
    for (auto& [number, p] : layers_) {
        if (!p.indexLater)
            continue;
        p.indexLater = false;
        if (p.layer && !p.indexed && !p.indexing.joinable())
            indexAside(p);
    }
}

void Renderer::awaitIndex(Prepared& p, bool stop)
{
    if (!p.indexing.joinable())
        return;
    if (stop)
        p.indexing.request_stop();
    p.indexing.join();
    if (p.indexedAside && !stop)
        p.indexed = true;
    else
        p.grid.clear();
    p.indexedAside = false;
}

double Renderer::coverage(const Prepared& p, const Box& window)
{
    if (p.indexed)
        return p.grid.coverage(window);
    const Box& e = p.extent;
    if (e.empty() || window.empty())
        return 0;
    const double w = e.maxX - e.minX, h = e.maxY - e.minY;
    const double x = std::clamp(window.maxX, e.minX, e.maxX) - std::clamp(window.minX, e.minX, e.maxX);
    const double y = std::clamp(window.maxY, e.minY, e.maxY) - std::clamp(window.minY, e.minY, e.maxY);
    // A layer with no width or height is covered along its other side alone.
    return (w > 0 ? x / w : 1) * (h > 0 ? y / h : 1);
}

namespace
{
// Boxes of damage kept a layer: beyond, they are kept as the one box around them all.
constexpr size_t kDamageBoxes = 64;
} // namespace

void Renderer::damaged(Prepared& p, const Box& box)
{
    if (p.damage.all || box.empty())
        return;
    std::vector<Box>& boxes = p.damage.boxes;
    if (boxes.size() < kDamageBoxes) {
        boxes.push_back(box);
        return;
    }
    Box around = box;
    for (const Box& b : boxes)
        around.merge(b);
    boxes.assign(1, around);
}

void Renderer::dropItem(Prepared& p, size_t row)
{
    if (row >= p.itemOf.size() || p.itemOf[row] == kNoItem)
        return;
    Item& item = p.items[p.itemOf[row]];
    damaged(p, item.box);
    if (p.indexed)
        p.grid.remove(item.slot);
    item.record = kGone;
    p.itemOf[row] = kNoItem;
    ++p.gone;
    p.inserts -= item.block != nullptr;
}

bool Renderer::prepareEntity(const Grvocx& engine, Prepared& p, const std::string& id)
{
    const DrawingLayer& layer = *p.layer;
    if (p.itemOf.size() < layer.rows().size())
        p.itemOf.resize(layer.rows().size(), kNoItem);
    p.rings.erase(id);
    Lookups lookups(engine, layer, p.named);
    for (size_t row : layer.keyRows("E", id)) {
        uint32_t& at = p.itemOf[row];
        Polygon polygon;
        auto item = itemOf(layer, row, lookups, &polygon);
        if (item && layer.row(row).is(kind::Polygon))
            p.rings[id] = ringsOf(polygon);
        if (at != kNoItem) {
            if (!item) {
                dropItem(p, row);
                continue;
            }
            Item& old = p.items[at];
            damaged(p, old.box);
            damaged(p, item->box);
            widen(p.extent, item->box);
            if (p.indexed)
                p.grid.remove(old.slot);
            p.inserts -= old.block != nullptr;
            p.inserts += item->block != nullptr;
            old = *item; // changed in place: it keeps its turn
            if (p.indexed)
                old.slot = p.grid.insert(old.box, at);
            continue;
        }
        if (!item)
            continue;
        // A new item is painted last: its row must come after every other item's.
        for (auto it = p.items.rbegin(); it != p.items.rend(); ++it)
            if (it->record != kGone) {
                if (it->record > row)
                    return false;
                break;
            }
        at = static_cast<uint32_t>(p.items.size());
        if (p.indexed)
            item->slot = p.grid.insert(item->box, at);
        widen(p.extent, item->box);
        damaged(p, item->box);
        p.inserts += item->block != nullptr;
        p.items.push_back(*item);
    }
    return true;
}

Renderer::Prepared& Renderer::prepared(const Grvocx& engine, int number)
{
    const DrawingLayer* layer = engine.layer(number);
    Prepared& p = layers_[number];
    if (p.layer != layer) {
        awaitIndex(p, true);
        p = Prepared{};
    }
    p.layer = layer;
    if (!layer)
        return p;
    std::vector<std::string> ids;
    std::vector<size_t> dropped;
    bool followed = layer->changesSince(p.stamp, ids, dropped);
    // Following edits changes the items: the grid built aside from them is waited for.
    if (followed && (!ids.empty() || !dropped.empty()))
        awaitIndex(p);
    if (p.recheck) {
        p.recheck = false;
        followed = followed && displayAsPrepared(engine, p);
    }
    if (followed) {
        for (size_t row : dropped)
            dropItem(p, row);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (const auto& id : ids)
            if (!(followed = prepareEntity(engine, p, id)))
                break;
        // Items of gone entities cost a walk: once they are half, prepare again.
        followed = followed && p.gone <= p.items.size() / 2 + 1024;
    }
    if (!followed)
        prepareAll(engine, p);
    return p;
}

void Renderer::paintBackground(QPainter& p, const Grvocx& engine, const QRectF& device) const
{
    const Rgb c = engine.backgroundColor();
    p.fillRect(device, QColor(c.r, c.g, c.b));
}

namespace
{
// The picture p paints on when parts of it can be painted by other painters side by side: a
// picture in memory painted as a whole (no clip, no world transform, plain drawing over what is
// there), one device pixel a unit. Otherwise nullptr.
QImage* pictureOf(QPainter& p)
{
    QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image || p.paintEngine()->type() != QPaintEngine::Raster)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    // The other painters start as a new painter does: a painter set otherwise paints alone.
    static const QPainter::RenderHints freshHints = [] {
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        return QPainter(&one).renderHints();
    }();
    if (!image->isDetached() || image->devicePixelRatio() != 1 || p.hasClipping() ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1 ||
        !p.worldTransform().isIdentity() || !p.combinedTransform().isIdentity() ||
        p.backgroundMode() != Qt::TransparentMode || p.renderHints() != freshHints ||
        p.brushOrigin() != QPointF())
        return nullptr;
    return image;
}

// How many block records painting an insert of def at that depth draws, as Pass::insert counts
// them (nested inserts with what they draw), counted up to a little past `limit`.
long expansionOf(const Grvocx& engine, const BlockDef& def, int depth, long limit,
                 std::map<std::pair<const BlockDef*, int>, long>& known)
{
    if (depth >= kMaxNesting)
        return 0;
    if (const auto found = known.find({&def, depth}); found != known.end())
        return found->second;
    long drawn = 0;
    for (const Record& b : def.records) {
        if (b.is(kind::Block) || b.is(kind::Attdef))
            continue;
        ++drawn;
        if (b.is(kind::Insert))
            if (const BlockDef* inner = engine.findBlock(b.block))
                drawn += expansionOf(engine, *inner, depth + 1, limit, known);
        if (drawn > limit)
            break;
    }
    return known[{&def, depth}] = drawn;
}
// Records of the shown backgrounds from which a picture is painted in bands by several threads.
constexpr size_t kBandsFrom = 8192;
} // namespace

size_t Renderer::paintReferenceRecords(QPainter& p, const Grvocx& engine, const ViewTransform& t,
                                       const RenderOptions& o, const Box& window, TextLayouts& texts,
                                       const std::function<bool(const Box&)>& counts)
{
    Pass pass(p, engine, t, o, texts);
    size_t drawn = 0, counted = 0;
    Record r;
    // Every reference drawing that is shown, in the colour it was attached with: the records
    // its index finds in the window, in file order, each drawn as the reader made it (given
    // back by the compact form into one record reused).
    for (const Grvocx::Reference* ref : engine.references()) {
        if (!engine.IsNamedLayerVisible(ref->name))
            continue;
        const ReferenceDrawing& drawing = *ref->drawing;
        pass.usePen(ref->colorIndex, 1);
        auto paint = [&](size_t n) {
            // Lines are drawn in batches of a bounded size: a whole background in sight would
            // otherwise gather millions of them in memory before the first is drawn.
            if (++drawn % kReferenceBatch == 0)
                pass.flushLines();
            drawing.recordToPaint(n, r);
            pass.record(r, pass.toDevice(), ref->colorIndex, 1, ref, 0, drawing.blockOf(n));
        };
        if (!counts) {
            drawing.forEachIn(window, [&](size_t n) {
                ++counted;
                paint(n);
            });
            continue;
        }
        drawing.forEachBoxIn(window, [&](size_t n, const Box& box) {
            if (counts(box))
                ++counted;
            paint(n);
        });
    }
    pass.finish();
    return counted;
}

void Renderer::paintReferences(QPainter& p, const Grvocx& engine, const ViewTransform& t,
                               const RenderOptions& o)
{
    referenceRecordsPainted_ = 0;
    if (!o.references)
        return;
    const double margin = kCullMarginPx / t.scale;
    const Box visible{t.window.minX - margin, t.window.minY - margin, t.window.maxX + margin,
                      t.window.maxY + margin};
    // A large background is painted in bands of rows of the picture by several threads. Until
    // its index is there, each band walks every record for those in its rows: a walk costs
    // far less than painting what it finds, which the bands share.
    size_t records = 0;
    for (const Grvocx::Reference* ref : engine.references())
        if (engine.IsNamedLayerVisible(ref->name))
            records += ref->drawing->size();
    QImage* picture = records >= kBandsFrom ? pictureOf(p) : nullptr;
    const size_t threads = sharingThreads();
    if (!picture || threads < 2 || picture->height() < 2) {
        referenceRecordsPainted_ =
            paintReferenceRecords(p, engine, t, o, visible, texts_, {}); // every record counts
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, o.paper);
    p.setBrush(Qt::NoBrush);
    p.setTransform(QTransform());
    if (!bandPainters_ || bandPainters_->size() != threads)
        bandPainters_ = std::make_unique<BandPainters>(threads);

    // Band k: the rows from k * rowsPerBand, and the part of the window they show (the first
    // band reaching up and the last down without end, so that every record in sight is in one).
    // One band a thread: a record reaching into several bands is drawn by each, and thinner
    // bands cost more in records drawn twice than they win in sharing out.
    const int height = picture->height();
    const size_t bands = std::min<size_t>(threads, static_cast<size_t>(height));
    const int rowsPerBand = static_cast<int>((static_cast<size_t>(height) + bands - 1) / bands);
    auto worldY = [&](double row) { return t.window.maxY - (row - t.top) / t.scale; };
    auto bandOf = [&](double y) {
        const double row = t.top + (t.window.maxY - y) * t.scale;
        return static_cast<size_t>(
            std::clamp(std::floor(row / rowsPerBand), 0.0, static_cast<double>(bands - 1)));
    };
    std::vector<size_t> counted(bands);
    uchar* const bits = picture->bits();
    const auto stride = picture->bytesPerLine();
    const QPainter::RenderHints hints = p.renderHints();
    // Band k is always painted by the same thread, which keeps the layouts of its texts.
    const size_t painters = bandPainters_->size();
    bandPainters_->run([&](size_t thread, TextLayouts& texts) {
        for (size_t band = thread; band < bands; band += painters) {
            const int top = static_cast<int>(band) * rowsPerBand, rows = std::min(rowsPerBand, height - top);
            if (rows <= 0)
                continue;
            Box window = visible;
            if (band > 0)
                window.maxY = std::min(window.maxY, worldY(top) + margin);
            if (band + 1 < bands)
                window.minY = std::max(window.minY, worldY(top + rows) - margin);
            if (window.minY > window.maxY)
                continue;
            // The whole picture, clipped to the band's rows by a clip that Qt keeps as a mask
            // of spans, so that texts and curves come out as one painter draws them (on a
            // picture of the band's rows alone, Qt places them a fraction aside). Only a line
            // cut at the band's edge is stepped from where it enters, and can lie a pixel aside.
            QImage whole(bits, picture->width(), height, stride, picture->format());
            QPainter painter(&whole);
            painter.setRenderHints(hints);
            QPainterPath clip;
            clip.addRect(0, top, picture->width(), rows);
            painter.setClipPath(clip);
            // A record met by several bands is counted by the one showing its top in sight.
            counted[band] = paintReferenceRecords(painter, engine, t, o, window, texts, [&](const Box& b) {
                return bandOf(std::min(b.maxY, visible.maxY)) == band;
            });
        }
    });
    for (size_t n : counted)
        referenceRecordsPainted_ += n;
}

void Renderer::paintLayer(QPainter& p, const Grvocx& engine, int number, const ViewTransform& t,
                          const RenderOptions& o, const Box* within)
{
    Prepared& prep = prepared(engine, number);
    if (!prep.layer || !layerShown(engine, *prep.layer))
        return;
    if (!within && paintInBands(p, engine, number, prep, t, o))
        return;
    paintItems(p, engine, number, prep, t, o, within, texts_, true);
}

void Renderer::paintItems(QPainter& p, const Grvocx& engine, int number, Prepared& prep,
                          const ViewTransform& t, const RenderOptions& o, const Box* within,
                          TextLayouts& texts, bool mayCull) const
{
    Pass pass(p, engine, t, o, texts);
    if (onScreen(p, o))
        pass.drawLinesApart(); // a part of the picture painted again comes out as the whole does
    Box sight = pass.visible();
    if (within) {
        // What inks the part reaches it within the margin the whole window is culled with.
        const double m = kCullMarginPx / t.scale;
        sight = {std::max(sight.minX, within->minX - m), std::max(sight.minY, within->minY - m),
                 std::min(sight.maxX, within->maxX + m), std::min(sight.maxY, within->maxY + m)};
        if (sight.empty()) {
            pass.finish();
            return;
        }
    }
    const DrawingLayer& layer = *prep.layer;
    const std::map<std::string, int>* transient = transientColorsOf(o, number); // looked up once
    auto paint = [&](const Item& item) {
        const Record& r = layer.row(item.record);
        if (r.deleted || r.section.size() != 1 || r.section[0] != 'E')
            return; // its key changed away from the entities; prepared again with them
        const int color = colorOf(transient, r.id, item.color);
        pass.usePen(color, item.style);
        if (r.is(kind::Polygon)) {
            for (const auto& ring : prep.rings.at(r.id.str()))
                pass.ring(ring);
        } else {
            pass.record(r, pass.toDevice(), color, item.style, nullptr, 0, item.block);
        }
    };
    if (!mayCull || coverage(prep, sight) > kWalkAbove) {
        for (const Item& item : prep.items)
            if (item.record != kGone && intersects(item.box, sight))
                paint(item);
    } else {
        // What is in sight, in the order of painting.
        std::vector<unsigned> inSight;
        indexOf(prep).query(sight, [&](unsigned k) { inSight.push_back(k); });
        std::sort(inSight.begin(), inSight.end());
        for (unsigned k : inSight)
            paint(prep.items[k]);
    }
    pass.finish();
}

bool Renderer::mayExpandPastCap(const Grvocx& engine, const Prepared& prep)
{
    // One painter stops drawing block contents at the cap, in the order of the items; bands,
    // each counting its own, would draw past it. A layer whose inserts may reach it paints alone.
    if (prep.inserts == 0)
        return false; // a walk over a million texts for none
    std::map<std::pair<const BlockDef*, int>, long> known;
    long drawn = 0;
    for (const Item& item : prep.items)
        if (item.record != kGone && item.block &&
            (drawn += expansionOf(engine, *item.block, 0, kMaxExpandedEntities, known)) >
                kMaxExpandedEntities)
            return true;
    return false;
}

bool Renderer::paintInBands(QPainter& p, const Grvocx& engine, int number, Prepared& prep,
                            const ViewTransform& t, const RenderOptions& o)
{
    // Only a picture for the screen, whose lines are drawn apart: there each band comes out
    // as one painter paints it. Only when the window shows much of a large layer: a window
    // showing a little of it finds its items through the index, which is not shared.
    const double margin = kCullMarginPx / t.scale;
    const Box visible{t.window.minX - margin, t.window.minY - margin, t.window.maxX + margin,
                      t.window.maxY + margin};
    if (prep.items.size() - prep.gone < kParallelFrom || !onScreen(p, o) ||
        coverage(prep, visible) <= kWalkAbove)
        return false;
    QImage* picture = pictureOf(p);
    const size_t threads = sharingThreads();
    if (!picture || threads < 2 || picture->height() < 2 || mayExpandPastCap(engine, prep))
        return false;
    if (!bandPainters_ || bandPainters_->size() != threads)
        bandPainters_ = std::make_unique<BandPainters>(threads);

    // Band k: the rows from k * rowsPerBand. Each band paints whole every item that may ink its
    // rows, unclipped: a line cut by a clip is stepped from where it enters and can lie a pixel
    // aside. The first band paints on the picture, each other on a picture of its own that holds
    // the band's rows of the picture, whose rows are then copied back: what a band paints past
    // its rows lands where another band's rows are copied over it.
    const int height = picture->height();
    const size_t bands = std::min<size_t>(threads, static_cast<size_t>(height));
    const int rowsPerBand = static_cast<int>((static_cast<size_t>(height) + bands - 1) / bands);
    bandPictures_.resize(bands - 1);
    uchar* const bits = picture->bits();
    const auto stride = picture->bytesPerLine();
    auto rowsOf = [&](size_t band) {
        const int top = static_cast<int>(band) * rowsPerBand;
        return std::pair(top, std::clamp(height - top, 0, rowsPerBand));
    };
    auto copyRows = [&](size_t band, bool back) {
        const auto [top, rows] = rowsOf(band);
        QImage& own = bandPictures_[band - 1];
        const auto bytes = static_cast<size_t>(std::min(stride, own.bytesPerLine()));
        for (int y = top; y < top + rows; ++y) {
            uchar* const at = bits + static_cast<std::ptrdiff_t>(y) * stride;
            if (back)
                std::memcpy(at, own.constScanLine(y), bytes);
            else
                std::memcpy(own.scanLine(y), at, bytes);
        }
    };
    const size_t painters = bandPainters_->size();
    auto forBands = [&](auto&& work) {
        bandPainters_->run([&](size_t thread, TextLayouts& texts) {
            for (size_t band = thread; band < bands; band += painters)
                if (rowsOf(band).second > 0)
                    work(band, texts);
        });
    };
    // Made on the threads that fill them; kept for the next paint of the same size.
    forBands([&](size_t band, TextLayouts&) {
        if (band == 0)
            return;
        QImage& own = bandPictures_[band - 1];
        if (own.size() != picture->size() || own.format() != picture->format())
            own = QImage(picture->size(), picture->format());
        copyRows(band, false);
    });
    const QPainter::RenderHints hints = p.renderHints();
    auto worldY = [&](double row) { return t.window.maxY - (row - t.top) / t.scale; };
    forBands([&](size_t band, TextLayouts& texts) {
        const auto [top, rows] = rowsOf(band);
        constexpr double kBeyond = std::numeric_limits<double>::infinity();
        const Box within{-kBeyond, band + 1 < bands ? worldY(top + rows) : -kBeyond, kBeyond,
                         band > 0 ? worldY(top) : kBeyond};
        QImage onPicture;
        if (band == 0)
            onPicture = QImage(bits, picture->width(), height, stride, picture->format());
        QImage& whole = band == 0 ? onPicture : bandPictures_[band - 1];
        QPainter painter(&whole);
        painter.setRenderHints(hints);
        paintItems(painter, engine, number, prep, t, o, &within, texts, false);
    });
    forBands([&](size_t band, TextLayouts&) {
        if (band > 0)
            copyRows(band, true);
    });
    // The painter is left as one painting leaves it: with the pen of the last item painted.
    Pass pass(p, engine, t, o, texts_);
    const DrawingLayer& layer = *prep.layer;
    for (auto it = prep.items.rbegin(); it != prep.items.rend(); ++it) {
        if (it->record == kGone || !intersects(it->box, visible))
            continue;
        const Record& r = layer.row(it->record);
        if (r.deleted || r.section != "E")
            continue;
        pass.usePen(colorOf(transientColorsOf(o, number), r.id, it->color), it->style);
        break;
    }
    pass.finish();
    return true;
}

Renderer::Damage Renderer::takeDamage(const Grvocx& engine, int number)
{
    prepared(engine, number); // the edits followed
    Damage taken = std::move(layers_[number].damage);
    layers_[number].damage = {};
    return taken;
}

void Renderer::forgetDamage(int number)
{
    for (auto& [n, p] : layers_)
        if (number < 0 || n == number)
            p.damage = {};
}

Box Renderer::entityBox(const Grvocx& engine, int number, const std::string& id) const
{
    Box box;
    const DrawingLayer* layer = engine.layer(number);
    if (!layer)
        return box;
    std::map<std::string, bool> named;
    Lookups lookups(engine, *layer, named);
    for (size_t row : layer->recordsOf("E", id))
        box.merge(inkBoxOf(*layer, row, lookups));
    return box;
}

bool Renderer::paintsNothing(const Grvocx& engine, int number)
{
    const Prepared& p = prepared(engine, number);
    return !p.layer || !layerShown(engine, *p.layer) || p.items.size() == p.gone;
}

void Renderer::paintEntity(QPainter& p, const Grvocx& engine, int number, const std::string& id,
                           std::optional<int> color, const ViewTransform& t, const RenderOptions& o)
{
    const DrawingLayer* layer = engine.layer(number);
    if (!layer || !layerShown(engine, *layer))
        return;
    Pass pass(p, engine, t, o, texts_);
    if (onScreen(p, o))
        pass.drawLinesApart();
    for (const char* section : {"E"}) {
        for (size_t n : layer->recordsOf(section, id)) {
            const Record& r = layer->row(n);
            if (!engine.IsNamedLayerVisible(r.layer))
                continue;
            int own = 7;
            const int style = styleOf(*layer, r, own);
            const int c = color.value_or(transientColor(o, number, id).value_or(own));
            pass.usePen(c, style);
            if (r.is(kind::Polygon)) {
                for (const auto& ring : ringsOf(*layer, id))
                    pass.ring(ring);
            } else {
                pass.record(r, pass.toDevice(), c, style, nullptr, 0);
            }
        }
    }
    pass.finish();
}

} // namespace grvocx::view
