/*
 * Installs HeldKeys as an application-wide event filter. Key presses and releases aimed at the
 * control while it is busy, or while other keys still wait, are stored and later sent to the grid
 * in the order typed. During long work, mouse presses, double clicks and wheel events go nowhere
 * except to the progress window. ReleaseLater posts at most one zero-delay release, and release
 * sends the queue while the control is free, marking each event it sends so the filter lets that
 * event through.
 */
#include "held_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>

namespace valuegridcontrol
{
namespace
{
// The long work's progress window, as LongWorkProgress names it.
const QString kProgressName = QStringLiteral("longWorkProgress");
} // namespace

HeldKeys::HeldKeys(QWidget* root, std::function<bool()> busy, std::function<bool()> longWork,
                   std::function<QWidget*()> grid)
    : root_(root), busy_(std::move(busy)), longWork_(std::move(longWork)), grid_(std::move(grid))
{
    // The filter is installed only when an application exists; the destructor removes it under the
    // same condition.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

HeldKeys::~HeldKeys()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool HeldKeys::ofControl(QObject* object) const
{
    // Parents, not widget ancestry: the progress window is a window of its own.
    for (; object; object = object->parent())
        if (object == root_.data())
            return true;
    return false;
}

bool HeldKeys::ofProgressWindow(QObject* object)
{
    // Matched by object name alone, so any object with that name on the parent chain counts.
    for (; object; object = object->parent())
        if (object->objectName() == kProgressName)
            return true;
    return false;
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::Wheel)
        return root_ && longWork_() && ofControl(watched) && !ofProgressWindow(watched);
    // A key passes on when it is the one being sent, when the control is gone or is not its
    // target, or when the control is free, nothing waits and the key is not aimed at a progress
    // window; otherwise it queues behind the waiting keys to keep their order.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || event == replaying_ || !root_ ||
        !ofControl(watched) || (!busy_() && waiting_.empty() && !ofProgressWindow(watched)))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Escape during long work cancels that work on its press, and both its press and its release
    // are used up here.
    if (key->key() == Qt::Key_Escape && longWork_()) {
        if (type == QEvent::KeyPress)
            stopLongWork();
        return true;
    }
    // Only the repeats of a key held down are capped: a key typed is never dropped.
    const bool repeat = key->isAutoRepeat();
    // Only repeated presses are counted, and the cap drops repeated releases as well: with 64
    // repeats waiting, further repeats are lost until release sends some.
    if (!repeat || repeatsWaiting_ < kMostRepeats) {
        waiting_.push_back(Key{int(type), key->key(), key->modifiers(), key->text(), repeat,
                               key->nativeScanCode(), key->nativeVirtualKey(), key->nativeModifiers()});
        if (repeat && type == QEvent::KeyPress)
            ++repeatsWaiting_;
    }
    // A key kept while the control is free is sent from the event loop, not from inside this
    // filter.
    if (!busy_())
        ReleaseLater();
    return true;
}

void HeldKeys::stopLongWork()
{
    for (QProgressDialog* progress : root_->findChildren<QProgressDialog*>(kProgressName))
        progress->cancel();
}

void HeldKeys::ReleaseLater()
{
    if (releasePosted_ || waiting_.empty() || !root_)
        return;
    releasePosted_ = true;
    QTimer::singleShot(0, this, [this] {
        releasePosted_ = false;
        release();
    });
}

void HeldKeys::release()
{
    // Stops as soon as the control is busy again, so a key that starts a command makes the later
    // keys wait for it.
    while (!waiting_.empty() && !busy_() && root_) {
        const Key held = waiting_.front();
        waiting_.pop_front();
        if (held.autoRepeat && held.type == QEvent::KeyPress && repeatsWaiting_ > 0)
            --repeatsWaiting_;
        QWidget* target = grid_();
        // A key is dropped when there is no grid to take it.
        if (!target)
            continue;
        QKeyEvent event(QEvent::Type(held.type), held.key, held.modifiers, held.scanCode, held.virtualKey,
                        held.nativeModifiers, held.text, held.autoRepeat);
        // Lets this event pass the filter when it reaches the grid.
        replaying_ = &event;
        // The key's command may end the control, and this with it.
        const QPointer<HeldKeys> alive(this);
        QCoreApplication::sendEvent(target, &event);
        if (!alive)
            return;
        replaying_ = nullptr;
    }
}

} // namespace valuegridcontrol
