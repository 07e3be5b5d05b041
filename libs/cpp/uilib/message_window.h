#pragma once
// The message-shaped side of a Qt window: helpers written against window messages call
// SendWindowMessage, and a widget that answers them derives from MessageWindow.
#include "com/types.h"

#include <cstdint>

class QWidget;

namespace uilib {

inline constexpr UINT WM_UPDATECOMMANDSTATUS = 0x600; // WM_USER + 0x200

class MessageWindow
{
public:
    virtual ~MessageWindow() = default;
    virtual intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) = 0;
};

// 0 when the widget does not answer messages.
intptr_t SendWindowMessage(QWidget* window, UINT message, uintptr_t wParam, intptr_t lParam);

} // namespace uilib
