/*
 * Shows a child dialog modally over the window and returns when it closes.
 */
#include "hostile_demo_loop.h"

#include <QDialog>

namespace hostiledemo
{
void Command(QWidget& window)
{
    QDialog dialog(&window);
    dialog.exec();
}
} // namespace hostiledemo
