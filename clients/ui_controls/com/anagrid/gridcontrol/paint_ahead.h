// A window whose paint calls out (its events, the deferred values it asks) paints ahead of
// Qt's paint of its top-level window, into a picture it owns, and Qt's paint only shows the
// picture. A client may destroy its own top-level window inside such a call out: Qt's paint
// of that window (its backing store, its painter, the frames of its repaint) goes with it,
// and a paint under way there could only go on over freed memory. Ahead of it, nothing of
// Qt's paint is under way: the paint that was coming is simply not done.
//
// Each paint of the top-level (a repaint asked at once, or one the event loop delivers) runs
// in two passes: in the first, Qt paints the top-level as always and the window shows the
// picture it has and notes what it was asked to paint; then the window paints that part
// into its picture, calling out, and repaints it, and in that second pass shows it. Both
// run before the paint returns, so a client sees its events inside the repaint as before.
// A paint that reaches the window outside these passes (a picture of it taken with grab or
// render) paints directly, as any window does.
// A window whose paint needs no call out once its owner has made the ones it can make first
// (PrepareDirect: the paint's own events, the values of the cells it shows) paints directly in
// Qt's one pass instead, as fast as any window: nothing of Qt's paint is under way while
// those call outs run either.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "uilib/gdi/device.h"

class QPaintEvent;
class QWidget;
class QWindow;

namespace uilib
{
class MessageWidget;
}

namespace gridcontrol
{

class PaintAhead final : public QObject
{
  public:
    // `prepareDirect` runs before each paint of the top-level, outside it, and may call out:
    // true when the window has made its paint's call outs and paints directly in Qt's pass.
    PaintAhead(uilib::MessageWidget& window, std::function<bool()> prepareDirect);
    ~PaintAhead() override;
    PaintAhead(const PaintAhead&) = delete;
    PaintAhead& operator=(const PaintAhead&) = delete;

    // The window's paint event: true when it was served from the picture, false when the
    // window paints directly.
    bool Paint(QPaintEvent& event);
    // Whether the window paints directly in Qt's pass of its top-level after PrepareDirect.
    bool Direct() const { return direct_; }
    // The owner drew (or declined to draw) the cell at `pixels` of `dc` (its device
    // coordinates) in the paint under way; kept when that paint is the picture's. `shape`
    // counts the changes of the grid that move or remove cells (its shape generation).
    void NoteOwnerDrawing(int row, int column, HDC dc, const QRect& pixels, bool drawn, uint64_t shape);
    // Draws the owner's drawing of the cell as the picture holds it at `rect` (logical, on
    // `dc`); false when the picture holds none of that size, or one the owner made of a cell
    // that was there before the grid's shape changed (another row or column, for all it knows).
    bool ShowOwnerDrawing(int row, int column, HDC dc, const uilib::RECT& rect, uint64_t shape) const;
    // Follows the window to its top-level window now (after a move to another parent or a
    // show): the top-level's paints go through the two passes from here on.
    void Watch();
    // The owner changed what `area` (window pixels) shows from inside a call out of the paint
    // into the picture: what the picture holds there is out of date, and is painted again in
    // a paint of its own once this one has shown the rest.
    void NoteStale(const QRect& area);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Runs the top-level's paint `event` (sent to `watched`) in the two passes; false when
    // it is none to run so.
    bool paintInPasses(QObject* watched, QEvent* event);
    // Paints `region` of the window into the picture: the window's own messages, which call out.
    void paintPicture(const QRegion& region);
    // The window's paint messages for `region`, into the picture as it is.
    void paintInto(const QRegion& region);
    void paintWindowInto(const QRegion& region);
    void showPicture(const QRegion& region);

    QPointer<uilib::MessageWidget> window_;
    QPointer<QWidget> top_;
    QPointer<QWindow> topWindow_;
    QImage picture_;
    QRegion asked_;    // in the first pass: what Qt asked the window to paint
    QRegion fresh_;    // in the second pass: what the picture holds as painted just now
    QRegion leftover_; // in the second pass: what Qt asked beyond that
    QRegion stale_;    // painted into the picture, but changed by the owner meanwhile
    // The cells the owner drew in the picture, where the picture holds them (window pixels),
    // and the grid's shape generation they were drawn in.
    struct OwnerDrawing {
        QRect held;
        uint64_t shape;
    };
    std::map<std::pair<int, int>, OwnerDrawing> ownerDrawn_;
    std::function<bool()> prepareDirect_;
    bool intoPicture_ = false;
    bool firstPass_ = false;
    bool secondPass_ = false;
    bool direct_ = false;
};

} // namespace gridcontrol
