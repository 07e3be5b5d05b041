#include "paint_ahead.h"

#include "uilib/control/call_out.h"
#include "uilib/gdi/device.h"
#include "uilib/gdi/device_state.h"
#include "uilib/message_window.h"
#include "uilib/window_messages.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace gridcontrol
{
using namespace uilib;

namespace
{
// Every window painted ahead: the passes of a top-level serve all of those inside it.
std::vector<PaintAhead*>& Windows()
{
    static std::vector<PaintAhead*> windows;
    return windows;
}
// The top-levels whose two passes run now: their other paints meanwhile go as Qt runs them.
std::vector<const QWidget*>& InPasses()
{
    static std::vector<const QWidget*> tops;
    return tops;
}
bool InPasses(const QWidget* top)
{
    return std::find(InPasses().begin(), InPasses().end(), top) != InPasses().end();
}
} // namespace

PaintAhead::PaintAhead(MessageWidget& window, std::function<bool()> prepareDirect)
    : window_(&window), prepareDirect_(std::move(prepareDirect))
{
    Windows().push_back(this);
    Watch();
}

PaintAhead::~PaintAhead()
{
    Windows().erase(std::find(Windows().begin(), Windows().end(), this));
}

void PaintAhead::Watch()
{
    if (!window_)
        return;
    QWidget* top = window_->window();
    QWindow* topWindow = top ? top->windowHandle() : nullptr;
    if (top == top_ && topWindow == topWindow_)
        return;
    if (top_)
        top_->removeEventFilter(this);
    if (topWindow_)
        topWindow_->removeEventFilter(this);
    top_ = top;
    topWindow_ = topWindow;
    // Not the window itself: a window alone (no parent) paints directly.
    if (top_ && top_ != window_) {
        top_->installEventFilter(this);
        if (topWindow_)
            topWindow_->installEventFilter(this);
    }
}

bool PaintAhead::eventFilter(QObject* watched, QEvent* event)
{
    // Qt paints the top-level on its update requests, and on its window's exposures.
    const bool paint = event->type() == QEvent::UpdateRequest ||
                       (event->type() == QEvent::Expose && watched == topWindow_.data());
    if (!paint || !window_ || InPasses(top_))
        return false;
    if (window_->window() != top_) {
        // Moved meanwhile: this paint is not the window's any more.
        Watch();
        return false;
    }
    return paintInPasses(watched, event);
}

bool PaintAhead::paintInPasses(QObject* watched, QEvent* event)
{
    const QPointer<QObject> alive(watched);
    const QPointer<QWidget> top(top_);
    std::vector<QPointer<PaintAhead>> served;
    for (PaintAhead* ahead : Windows())
        if (ahead->window_ && ahead->top_ == top && ahead->window_->isVisible())
            served.emplace_back(ahead);
    if (served.empty())
        return false;
    // By address: the top-level may go meanwhile, and its entry with the passes.
    struct Passes {
        const QWidget* top;
        explicit Passes(const QWidget* t) : top(t) { InPasses().push_back(top); }
        ~Passes() { InPasses().erase(std::find(InPasses().begin(), InPasses().end(), top)); }
    } const passes(top.data());
    // The client may destroy the top-level, or move or end a window, inside a preparation:
    // the paint that was coming is not done, or not the window's.
    const auto stillThere = [&top](const PaintAhead* ahead) {
        return top && ahead && ahead->window_ && ahead->window_->window() == top &&
               ahead->window_->isVisible();
    };
    for (const auto& ahead : served) {
        if (!stillThere(ahead) || !ahead->prepareDirect_)
            continue;
        const std::function<bool()> prepare = ahead->prepareDirect_;
        if (prepare() && ahead)
            ahead->direct_ = true;
    }
    if (!alive || !top)
        return true;
    for (const auto& ahead : served)
        if (ahead && !ahead->direct_) {
            ahead->firstPass_ = true;
            ahead->asked_ = QRegion();
        }
    watched->event(event);
    for (const auto& ahead : served)
        if (ahead) {
            ahead->firstPass_ = false;
            ahead->direct_ = false;
        }
    // The client destroyed the top-level, or moved or ended a window, inside a call out:
    // the paint that was coming is not done.
    for (const auto& ahead : served)
        if (alive && stillThere(ahead) && !ahead->asked_.isEmpty())
            ahead->paintPicture(ahead->asked_);
    for (const auto& ahead : served)
        if (alive && stillThere(ahead) && !ahead->asked_.isEmpty()) {
            // What the owner changed while it was painted is not fresh: it is painted again.
            const QRegion stale = std::exchange(ahead->stale_, QRegion());
            ahead->fresh_ = std::exchange(ahead->asked_, QRegion()) - stale;
            ahead->leftover_ += stale;
            ahead->secondPass_ = true;
            ahead->window_->repaint(ahead->fresh_);
            if (!ahead)
                continue;
            ahead->secondPass_ = false;
            ahead->fresh_ = QRegion();
            // What Qt asked beyond the picture painted (the window changed meanwhile) is
            // painted ahead in a paint of its own.
            if (!ahead->leftover_.isEmpty() && ahead->window_)
                ahead->window_->update(std::exchange(ahead->leftover_, QRegion()));
        }
    return true;
}

bool PaintAhead::Paint(QPaintEvent& event)
{
    if (direct_)
        return false;
    if (firstPass_) {
        asked_ += event.region();
        if (!picture_.isNull())
            showPicture(event.region());
        return true;
    }
    if (secondPass_) {
        leftover_ += event.region() - fresh_;
        showPicture(event.region());
        return true;
    }
    Watch();
    return false;
}

void PaintAhead::NoteStale(const QRect& area)
{
    if (intoPicture_)
        stale_ += area;
}

void PaintAhead::paintPicture(const QRegion& region)
{
    stale_ = QRegion();
    // A window ended by the client inside this goes once back in the event loop.
    const WindowMessage message(*window_);
    const qreal ratio = window_->devicePixelRatioF();
    const QSize shape = window_->size();
    const QSize size = (QSizeF(shape) * ratio).toSize();
    // A picture made anew holds nothing of the window yet: all of it is painted, not only
    // what Qt asked (the rest would show as nothing where the window's frame used to be).
    QRegion painted = region;
    if (picture_.size() != size) {
        picture_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        picture_.fill(Qt::transparent);
        painted = QRegion(window_->rect());
        ownerDrawn_.clear();
    }
    picture_.setDevicePixelRatio(ratio);
    paintInto(painted);
    // The client resized the window inside a call out of this paint: what was painted is
    // of the old shape (its frame at the old edges), so all of it is painted again, in a
    // paint of its own after this one has shown what it has.
    if (window_ && window_->size() != shape)
        leftover_ = QRegion(window_->rect());
}

void PaintAhead::paintInto(const QRegion& region)
{
    const QPointer<PaintAhead> alive(this);
    // What is painted over holds no drawing of the owner until the owner draws it again.
    std::erase_if(ownerDrawn_, [&region](const auto& cell) { return region.intersects(cell.second.held); });
    intoPicture_ = true;
    paintWindowInto(region);
    if (alive)
        intoPicture_ = false;
}

void PaintAhead::NoteOwnerDrawing(int row, int column, HDC dc, const QRect& pixels, bool drawn,
                                  uint64_t shape)
{
    if (!intoPicture_ || !window_)
        return;
    const detail::DeviceContext* device = detail::Device(dc);
    if (!drawn || !device || !device->painter) {
        ownerDrawn_.erase({row, column});
        return;
    }
    // Where the picture holds it, in the window's pixels.
    const qreal ratio = picture_.devicePixelRatio();
    const QRectF held = device->painter->deviceTransform().mapRect(QRectF(pixels));
    ownerDrawn_[{row, column}] = {QRectF(held.topLeft() / ratio, held.size() / ratio).toAlignedRect(), shape};
}

bool PaintAhead::ShowOwnerDrawing(int row, int column, HDC dc, const RECT& rect, uint64_t shape) const
{
    const auto found = ownerDrawn_.find({row, column});
    if (found == ownerDrawn_.end() || found->second.shape != shape || !window_)
        return false;
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    LPtoDP(dc, corners, 2);
    const QRect held = found->second.held;
    if (corners[1].x - corners[0].x != held.width() || corners[1].y - corners[0].y != held.height())
        return false;
    const qreal ratio = picture_.devicePixelRatio();
    const QRect pixels((QPointF(held.topLeft()) * ratio).toPoint(), (QSizeF(held.size()) * ratio).toSize());
    return detail::DrawImage(dc, rect.left, rect.top, picture_.copy(pixels), rect.right - rect.left,
                             rect.bottom - rect.top);
}

void PaintAhead::paintWindowInto(const QRegion& region)
{
    const QPointer<MessageWidget> window(window_);
    QPainter painter(&picture_);
    painter.setClipRegion(region);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(region.boundingRect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPoint origin = window_->ClientOrigin();
    const RECT client = window_->ClientRect();
    const QRect clientArea(origin, QSize(client.right, client.bottom));
    painter.save();
    painter.translate(origin);
    const HDC dc = CreatePainterDC(painter);
    const QRect asked =
        region.boundingRect().translated(-origin).intersected(QRect(QPoint(0, 0), clientArea.size()));
    const RECT area{asked.left(), asked.top(), asked.left() + asked.width(), asked.top() + asked.height()};
    window_->HandleMessage(WM_ERASEBKGND, dc, 0);
    if (window)
        window->HandleMessage(WM_PAINT, dc, reinterpret_cast<intptr_t>(&area));
    DeleteDC(dc);
    painter.restore();
    if (window && clientArea != window->rect()) {
        const HDC whole = CreatePainterDC(painter);
        window->HandleMessage(WM_NCPAINT, whole, 0);
        DeleteDC(whole);
    }
}

void PaintAhead::showPicture(const QRegion& region)
{
    QPainter painter(window_);
    painter.setClipRegion(region);
    painter.drawImage(QPoint(0, 0), picture_);
    const std::vector<RECT>& bars = window_->OverlayBars();
    if (bars.empty())
        return;
    // The overlay over the picture as the window draws it: every other pixel inverted.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 0));
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPolygon points;
    for (const RECT& r : bars) {
        const QRect bar = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)
                              .translated(window_->ClientOrigin())
                              .intersected(window_->rect());
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            for (int x = bar.left() + ((bar.left() + y + 1) & 1); x <= bar.right(); x += 2)
                points << QPoint(x, y);
    }
    painter.drawPoints(points);
}

} // namespace gridcontrol
