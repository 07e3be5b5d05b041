#include "output/printing/PlanPrintMessages.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "userfile/user_file_writer.h"

#include <QDir>

#include <cerrno>
#include <cstring>

QString planPrintMessage(const QString& code, const QString& italian)
{
    if (traduzioni)
        return traduzioni->GetMessage(code);
    return italian.isEmpty() ? code : italian;
}

QString fileNotWrittenMessage(const QString& file, const userfile::WriteError& error)
{
    const QString shown = QDir::toNativeSeparators(file);
    switch (error.failure()) {
    case userfile::Failure::NoSpace:
        return planPrintMessage(
                   QStringLiteral("STP10"),
                   QStringLiteral(
                       "Il file %1 non è stato scritto: il disco è pieno. Nulla è stato cambiato."))
            .arg(shown);
    case userfile::Failure::AccessDenied:
        return planPrintMessage(
                   QStringLiteral("STP11"),
                   QStringLiteral("Il file %1 non può essere scritto: è di sola lettura per questo utente. "
                                  "Nulla è stato cambiato."))
            .arg(shown);
    case userfile::Failure::NotRegular:
        return planPrintMessage(
                   QStringLiteral("STP12"),
                   QStringLiteral("Il file %1 non può essere scritto: quel nome è di una cartella o di "
                                  "qualcosa che non è un file. Nulla è stato cambiato."))
            .arg(shown);
    case userfile::Failure::Io:
        break;
    }
    if (error.error() == ENOENT || error.error() == ENOTDIR)
        return planPrintMessage(
                   QStringLiteral("STP13"),
                   QStringLiteral("Il file %1 non può essere scritto: la sua cartella non esiste."))
            .arg(shown);
    return planPrintMessage(QStringLiteral("STP14"),
                            QStringLiteral("Il file %1 non è stato scritto (%2). Nulla è stato cambiato."))
        .arg(shown, QString::fromLocal8Bit(std::strerror(error.error())));
}
