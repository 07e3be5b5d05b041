// The texts of the plan-print windows' message boxes, in the language of the windows: the
// windows themselves show their designed captions, but what they tell the user is read.
#pragma once

#include <QString>

// The message of `code` from the translation service; without the service (the print job
// run on its own) `italian`, the designed text, or the code when there is none.
QString planPrintMessage(const QString& code, const QString& italian = {});

namespace userfile
{
class WriteError;
}
// What the user reads when the file a printer prints into was not written: which file, and why,
// in the windows' language.
QString fileNotWrittenMessage(const QString& file, const userfile::WriteError& error);
