#include "grvocx/view/grvocx_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace grvocx::view
{

namespace
{
constexpr double kWheelStep = 1.25; // zoom factor of one wheel notch

int32_t nextWindowHandle()
{
    static int32_t next = 1;
    return next++;
}
} // namespace

GrvocxView::GrvocxView(Grvocx& engine, QWidget* parent) : QWidget(parent), engine_(engine), input_(*this)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(50, 50);
    engine_.addObserver(this);
    if (!engine_.pointInput())
        engine_.setPointInput(&input_);
    if (engine_.WindowHandle() == 0)
        engine_.setWindowHandle(nextWindowHandle());
    engine_.setViewport(std::max(width(), 1), std::max(height(), 1));
    picture_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    clearPending_ = true;
}

GrvocxView::~GrvocxView()
{
    input_.cancel();
    if (engine_.pointInput() == &input_)
        engine_.setPointInput(nullptr);
    engine_.removeObserver(this);
}

RenderOptions GrvocxView::options() const
{
    RenderOptions o;
    o.transient = &transient_;
    return o;
}

Point GrvocxView::toWorld(QPointF device) const
{
    return engine_.viewTransform().toWorld({device.x(), device.y()});
}

Point GrvocxView::userPoint(QPointF device)
{
    engine_.holdViewWindow();
    return toWorld(device);
}

QPointF GrvocxView::toDevice(Point world) const
{
    const Point d = engine_.viewTransform().toDevice(world);
    return {d.x, d.y};
}

void GrvocxView::zoomAll()
{
    engine_.ZoomMode(0);
}

// --- the picture -------------------------------------------------------------------------------

bool GrvocxView::BaseKey::operator==(const BaseKey& o) const
{
    if (window.minX != o.window.minX || window.minY != o.window.minY || window.maxX != o.window.maxX ||
        window.maxY != o.window.maxY || size != o.size || palette != o.palette ||
        background != o.background || drawings.size() != o.drawings.size())
        return false;
    for (size_t i = 0; i < drawings.size(); ++i) {
        const auto& [drawing, colour] = drawings[i];
        const auto& [other, otherColour] = o.drawings[i];
        if (colour != otherColour || drawing.owner_before(other) || other.owner_before(drawing))
            return false;
    }
    return true;
}

// Everything the references' picture is painted from: the view's options never change, and
// the pens of the plan's layers do not reach the references.
GrvocxView::BaseKey GrvocxView::baseKey() const
{
    BaseKey key{engine_.viewWindow(), picture_.size(), {}, {}, engine_.backgroundColor()};
    for (const Grvocx::Reference* ref : engine_.references())
        if (engine_.IsNamedLayerVisible(ref->name))
            key.drawings.emplace_back(ref->drawing, ref->colorIndex);
    for (size_t i = 0; i < key.palette.size(); ++i)
        key.palette[i] = engine_.paletteColor(static_cast<int>(i));
    return key;
}

void GrvocxView::clearPicture()
{
    BaseKey key = baseKey();
    if (key.drawings.empty()) {
        QPainter p(&picture_);
        renderer_.paintBackground(p, engine_, picture_.rect());
        return;
    }
    if (const Base* kept = keptBase(key)) {
        copyInto(picture_, kept->image);
        return;
    }
    // Painted on the picture itself, whose memory the layers are painted on next, and kept as
    // a copy: a picture of its own to paint on would be one more to bring into the caches.
    {
        QPainter p(&picture_);
        renderer_.paintBackground(p, engine_, picture_.rect());
        renderer_.paintReferences(p, engine_, engine_.viewTransform(), options());
    }
    ++referencePaints_;
    keep(std::move(key));
}

void GrvocxView::copyInto(QImage& to, const QImage& from)
{
    if (to.size() == from.size() && to.format() == from.format() && to.sizeInBytes() == from.sizeInBytes() &&
        to.isDetached()) {
        // Into the picture's own memory: a new picture's would be faulted in page by page.
        std::memcpy(to.bits(), from.constBits(), size_t(from.sizeInBytes()));
    } else {
        to = from;
        to.detach();
    }
}

