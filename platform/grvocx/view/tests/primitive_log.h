// A page that keeps what is drawn on it as text, one line a primitive with the pen, brush,
// transform and font in effect when it was drawn: two plots draw the same page when their
// logs are the same, however many times the state was set in between. Its engine has no
// glyph caches or extended state handling, like a PDF writer's or a printer's.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>

#include <string>
#include <vector>

namespace grvocx::view::test
{

class PrimitiveLog : public QPaintDevice
{
  public:
    // A page of the size in pixels at the resolution.
    PrimitiveLog(QSize size, int dpi) : size_(size), dpi_(dpi), engine_(*this) {}
    // engine_ is mutable, so this const override can still hand QPainter a writable engine. The
    // engine keeps a reference back to this page so that it can append to lines_.
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<std::string>& lines() const { return lines_; }

  protected:
    // Integer arithmetic truncates the millimetre sizes. A 3508 by 2480 page at 300 dpi gives 3508
    // * 254 / 3000 = 297 mm wide and 2480 * 254 / 3000 = 209 mm high, not 210.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / (10 * dpi_);
        case PdmHeightMM:
            return size_.height() * 254 / (10 * dpi_);
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Reports the ratio of 1 in the scaled form that Qt asks for, by returning the scale
            // factor itself.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            // Every other metric, including the logical and physical resolutions in x and y,
            // answers with the one dpi given to the constructor.
            return dpi_;
        }
    }

  private:
    class Engine : public QPaintEngine
    {
      public:
        // Claiming AllFeatures means QPainter hands pens, brushes, transforms, clips and paths to
        // this engine as they were set, rather than converting them itself first. The log
        // therefore records what the caller asked for.
        explicit Engine(PrimitiveLog& log) : QPaintEngine(AllFeatures), log_(log) {}
        // Beginning and ending always succeed, so a painter on this page never fails to start.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        // Only the parts that QPainter marks as dirty are copied; everything else keeps its last
        // value. Each logged primitive therefore carries the state in effect at that moment,
        // however often the same value was set in between.
        void updateState(const QPaintEngineState& s) override
        {
            const auto flags = s.state();
            if (flags & DirtyPen)
                pen_ = s.pen();
            if (flags & DirtyBrush)
                brush_ = s.brush();
            if (flags & DirtyTransform)
                transform_ = s.transform();
            if (flags & DirtyFont)
                font_ = s.font();
            if (flags & DirtyHints)
                hints_ = s.renderHints();
            // A clip region is recorded only by how many rectangles it has, and a clip path only
            // by its bounding rectangle. Two different clips can therefore log alike.
            if (flags & DirtyClipRegion)
                clip_ = "region " + QString::number(s.clipRegion().rectCount()).toStdString();
            if (flags & DirtyClipPath)
                clip_ = "path " + rect(s.clipPath().boundingRect());
            if (flags & DirtyClipEnabled)
                clip_ += s.isClipEnabled() ? " on" : " off";
        }
        // All n lines of one call go on a single log line, separated by semicolons. Two calls of
        // one line each log differently from one call of two lines.
        void drawLines(const QLineF* lines, int n) override
        {
            std::string s;
            for (int i = 0; i < n; ++i)
                s += point(lines[i].p1()) + point(lines[i].p2()) + ";";
            add("lines", s);
        }
        void drawEllipse(const QRectF& r) override { add("ellipse", rect(r)); }
        void drawRects(const QRectF* rects, int n) override
        {
            std::string s;
            for (int i = 0; i < n; ++i)
                s += rect(rects[i]) + ";";
            add("rects", s);
        }
        void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override
        {
            std::string s;
            for (int i = 0; i < n; ++i)
                s += point(points[i]);
            // Filled polygons carry the number of their fill mode. Polylines, and the points
            // routed in through drawPoints, carry the word "polyline" instead.
            add(mode == PolylineMode ? "polyline" : "polygon " + std::to_string(mode), s);
        }
        // Points are logged as a polyline through the same vertices, so a row of points and a
        // polyline through them give the same line.
        void drawPoints(const QPointF* points, int n) override { drawPolygon(points, n, PolylineMode); }
        void drawPath(const QPainterPath& path) override
        {
            std::string s = path.fillRule() == Qt::WindingFill ? "winding " : "odd-even ";
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                // The element type, 0 to 3 for move, line, curve and curve data, picks one letter
                // of "mlcd" to put in front of each element's point.
                s += "mlcd"[e.type] + point(e);
            }
            add("path", s);
        }
        // Logs the baseline point and the characters. The font comes from the state part of the
        // line, not from the item.
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            add("text", point(at) + item.text().toStdString());
        }
        // Only the target rectangle is logged; the pixmap's contents and its source rectangle are
        // ignored.
        void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { add("pixmap", rect(r)); }

      private:
        // Ten significant digits, so 0.1 + 0.2 logs as 0.3. A difference beyond the tenth digit
        // does not show in the log.
        static std::string number(double v) { return QString::number(v, 'g', 10).toStdString(); }
        static std::string point(QPointF p) { return number(p.x()) + " " + number(p.y()) + " "; }
        static std::string rect(const QRectF& r) { return point(r.topLeft()) + point(r.bottomRight()); }
        std::string state() const
        {
            // Gives the pen's colour name, width, style, cap and join as numbers, and whether the
            // width is cosmetic. Each value of its dash pattern follows, so a change in dash
            // lengths shows even when the style number stays the same.
            std::string s = "pen " + pen_.color().name().toStdString() + " " + number(pen_.widthF()) + " " +
                            std::to_string(pen_.style()) + " " + std::to_string(pen_.capStyle()) + " " +
                            std::to_string(pen_.joinStyle()) + (pen_.isCosmetic() ? " cosmetic" : "");
            for (double d : pen_.dashPattern())
                s += " " + number(d);
            s += " | brush " + std::to_string(brush_.style()) + " " + brush_.color().name().toStdString();
            s += " | transform " + number(transform_.m11()) + " " + number(transform_.m12()) + " " +
                 number(transform_.m21()) + " " + number(transform_.m22()) + " " + number(transform_.dx()) +
                 " " + number(transform_.dy());
            s += " | font " + font_.family().toStdString() + " " + std::to_string(font_.pixelSize()) + " " +
                 std::to_string(font_.weight()) + (font_.italic() ? " italic" : "") +
                 (font_.underline() ? " underline" : "");
            s += " | hints " + std::to_string(hints_.toInt()) + " | clip " + clip_;
            return s;
        }
        // Every log line is the kind of primitive, its geometry, a bar, and then the whole current
        // state. This lets two logs be compared line by line without replaying state changes.
        void add(const std::string& kind, const std::string& geometry)
        {
            log_.lines_.push_back(kind + " " + geometry + " | " + state());
        }

        PrimitiveLog& log_;
        QPen pen_;
        QBrush brush_;
        QTransform transform_;
        QFont font_;
        QPainter::RenderHints hints_;
        // Until a clip is first set, the log shows "none".
        std::string clip_ = "none";
    };

    QSize size_;
    int dpi_;
    std::vector<std::string> lines_;
    mutable Engine engine_;
};

} // namespace grvocx::view::test
