// The floor of the view benchmarks: the primitives a paint pass hands to QPainter, recorded
// once, then drawn again by a plain loop of QPainter calls with nothing in front of them (no
// records, no culling, no pens to resolve). A repaint cannot be faster than this loop.
#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace bench
{

class PainterFloor
{
  public:
    // Records what paint draws on a picture of the size.
    PainterFloor(QSize size, const std::function<void(QPainter&)>& paint) : device_(size, *this)
    {
        QPainter p(&device_);
        paint(p);
    }
    size_t primitives() const { return ops_.size(); }

    // The loop: every primitive drawn again on the picture, in the recorded state.
    void replay(QImage& image) const
    {
        QPainter p(&image);
        int state = -1;
        for (const Op& op : ops_) {
            if (op.state != state) {
                state = op.state;
                const State& s = states_[state];
                p.setRenderHints(s.hints);
                p.setCompositionMode(s.mode);
                p.setTransform(s.transform);
                p.setPen(s.pen);
                p.setBrush(s.brush);
                p.setFont(s.font);
            }
            switch (op.kind) {
            case Kind::Lines:
                p.drawLines(&lines_[op.first], static_cast<int>(op.count));
                break;
            case Kind::Ellipse:
                p.drawEllipse(rects_[op.first]);
                break;
            case Kind::Rects:
                p.drawRects(&rects_[op.first], static_cast<int>(op.count));
                break;
            case Kind::Polygon:
                p.drawPolygon(&points_[op.first], static_cast<int>(op.count));
                break;
            case Kind::Polyline:
                p.drawPolyline(&points_[op.first], static_cast<int>(op.count));
                break;
            case Kind::Points:
                p.drawPoints(&points_[op.first], static_cast<int>(op.count));
                break;
            case Kind::Path:
                p.drawPath(paths_[op.first]);
                break;
            case Kind::Text:
                p.drawText(points_[op.first], texts_[op.count]);
                break;
            }
        }
    }

  private:
    enum class Kind { Lines, Ellipse, Rects, Polygon, Polyline, Points, Path, Text };
    struct Op {
        Kind kind;
        int state;
        size_t first, count;
    };
    struct State {
        QPen pen;
        QBrush brush;
        QTransform transform;
        QFont font;
        QPainter::RenderHints hints;
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    };

    class Engine : public QPaintEngine
    {
      public:
        explicit Engine(PainterFloor& f) : QPaintEngine(AllFeatures), f_(f) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState& s) override
        {
            State next = f_.states_.empty() ? State{} : f_.states_.back();
            const auto flags = s.state();
            if (flags & DirtyPen)
                next.pen = s.pen();
            if (flags & DirtyBrush)
                next.brush = s.brush();
            if (flags & DirtyTransform)
                next.transform = s.transform();
            if (flags & DirtyFont)
                next.font = s.font();
            if (flags & DirtyHints)
                next.hints = s.renderHints();
            if (flags & DirtyCompositionMode)
                next.mode = s.compositionMode();
            f_.states_.push_back(next);
        }
        void drawLines(const QLineF* lines, int n) override
        {
            f_.add(Kind::Lines, f_.lines_.size(), n);
            f_.lines_.insert(f_.lines_.end(), lines, lines + n);
        }
        void drawEllipse(const QRectF& r) override
        {
            f_.add(Kind::Ellipse, f_.rects_.size(), 1);
            f_.rects_.push_back(r);
        }
        void drawRects(const QRectF* rects, int n) override
        {
            f_.add(Kind::Rects, f_.rects_.size(), n);
            f_.rects_.insert(f_.rects_.end(), rects, rects + n);
        }
        void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override
        {
            f_.add(mode == PolylineMode ? Kind::Polyline : Kind::Polygon, f_.points_.size(), n);
            f_.points_.insert(f_.points_.end(), points, points + n);
        }
        void drawPoints(const QPointF* points, int n) override
        {
            f_.add(Kind::Points, f_.points_.size(), n);
            f_.points_.insert(f_.points_.end(), points, points + n);
        }
        void drawPath(const QPainterPath& path) override
        {
            f_.add(Kind::Path, f_.paths_.size(), 1);
            f_.paths_.push_back(path);
        }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            f_.add(Kind::Text, f_.points_.size(), f_.texts_.size());
            f_.points_.push_back(at);
            f_.texts_.push_back(item.text());
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

      private:
        PainterFloor& f_;
    };

    class Device : public QPaintDevice
    {
      public:
        Device(QSize size, PainterFloor& f) : size_(size), engine_(f) {}
        QPaintEngine* paintEngine() const override { return &engine_; }

      protected:
        int metric(PaintDeviceMetric m) const override
        {
            constexpr int kDpi = 96; // a picture's resolution
            switch (m) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                return size_.width() * 254 / (10 * kDpi);
            case PdmHeightMM:
                return size_.height() * 254 / (10 * kDpi);
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return INT_MAX;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return kDpi;
            }
        }

      private:
        QSize size_;
        mutable Engine engine_;
    };

    void add(Kind kind, size_t first, size_t count)
    {
        if (states_.empty())
            states_.push_back({});
        ops_.push_back({kind, static_cast<int>(states_.size()) - 1, first, count});
    }

    std::vector<State> states_;
    std::vector<Op> ops_;
    std::vector<QLineF> lines_;
    std::vector<QRectF> rects_;
    std::vector<QPointF> points_;
    std::vector<QPainterPath> paths_;
    std::vector<QString> texts_;
    Device device_;
};

} // namespace bench
