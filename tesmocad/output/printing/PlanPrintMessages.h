// The texts of the plan-print windows' message boxes, in the language of the windows: the
// windows themselves show their designed captions, but what they tell the user is read.
#pragma once

#include <QString>

// The message of `code` from the translation service; without the service (the print job
// run on its own) `italian`, the designed text, or the code when there is none.
QString planPrintMessage(const QString& code, const QString& italian = {});
