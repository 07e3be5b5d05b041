// What the user reads when a file they named was not written: which file, and the cause the one
// writer of users' files gave, in the user's language (messages STP10 to STP18); the file that
// was there is as it was.
#pragma once

#include <QString>

#include <exception>

namespace userfile
{
class WriteError;
}

// Without the translation service (a window run on its own) the Italian texts.
QString messaggioFileNonScritto(const QString& file, const userfile::WriteError& error);

// Tells the user that a command did not write `file`: by the writer's cause above when `errore`
// carries the writer's failure (as itself or nested, as the drawing engine's errors do), else
// by the message `codice` about the file. Its technical words go to the log.
void SegnalaFileNonScritto(const QString& codice, const std::exception& errore, const QString& file);
