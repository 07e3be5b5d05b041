// A scroll view of a document laid out in twips: zoom (Ctrl and the wheel, 25 % to 400 %),
// zoom to fit, wheel scrolling, windows registered with the view under 16-bit keys, and
// middle-button panning (an origin mark; the farther the mouse from it, the faster the
// view scrolls). Subclasses draw in OnDraw through an output port at the view's zoom.
#pragma once

#include "cs/printing/cs_port.h"
#include "docview/panning_state.h"
#include "docview/zoom.h"
#include "uilib/message_window.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QImage>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>

class CSPanningBmpWnd;

class CSScrollView : public QAbstractScrollArea, public uilib::MessageWindow
{
  public:
    // Private messages.
    static constexpr UINT RemoveWindowMessage = 1282; // wParam: key
    static constexpr UINT RefreshMessage = 1283;      // wParam: flag
    static constexpr UINT BroadcastMessage = 1284;    // lParam: the sending view
    static constexpr UINT ValueMessage = 1285;        // lParam: value
    static constexpr UINT StopPanningMessage = 1286;

    explicit CSScrollView(QWidget* parent = nullptr);
    // Registered windows are removed and told to close.
    ~CSScrollView() override;

    // The document's total size, page and line, in twips.
    void SetDocumentSize(QSize total, QSize page, QSize line);
    QSize DocumentSize() const { return total_; }
    // The size of the document in device pixels at the zoom.
    QSize DocumentDeviceSize() const;

    void SetZoom(uint16_t numerator, uint16_t denominator);
    int ZoomPercent() const { return zoomDenominator ? zoomNumerator * 100 / zoomDenominator : 100; }
    void SetFitMode(int mode);
    // Told the percent whenever the zoom changed: set, stepped by the wheel, or fitted.
    std::function<void(int percent)> zoomChanged;
    int FitMode() const { return fitMode; }
    // A port over the screen at the zoom.
    CSPort& Port() { return port_; }

    // One wheel message: the delta and the MK_* key state, at a client point.
    void HandleWheel(int delta, uintptr_t keys, QPoint client);
    int WheelTotal() const { return wheel_.Total(); }

    void RegisterWindow(uint16_t key, QWidget* window);
    QWidget* RegisteredWindow(uint16_t key) const;
    // 1283 (wParam `flag`) to every registered window but the active one; with both flags
    // set, 1284 to every view below the main window too.
    void Broadcast(bool flag, bool propagate);

    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override;

    // Panning. Start answers whether panning began.
    bool StartPanning(QPoint client);
    void StopPanning();
    bool IsPanning() const { return panning_; }
    // One timer tick (the timer calls it every 30 ms while panning).
    void PanningTick();
    const cs::PanningState& Panning() const { return pan_; }
    CSPanningBmpWnd* MarkWindow() const;
    bool HasSnapshot() const { return !snapshot_.isNull(); }
    bool PanningTimerActive() const { return timer_.isActive(); }
    // The cursor shown while panning.
    const char* PanningCursorName() const { return cursorName_; }
    bool XorMarkShown() const { return xorShown_; }

  protected:
    // Draws the document on `dc` (device pixels, the scroll position already applied)
    // through `port`, a port over `dc` at the zoom.
    virtual void OnDraw(HDC dc, CSPort& port) {}
    virtual bool AllowsScrolling() const { return true; }
    // Shift and the wheel: the subclass's action at a client point.
    virtual void OnPointAction(QPoint client) {}
    virtual void OnValue(intptr_t value) {}
    // The document's content at the zoom, from its origin, when the view can give it.
    virtual std::optional<QImage> PanningSnapshot() { return std::nullopt; }
    // The mouse in client coordinates.
    virtual QPoint PanningCursor() const;
    // The whole document drawn by OnDraw at the zoom, from its origin, on white; a null
    // image when it would take more than `maxPixels`.
    QImage RenderDocument(qint64 maxPixels) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

    uint16_t zoomNumerator = 100;
    uint16_t zoomDenominator = 100;
    int fitMode = 0;

  private:
    void recomputeFit();
    void tellZoom(int before);
    void updateScrollSizes(int lineX = 0, int lineY = 0);
    void repaintMark();
    void scrollLine(Qt::Orientation orientation, int direction);

    QSize total_{1440, 1440};
    QSize page_{1440, 1440};
    QSize line_{240, 240};
    CSPort port_;
    HDC screen_ = 0;
    cs::zoom::Wheel wheel_;
    std::map<uint16_t, QPointer<QWidget>> windows_;

    cs::PanningState pan_;
    bool panning_ = false;
    QImage snapshot_;
    QPointer<CSPanningBmpWnd> markWindow_;
    QBasicTimer timer_;
    const char* cursorName_ = nullptr;
    bool xorShown_ = false;
};
