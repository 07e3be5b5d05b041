#pragma once
// Planted: a control's command kept in a folder named demo.
#include <QWidget>

namespace hostiledemo
{
void Command(QWidget& window);
}
