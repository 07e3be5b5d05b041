/*
 * Waits by running a local event loop until a single-shot timer quits it, and calls each kept
 * listener in the order it was added.
 */
#include "spelling_helpers.h"

#include <QEventLoop>
#include <QTimer>

namespace spelling
{

void WaitFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void Broadcaster::Broadcast()
{
    for (const std::function<void()>& listener : listeners_)
        listener();
}

} // namespace spelling
