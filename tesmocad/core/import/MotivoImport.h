// Why an import failed, in the user's words: a message code of the texts database with the
// values of its %1, %2... (a layer, a count, a limit, a column, a file). The technical detail
// (the database's or the file system's own words) is kept apart for the log.
#pragma once

#include "dao/dao.h"

#include <QString>
#include <QStringList>

struct MotivoImport {
    QString codice; // empty: nothing failed
    QStringList valori;
    QString dettaglio;
    QStringList fileRimasti; // drawing files of the failed import that could not be deleted

    // The message of `codice` with its values, and the files left on a line of their own;
    // empty when nothing failed.
    QString testo() const;
};

// Raised where the import knows what failed. It is a dao::Error, so that listing a folder
// (which reads the same fields) reports it as it reports any database error.
class ErroreImport : public dao::Error
{
  public:
    ErroreImport(const QString& codice, const QStringList& valori, const QString& dettaglio = {});
    MotivoImport motivo;
};

// Message codes of the reasons.
namespace codici_import
{
inline const QString troppeUnita = QStringLiteral("ROB04");       // layer, units, limit
inline const QString senzaDatabase = QStringLiteral("Imp05");     // folder
inline const QString progettoSparito = QStringLiteral("Imp06");   // project code
inline const QString tabellaSorgente = QStringLiteral("Imp07");   // table of the source
inline const QString campoSorgente = QStringLiteral("Imp08");     // column of the source
inline const QString campoProgetti = QStringLiteral("Imp09");     // column of the project database
inline const QString testoTroppoLungo = QStringLiteral("Imp10");  // column, length, size, start of the text
inline const QString fileNonCopiato = QStringLiteral("Imp11");    // source file, target file
inline const QString fileNonSostituito = QStringLiteral("Imp12"); // target file
inline const QString erroreDatabase = QStringLiteral("Imp13");    // any other database failure
inline const QString fileRimasti = QStringLiteral("Imp14");       // files left
inline const QString codiceTroppoLungo = QStringLiteral("Imp15"); // project code, longest length
inline const QString fileInSospeso = QStringLiteral("Imp16");     // target file
} // namespace codici_import
