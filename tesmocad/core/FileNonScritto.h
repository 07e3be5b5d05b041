// What the user reads when a file they named was not written: which file, and the cause the one
// writer of users' files gave, in the user's language (messages STP10 to STP17); the file that
// was there is as it was.
#pragma once

#include <QString>

namespace userfile
{
class WriteError;
}

// Without the translation service (a window run on its own) the Italian texts.
QString messaggioFileNonScritto(const QString& file, const userfile::WriteError& error);
