#include "uilib/message_window.h"

#include <QWidget>

namespace uilib {

intptr_t SendWindowMessage(QWidget* window, UINT message, uintptr_t wParam, intptr_t lParam)
{
    auto* target = dynamic_cast<MessageWindow*>(window);
    return target ? target->HandleMessage(message, wParam, lParam) : 0;
}

} // namespace uilib