bool GrvocxView::sameWindow(const Box& a, const Box& b)
{
    return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}

const GrvocxView::Base* GrvocxView::keptBase(const BaseKey& key)
{
    // A picture of the whole drawing is still that window's when the drawing grew since.
    if (whole_ && whole_->key == key)
        return &*whole_;
    // The drawing grew or shrank since: the picture of the old whole is of no more use.
    if (whole_ && !sameWindow(whole_->key.window, engine_.wholeWindow()))
        whole_.reset();
    auto kept = std::find_if(bases_.begin(), bases_.end(), [&](const Base& b) { return b.key == key; });
    if (kept == bases_.end())
        return nullptr;
    std::rotate(bases_.begin(), kept, kept + 1);
    return &bases_.front();
}

void GrvocxView::keep(BaseKey key)
{
    if (sameWindow(key.window, engine_.wholeWindow())) {
        whole_.emplace(Base{std::move(key), {}});
        copyInto(whole_->image, picture_);
        return;
    }
    // The oldest window's picture goes; the copy takes its memory.
    QImage image;
    if (bases_.size() >= kKeptBases) {
        image = std::move(bases_.back().image);
        bases_.pop_back();
    }
    copyInto(image, picture_);
    bases_.insert(bases_.begin(), Base{std::move(key), std::move(image)});
}

void GrvocxView::paintLayerOnPicture(int layer)
{
    QPainter p(&picture_);
    renderer_.paintLayer(p, engine_, layer, engine_.viewTransform(), options());
}

void GrvocxView::paintPending()
{
    if (!clearPending_ && pendingLayers_.empty() && !mendPending_)
        return;
    // Taken first: a painting that reaches the engine must not find the list half done.
    const std::vector<int> layers = std::move(pendingLayers_);
    const bool redrawn = redrawPending_, cleared = clearPending_, mending = mendPending_;
    clearPending_ = false;
    pendingLayers_.clear();
    redrawPending_ = false;
    mendPending_ = false;
    if (cleared) {
        // Cleared and painted again in the order the picture holds its layers (those that put
        // nothing on it aside), maybe with more over them: the picture stays where nothing
        // changed.
        const std::vector<int> held = withInk(painted_), asked = withInk(layers);
        if (held.size() <= asked.size() && std::equal(held.begin(), held.end(), asked.begin()) &&
            mend(painted_)) {
            for (size_t i = held.size(); i < asked.size(); ++i) {
                paintLayerOnPicture(asked[i]);
                renderer_.forgetDamage(asked[i]);
            }
            painted_ = layers;
        } else {
            paintWhole(layers);
        }
    } else {
        if (mending && !mend(painted_))
            paintWhole(painted_);
        // Painted over a picture of another look, it is no painting of the whole.
        if (!layers.empty() && !samePaintedLook())
            paintedLook_.reset();
        for (int layer : layers) {
            paintLayerOnPicture(layer);
            renderer_.forgetDamage(layer);
            painted_.push_back(layer);
        }
    }
    renderer_.buildIndexesAside();
    if (redrawn)
        emit AfterRedraw();
}

void GrvocxView::paintWhole(const std::vector<int>& layers)
{
    ++wholePaints_;
    clearPicture();
    for (int layer : layers)
        paintLayerOnPicture(layer);
    painted_ = layers;
    damage_.clear();
    renderer_.forgetDamage();
    paintedLook_ = look();
    paintedBase_ = baseKey();
    // The picture parts are mended on, made and its pages touched here: the first edit after a
    // plan opens costs what a later one does.
    if (scratch_.size() != picture_.size() || scratch_.format() != picture_.format()) {
        scratch_ = QImage(picture_.size(), picture_.format());
        scratch_.fill(0);
    }
}

