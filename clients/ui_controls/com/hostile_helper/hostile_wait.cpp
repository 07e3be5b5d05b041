/*
 * Lets pending Qt events run for at most five milliseconds.
 */
#include "hostile_wait.h"

#include <QCoreApplication>

namespace hostilehelper
{
void WaitABit()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
} // namespace hostilehelper
