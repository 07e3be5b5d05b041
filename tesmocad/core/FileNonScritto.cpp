/*
 * Turns a failure to write a user's file into a message the user can read. causaDelloScrittore
 * searches the exception, and any exceptions nested inside it, for a userfile::WriteError. When it
 * finds one, messaggioFileNonScritto picks the text by the kind of failure and, for a plain I/O
 * failure, by errno. The notice then carries the outer exception's own words as detail. When no
 * writer's failure is found, the generic SegnalaErrore report with the caller's code is shown
 * instead. Texts come from the translation service when one is loaded, otherwise from the Italian
 * fallback.
 */
#include "core/FileNonScritto.h"

#include "core/Avvisi.h"
#include "core/SegnalaErrore.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "userfile/user_file_writer.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <optional>

namespace
{

// Returns the message `code` from the loaded translation service; the Italian text is used only
// when no service exists.
QString testo(const char* code, const char* italian)
{
    return traduzioni ? traduzioni->GetMessage(QString::fromLatin1(code)) : QString::fromUtf8(italian);
}

// The one writer's failure that `errore` is, or carries nested at any depth; none when the
// failure is another's.
std::optional<userfile::WriteError> causaDelloScrittore(const std::exception& errore)
{
    // The outermost WriteError wins: the search stops at the first layer that is one and returns a
    // copy of it, without looking inside.
    if (const auto* scritto = dynamic_cast<const userfile::WriteError*>(&errore))
        return *scritto;
    try {
        // This throws only when `errore` also derives from std::nested_exception and holds a
        // cause; otherwise nothing is thrown and the search ends with none.
        std::rethrow_if_nested(errore);
    } catch (const std::exception& annidato) {
        return causaDelloScrittore(annidato);
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

QString messaggioFileNonScritto(const QString& file, const userfile::WriteError& error)
{
    const QString shown = QDir::toNativeSeparators(file);
    switch (error.failure()) {
    case userfile::Failure::NoSpace:
        return testo("STP10", "Il file %1 non è stato scritto: il disco è pieno. Nulla è stato cambiato.")
            .arg(shown);
    case userfile::Failure::ReadOnlyFile:
        return testo("STP11", "Il file %1 non può essere scritto: è di sola lettura per questo utente. "
                              "Nulla è stato cambiato.")
            .arg(shown);
    case userfile::Failure::FolderNotWritable:
        return testo("STP15", "Il file %1 non può essere scritto: questo utente non può scrivere nella sua "
                              "cartella. Nulla è stato cambiato.")
            .arg(shown);
    case userfile::Failure::ReadOnlyFileSystem:
        return testo("STP16", "Il file %1 non può essere scritto: la sua cartella è su un disco di sola "
                              "lettura. Nulla è stato cambiato.")
            .arg(shown);
    case userfile::Failure::OwnershipNotKept:
        return testo("STP17",
                     "Il file %1 non può essere scritto: questo utente non può dare al nuovo file il "
                     "gruppo o i permessi di quello che sostituirebbe. Nulla è stato cambiato.")
            .arg(shown);
    case userfile::Failure::KeptToOwner:
        return testo("STP18",
                     "Il file %1 non può essere scritto: la sua cartella lascia sostituire un file "
                     "solo a chi lo possiede, e questo è di un altro utente. Nulla è stato cambiato.")
            .arg(shown);
    case userfile::Failure::NotRegular:
        return testo("STP12", "Il file %1 non può essere scritto: quel nome è di una cartella o di "
                              "qualcosa che non è un file. Nulla è stato cambiato.")
            .arg(shown);
    // Io has no text of its own, so the message is chosen below from the errno the writer kept.
    case userfile::Failure::Io:
        break;
    }
    // A missing folder, or a path part that is not a folder, gets its own text, and unlike the
    // others it does not add that nothing was changed.
    if (error.error() == ENOENT || error.error() == ENOTDIR)
        return testo("STP13", "Il file %1 non può essere scritto: la sua cartella non esiste.").arg(shown);
    // For example, EACCES on an Io failure gives the file name followed by the system's wording
    // for that errno in parentheses.
    return testo("STP14", "Il file %1 non è stato scritto (%2). Nulla è stato cambiato.")
        .arg(shown, QString::fromLocal8Bit(std::strerror(error.error())));
}

void SegnalaFileNonScritto(const QString& codice, const std::exception& errore, const QString& file)
{
    // The detail shown is the outer exception's what(), not the nested writer's own.
    if (const std::optional<userfile::WriteError> causa = causaDelloScrittore(errore))
        AvvisoTesto(messaggioFileNonScritto(file, *causa), QString::fromLocal8Bit(errore.what()));
    else
        SegnalaErrore(codice, errore, QDir::toNativeSeparators(file));
}
