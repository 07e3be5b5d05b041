#include "uilib/message_window.h"

#include "uilib/gdi/device.h"

#include <QPainter>
#include <QResizeEvent>

namespace uilib {

intptr_t SendWindowMessage(QWidget* window, UINT message, uintptr_t wParam, intptr_t lParam)
{
    auto* target = dynamic_cast<MessageWindow*>(window);
    return target ? target->HandleMessage(message, wParam, lParam) : 0;
}

void MessageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const HDC dc = CreatePainterDC(painter);
    HandleMessage(WM_ERASEBKGND, dc, 0);
    HandleMessage(WM_PAINT, dc, 0);
    DeleteDC(dc);
}

void MessageWidget::resizeEvent(QResizeEvent* event)
{
    const QSize size = event->size();
    HandleMessage(WM_SIZE, 0, intptr_t((uint32_t(size.width()) & 0xFFFF) | ((uint32_t(size.height()) & 0xFFFF) << 16)));
}

} // namespace uilib
