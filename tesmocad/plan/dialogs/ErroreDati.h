// A database failure of a dialog told to the user in their words: the message `code` of the
// texts database about `oggetto` (may be empty) with the icon of `style`; the database's own
// words go to the log (core/Avvisi.h).
#pragma once

#include <QString>

#include <exception>

void mostraErroreDati(const QString& code, const std::exception& error, int style,
                      const QString& oggetto = {});

// Message codes of the dialogs' data failures.
namespace codici_dati
{
inline const QString trattiIlleggibili = QStringLiteral("Fin05");   // layer
inline const QString lunghezzaNonSalvata = QStringLiteral("Fin06"); // pipe section
inline const QString localeNonSalvato = QStringLiteral("Fin07");    // room code
inline const QString modelliIlleggibili = QStringLiteral("Fin08");  // fan-coil models
inline const QString tipiIlleggibili = QStringLiteral("Fin09");     // super-master types
inline const QString vociIlleggibili = QStringLiteral("Fin10");     // super-master type
} // namespace codici_dati
