// Numbers as the dialogs show them in their labels: the user's number format without
// group separators, a Single to at most seven significant digits.
#pragma once

#include <QString>

QString testoSingle(float value);
