// Numbers as the dialogs show them in their boxes and labels: the user's number format without
// group separators, a Single to at most seven significant digits.
#pragma once

#include <QString>

QString testoSingle(float value);

// A Single as a number box shows it: in the windows' language, with the fewest digits that the
// box reads back as the same Single ("1,125" in an Italian window, where "1.125" would read two
// ways; "0,00001", never an exponent).
QString testoCasella(float value);
