// The pictures of the plan window's toolbar buttons (cmdIcon 0 to 8 and 12 to 16), drawn at the
// size asked for.
#pragma once

#include <QPixmap>

QPixmap iconaBarra(int index, int size);
