// Numbers as the dialogs show them in their boxes and labels: the user's number format without
// group separators, a Single to at most seven significant digits.
#pragma once

#include <QString>

QString testoSingle(float value);

// A Single as a number box shows it: in the windows' language, as the box reads it back
// ("1,125" in an Italian window, where "1.125" would read two ways).
QString testoCasella(float value);