std::vector<int> GrvocxView::withInk(const std::vector<int>& layers)
{
    std::vector<int> inked;
    for (int layer : layers)
        if (!renderer_.paintsNothing(engine_, layer))
            inked.push_back(layer);
    return inked;
}

bool GrvocxView::Look::operator==(const Look& o) const
{
    const Box &a = transform.window, &b = o.transform.window;
    return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY &&
           transform.left == o.transform.left && transform.top == o.transform.top &&
           transform.scale == o.transform.scale && size == o.size && layers == o.layers && named == o.named;
}

bool GrvocxView::samePaintedLook() const
{
    return paintedLook_ && paintedBase_ && *paintedLook_ == look() && *paintedBase_ == baseKey();
}

GrvocxView::Look GrvocxView::look() const
{
    Look l{engine_.viewTransform(), picture_.size(), {}, engine_.namedLayerVisibility()};
    for (int n : engine_.layerNumbers())
        if (const DrawingLayer* layer = engine_.layer(n))
            l.layers.emplace_back(n, layer->bound(), layer->displayName, layer->pens);
    return l;
}

namespace
{
// A share of the picture above which painting it whole costs no more than mending it.
constexpr double kMendShare = 0.3;
// Pixels about a changed entity's box painted again: its lines' width and the pixels they
// take, rounded, on either side.
constexpr int kMendMarginPx = 3;
// Parts mended each with a painting of their own, at most; more are mended as the one part
// around them.
constexpr size_t kMendParts = 16;

// The pixels of r copied from one picture into the other (same size and format).
void copyPixels(QImage& to, const QImage& from, const QRect& r)
{
    const int bytes = r.width() * from.depth() / 8, offset = r.left() * from.depth() / 8;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(to.scanLine(y) + offset, from.constScanLine(y) + offset, size_t(bytes));
}

// Rectangles that meet or touch are joined into the one around them, until none do.
std::vector<QRect> joined(std::vector<QRect> rects)
{
    for (bool joining = true; joining;) {
        joining = false;
        for (size_t i = 0; i < rects.size() && !joining; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                if (rects[i].adjusted(-1, -1, 1, 1).intersects(rects[j])) {
                    rects[i] = rects[i].united(rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    joining = true;
                    break;
                }
    }
    return rects;
}
} // namespace

bool GrvocxView::mend(const std::vector<int>& over)
{
    if (picture_.isNull() || !samePaintedLook())
        return false;
    std::vector<Box> boxes = std::move(damage_);
    damage_.clear();
    for (int layer : over) {
        Renderer::Damage d = renderer_.takeDamage(engine_, layer);
        if (d.all)
            return false;
        boxes.insert(boxes.end(), d.boxes.begin(), d.boxes.end());
    }
    const ViewTransform t = engine_.viewTransform();
    const QRect whole = picture_.rect();
    std::vector<QRect> parts;
    for (const Box& b : boxes) {
        if (b.empty())
            continue;
        // Kept to a little past the picture, whatever the box: pixels are whole numbers.
        auto clamped = [&](Point d) {
            return QPointF(std::clamp(d.x, -1.0 - kMendMarginPx, whole.width() + 1.0 + kMendMarginPx),
                           std::clamp(d.y, -1.0 - kMendMarginPx, whole.height() + 1.0 + kMendMarginPx));
        };
        const QRectF device(clamped(t.toDevice({b.minX, b.maxY})), clamped(t.toDevice({b.maxX, b.minY})));
        const QRect part = device.normalized()
                               .toAlignedRect()
                               .adjusted(-kMendMarginPx, -kMendMarginPx, kMendMarginPx, kMendMarginPx)
                               .intersected(whole);
        if (!part.isEmpty())
            parts.push_back(part);
    }
    parts = joined(std::move(parts));
    if (parts.size() > kMendParts) {
        QRect around;
        for (const QRect& part : parts)
            around = around.united(part);
        parts.assign(1, around);
    }
    double area = 0;
    for (const QRect& part : parts)
        area += double(part.width()) * part.height();
    if (area > kMendShare * whole.width() * whole.height())
        return false;
    if (parts.empty())
        return true;
    // The background of the parts: the kept picture of the reference drawings, or its colour.
    const BaseKey key = baseKey();
    const Base* base = key.drawings.empty() ? nullptr : keptBase(key);
    if (!key.drawings.empty() && !base)
        return false;
    if (scratch_.size() != picture_.size() || scratch_.format() != picture_.format())
        scratch_ = QImage(picture_.size(), picture_.format());
    for (const QRect& part : parts) {
        if (base) {
            copyPixels(scratch_, base->image, part);
        } else {
            QPainter p(&scratch_);
            renderer_.paintBackground(p, engine_, part);
        }
        // Every entity that may ink the part painted whole on the scratch picture, as a painting
        // of the whole window paints it; only the part's pixels are taken.
        const Point a = t.toWorld({double(part.left()), double(part.bottom() + 1)});
        const Point b = t.toWorld({double(part.right() + 1), double(part.top())});
        const Box within{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        for (int layer : over) {
            QPainter p(&scratch_);
            renderer_.paintLayer(p, engine_, layer, t, options(), &within);
        }
        copyPixels(picture_, scratch_, part);
    }
    return true;
}

void GrvocxView::damagedEntity(int layer, const std::string& id)
{
    const Box box = renderer_.entityBox(engine_, layer, id);
    if (!box.empty())
        damage_.push_back(box);
}

void GrvocxView::damagedColours(int layer)
{
    for (const auto& [number, colours] : transient_)
        if (layer < 0 || number == layer)
            for (const auto& [id, colour] : colours)
                damagedEntity(number, id);
}

void GrvocxView::regenerate()
{
    if (picture_.size() != size() && width() > 0 && height() > 0) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        paintedLook_.reset(); // a new picture holds nothing yet
    }
    // The clearing covers whatever was pending.
    clearPending_ = true;
    pendingLayers_ = shown_;
    mendPending_ = false;
    redrawPending_ = true;
    update();
}

void GrvocxView::redrawRequested(int layer)
{
    if (layer < 0) {
        // Everything again: the layers shown so far, then the others in their number order.
        damagedColours(-1);
        transient_.clear();
        for (int n : engine_.layerNumbers())
            if (std::find(shown_.begin(), shown_.end(), n) == shown_.end())
                shown_.push_back(n);
        regenerate();
        return;
    }
    // A pending painting of the layer shows the colours its redraw now takes off.
    const auto coloured = transient_.find(layer);
    const bool pending =
        std::find(pendingLayers_.begin(), pendingLayers_.end(), layer) != pendingLayers_.end();
    if (coloured != transient_.end() && !coloured->second.empty() && pending)
        paintPending();
    damagedColours(layer);
    transient_.erase(layer);
    if (std::find(shown_.begin(), shown_.end(), layer) == shown_.end()) {
        // Not in the picture yet: painted over it, the last of its layers.
        shown_.push_back(layer);
        pendingLayers_.push_back(layer);
    } else if (!pending && !clearPending_) {
        mendPending_ = true;
    }
    redrawPending_ = true;
    update();
}

void GrvocxView::screenCleared()
{
    damagedColours(-1);
    shown_.clear();
    transient_.clear();
    // What was asked before is cleared away unpainted: no redraw is shown.
    clearPending_ = true;
    pendingLayers_.clear();
    mendPending_ = false;
    redrawPending_ = false;
    update();
}

void GrvocxView::recordsChanged(int)
{
    // Shown at the next redraw, as the caller asks for it; the renderer follows the edits.
}

void GrvocxView::displayChanged()
{
    // The kept backgrounds stay: their keys say whether they still hold.
    renderer_.displayChanged();
}

void GrvocxView::entityColored(int layer, const std::string& id, int color)
{
    paintPending(); // in the colours it was asked with
    damagedEntity(layer, id);
    if (color == kColorByLayer)
        transient_[layer].erase(id);
    else
        transient_[layer][id] = color;
    QPainter p(&picture_);
    renderer_.paintEntity(p, engine_, layer, id, std::nullopt, engine_.viewTransform(), options());
    update();
}

void GrvocxView::xorDrawRequested(int layer, const std::string& id, int color)
{
    paintPending();
    damagedEntity(layer, id);
    QPainter p(&picture_);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    renderer_.paintEntity(p, engine_, layer, id, color, engine_.viewTransform(), options());
    update();
}

void GrvocxView::viewChanged()
{
    regenerate();
    emit ViewChanged();
}

// --- Qt events ---------------------------------------------------------------------------------

void GrvocxView::paintEvent(QPaintEvent*)
{
    paintPending();
    QPainter p(this);
    p.drawImage(0, 0, picture_);
    if (input_.pending() && input_.base() && input_.band() != RubberBand::None) {
        const QPointF a = toDevice(*input_.base());
        const Rgb bg = engine_.backgroundColor();
        QPen pen(QColor(255 - bg.r, 255 - bg.g, 255 - bg.b)); // shows on any background
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        if (input_.band() == RubberBand::Line)
            p.drawLine(a, cursor_);
        else
            p.drawRect(QRectF(a, cursor_).normalized());
    }
}

void GrvocxView::resizeEvent(QResizeEvent*)
{
    picture_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    paintedLook_.reset(); // a new picture holds nothing yet
    if (engine_.viewportWidth() == width() && engine_.viewportHeight() == height())
        regenerate();
    else
        engine_.setViewport(width(), height()); // the new window paints the picture again
}

void GrvocxView::mousePressEvent(QMouseEvent* e)
{
    cursor_ = e->position();
    if (e->button() == Qt::MiddleButton) {
        panFrom_ = e->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    const Point w = userPoint(e->position());
    if (input_.pending()) {
        if (e->button() == Qt::LeftButton)
            input_.accept(w);
        else if (e->button() == Qt::RightButton)
            input_.cancel();
        return;
    }
    const int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 0;
    if (button)
        emit MouseClick(button, w.x, w.y);
}

void GrvocxView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton && panFrom_) {
        panFrom_.reset();
        unsetCursor();
    }
}

void GrvocxView::mouseMoveEvent(QMouseEvent* e)
{
    cursor_ = e->position();
    if (panFrom_) {
        const QPoint now = e->position().toPoint();
        const double scale = engine_.viewTransform().scale;
        const QPoint d = now - *panFrom_;
        panFrom_ = now;
        if (!d.isNull())
            engine_.setViewWindow(panWindow(engine_.viewWindow(), -d.x() / scale, d.y() / scale), false);
    }
    const Point w = userPoint(e->position());
    emit MouseMove(w.x, w.y);
    if (input_.pending())
        update();
}

void GrvocxView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton)
        zoomAll();
    else
        mousePressEvent(e);
}

void GrvocxView::wheelEvent(QWheelEvent* e)
{
    const double notches = e->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    const Point at = userPoint(e->position());
    engine_.setViewWindow(zoomAbout(engine_.viewWindow(), at, std::pow(kWheelStep, notches)), false);
    e->accept();
}

void GrvocxView::keyPressEvent(QKeyEvent* e)
{
    if (input_.pending()) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // The user who typed a text meant the Enter for it: a point they did not aim at
            // would be drawn where the cursor happens to rest.
            if (!input_.takeTyped())
                input_.accept(userPoint(cursor_));
        } else if (e->key() == Qt::Key_Escape)
            input_.cancel();
        else if (const QString text = e->text(); !text.isEmpty() && text.front().isPrint()) {
            if (input_.markTyped())
                emit TextAtPointPrompt();
        }
        return;
    }
    QWidget::keyPressEvent(e);
}

void GrvocxView::hideEvent(QHideEvent*)
{
    input_.cancel(); // a closed window cannot give a point
}

} // namespace grvocx::view
