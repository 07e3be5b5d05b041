// Numbers as the dialogs show them in their labels: the user's number format without group
// separators, a Single in fixed form with the fewest digits that read back as the same Single.
#pragma once

#include <QString>

QString testoSingle(float value);
