/*
 * Supports drawing the grid onto a client's context. InsideAPaint tells whether a Qt widget paint
 * is under way, either through the context's own painter or through any widget that is inside its
 * paint event. AskShownValues lays the grid out on a local QPicture whose metrics match the
 * target, so the grid asks the deferred values it would show without drawing anything on the
 * target.
 */
#include "view_drawing.h"

#include "uilib/gdi/device_state.h"

#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <QWidget>

namespace gridcontrol
{
using namespace uilib;

namespace
{
// A recording that measures as the target does: the grid is laid out and drawn on it as on
// the target, and nothing of it is kept.
class TargetRecording final : public QPicture
{
  public:
    TargetRecording(int dpiX, int dpiY, QSize size) : dpiX_(dpiX), dpiY_(dpiY), size_(size) {}

  protected:
    // Qt reads these metrics to lay out text and sizes; reporting the target's logical and
    // physical dpi and pixel size makes fonts and cells measure as they would on the target.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return dpiX_;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return dpiY_;
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        default:
            return QPicture::metric(metric);
        }
    }

  private:
    int dpiX_, dpiY_;
    QSize size_;
};
} // namespace

bool InsideAPaint(HDC dc)
{
    // A context that draws through a painter whose device is a widget counts as inside a paint
    // even when no widget flag is set.
    if (const detail::DeviceContext* device = detail::Device(dc))
        if (device->painter && device->painter->device() &&
            device->painter->device()->devType() == QInternal::Widget)
            return true;
    // Otherwise any widget in the application that is in its paint event makes this a paint.
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(),
                       [](const QWidget* w) { return w->testAttribute(Qt::WA_WState_InPaintEvent); });
}

void AskShownValues(CQuarzelGridWindow& window, HDC dc, const RECT& rect, int mode)
{
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    // The corners are mapped to device pixels; a failed mapping returns without asking any value.
    if (!LPtoDP(dc, corners, 2))
        return;
    const RECT pixels{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    // Zero dpi is raised to 1 so the recording never reports a zero resolution.
    const int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    const int dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    // The size reaches from the device origin to the rectangle's far corner, at least 1 x 1:
    // corners mapped to (10,20)-(110,70) give a 110 x 70 recording.
    TargetRecording recording(dpiX, dpiY,
                              QSize(std::max(1, int(pixels.right)), std::max(1, int(pixels.bottom))));
    QPainter painter(&recording);
    const HDC recorder = CreatePainterDC(painter);
    window.RenderWith(PaintCallOuts::Asked, recorder, pixels, mode);
    // The context made over the painter is deleted here, while the painter and the recording it
    // draws on are still alive.
    DeleteDC(recorder);
}

} // namespace gridcontrol
