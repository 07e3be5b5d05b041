#include "uilib/control/repaint_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace uilib
{

RepaintHold::RepaintHold(QWidget& window) : window_(&window), top_(window.window())
{
    window.installEventFilter(this);
    if (top_ && top_ != window_)
        top_->installEventFilter(this);
    // The platform window's exposures repaint the whole tree at once.
    if (top_ && top_->windowHandle())
        top_->windowHandle()->installEventFilter(this);
}

RepaintHold::~RepaintHold()
{
    if (!held_)
        return;
    // The repaints asked meanwhile, now: the whole window, as what it shows may have changed
    // under the paint.
    if (window_)
        window_->update();
    if (top_) {
        if (exposed_)
            top_->update();
        QCoreApplication::postEvent(top_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

bool RepaintHold::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Expose:
        exposed_ = true;
        held_ = true;
        return true;
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Paint:
        held_ = true;
        return true;
    default:
        return false;
    }
}

} // namespace uilib
