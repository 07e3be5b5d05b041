#pragma once
// The message-shaped side of a Qt window: helpers written against window messages call
// SendWindowMessage, and a widget that answers them derives from MessageWindow, or from
// MessageWidget to have its paint and size events arrive as messages too.
#include "com/types.h"

#include <QWidget>

#include <cstdint>

namespace uilib {

inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_UPDATECOMMANDSTATUS = 0x600; // WM_USER + 0x200

class MessageWindow
{
public:
    virtual ~MessageWindow() = default;
    virtual intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) = 0;
};

// 0 when the widget does not answer messages.
intptr_t SendWindowMessage(QWidget* window, UINT message, uintptr_t wParam, intptr_t lParam);

// Paint events arrive as WM_ERASEBKGND and then WM_PAINT, each with a device context over
// the event's painter as wParam (valid during the call only); size changes as WM_SIZE with
// the new width and height in the low and high words of lParam.
class MessageWidget : public QWidget, public MessageWindow
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace uilib
