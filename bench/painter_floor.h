// The floor of the view benchmarks: the primitives a paint pass hands to QPainter, recorded
// once, then drawn again by a plain loop of QPainter calls with nothing in front of them (no
// records, no culling, no pens to resolve). A repaint on one thread cannot be faster than this
// loop (a large background is painted in bands by several threads, which can be). Texts are
// drawn as the program under test draws them: shaped again on every draw (drawText), or laid
// out once when they are recorded and drawn from that layout (QStaticText), so that the floor
// does the same text work as the program.
#pragma once

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace bench
{

class PainterFloor
{
  public:
    enum class Texts { Shaped, LaidOutOnce };

    // Records what paint draws on a picture of the size.
    PainterFloor(QSize size, const std::function<void(QPainter&)>& paint, Texts texts = Texts::Shaped)
        : textsLaidOut_(texts == Texts::LaidOutOnce), device_(size, *this)
    {
        {
            QPainter p(&device_);
            paint(p);
        }
        finishRecording(size);
    }
    // Records what paint draws on a device of like's size and resolution (a printer page):
    // paint begins its own painter on the device it is given.
    PainterFloor(const QPaintDevice& like, const std::function<void(QPaintDevice&)>& paint,
                 Texts texts = Texts::Shaped)
        : textsLaidOut_(texts == Texts::LaidOutOnce),
          device_(QSize(like.width(), like.height()), *this, &like)
    {
        paint(device_);
        finishRecording(QSize(like.width(), like.height()));
    }
    size_t primitives() const { return ops_.size(); }

    // The loop: every primitive drawn again on the device (a picture, a printer), in the
    // recorded state.
    void replay(QPaintDevice& device) const
    {
        QPainter p(&device);
        replay(p);
    }

  private:
    void finishRecording(QSize size)
    {
        if (textsLaidOut_) {
            layOutTexts();
            QImage first(size, QImage::Format_RGB32);
            replay(first); // a text drawn the first time on a picture may be laid out again
        }
    }

    void replay(QPainter& p) const
    {
        int state = -1;
        for (const Op& op : ops_) {
            if (op.state != state) {
                // Only what changed is set, as a program keeps what it set before.
                const State* was = state < 0 ? nullptr : &states_[state];
                state = op.state;
                const State& s = states_[state];
                if (!was || was->hints != s.hints) {
                    p.setRenderHints(~s.hints, false);
                    p.setRenderHints(s.hints, true);
                }
                if (!was || was->mode != s.mode)
                    p.setCompositionMode(s.mode);
                if (!was || was->transform != s.transform)
                    p.setTransform(s.transform);
                if (!was || was->pen != s.pen)
                    p.setPen(s.pen);
                if (!was || was->brush != s.brush)
                    p.setBrush(s.brush);
                if (!was || was->font != s.font)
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
                if (textsLaidOut_)
                    p.drawStaticText(points_[op.first], texts_[op.count]);
                else
                    p.drawText(points_[op.first], texts_[op.count].text());
                break;
            }
        }
    }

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
            f_.texts_.emplace_back(item.text());
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

      private:
        PainterFloor& f_;
    };

    class Device : public QPaintDevice
    {
      public:
        Device(QSize size, PainterFloor& f, const QPaintDevice* like = nullptr)
            : size_(size), like_(like), engine_(f)
        {
        }
        QPaintEngine* paintEngine() const override { return &engine_; }

      protected:
        int metric(PaintDeviceMetric m) const override
        {
            // A picture's resolution, so that fonts are resolved and texts laid out for the
            // recording as they are for the picture they are replayed on.
            static const int kDpi = QImage(1, 1, QImage::Format_RGB32).logicalDpiY();
            if (like_)
                return likeMetric(m);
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
        int likeMetric(PaintDeviceMetric m) const
        {
            switch (m) {
            case PdmWidth:
                return like_->width();
            case PdmHeight:
                return like_->height();
            case PdmWidthMM:
                return like_->widthMM();
            case PdmHeightMM:
                return like_->heightMM();
            case PdmDepth:
                return like_->depth();
            case PdmNumColors:
                return like_->colorCount();
            case PdmDpiX:
                return like_->logicalDpiX();
            case PdmDpiY:
                return like_->logicalDpiY();
            case PdmPhysicalDpiX:
                return like_->physicalDpiX();
            case PdmPhysicalDpiY:
                return like_->physicalDpiY();
            case PdmDevicePixelRatio:
                return static_cast<int>(like_->devicePixelRatio());
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(like_->devicePixelRatio() * devicePixelRatioFScale());
            default:
                return like_->logicalDpiY();
            }
        }

        QSize size_;
        const QPaintDevice* like_;
        mutable Engine engine_;
    };

    // Each text laid out for the transform and font it is drawn with, and its point moved from
    // the baseline (as the engine got it) to the top of the layout.
    void layOutTexts()
    {
        for (const Op& op : ops_) {
            if (op.kind != Kind::Text)
                continue;
            const State& s = states_[op.state];
            QStaticText& text = texts_[op.count];
            text.setTextFormat(Qt::PlainText);
            text.prepare(s.transform, s.font);
            points_[op.first].ry() -= QFontMetricsF(s.font, &device_).ascent();
        }
    }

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
    std::vector<QStaticText> texts_;
    bool textsLaidOut_;
    Device device_;
};

} // namespace bench
