/*
 * Watches the button of a press until it is seen going up, either through the window's own release
 * or through any application mouse event that shows it up. Pressed installs an application-wide
 * event filter. Released and the filter both remove it, but only the filter runs the callback.
 */
#include "held_button.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>

namespace gridengine
{

HeldButton::HeldButton(std::function<void()> released) : released_(std::move(released)) {}

HeldButton::~HeldButton()
{
    stopWatching();
}

void HeldButton::Pressed(Qt::MouseButton button)
{
    button_ = button;
    up_ = false;
    // Later, Held reads the live button state only if the button was already down here. A press
    // sent straight to the window leaves this false.
    recorded_ = QGuiApplication::mouseButtons() & button;
    if (!filtering_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        filtering_ = true;
    }
}

void HeldButton::Released(Qt::MouseButton button)
{
    if (button == button_) {
        up_ = true;
        stopWatching();
    }
}

bool HeldButton::Held() const
{
    if (up_ || button_ == Qt::NoButton)
        return false;
    return !recorded_ || (QGuiApplication::mouseButtons() & button_);
}

void HeldButton::stopWatching()
{
    if (filtering_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    filtering_ = false;
}

bool HeldButton::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // A move, press or double click whose held buttons lack button_ also counts as up.
    const bool goneUp = (event->type() == QEvent::MouseButtonRelease && mouse->button() == button_) ||
                        !(mouse->buttons() & button_);
    if (goneUp && !up_) {
        up_ = true;
        stopWatching();
        if (released_)
            released_();
    }
    // Returning false always lets the event reach its receiver unchanged.
    return false;
}

} // namespace gridengine
