// Commands that meet missing or damaged data: the failure becomes a message in the user's
// language, the window stays open and the program goes on with its data as they were.
#pragma once

#include <QString>

#include <exception>
#include <functional>

// Shows the message `codice` of the text database about `oggetto` (may be empty) as a notice
// (core/Avvisi.h); the technical detail of `errore` (printable text only) goes to the log.
void SegnalaErrore(const QString& codice, const std::exception& errore, const QString& oggetto = {});

// Runs `comando`; an exception it raises is shown by SegnalaErrore and false returned.
bool EseguiSegnalando(const QString& codice, const std::function<void()>& comando);

// Message codes of the reports above.
namespace codici_errore
{
inline const QString progettiIlleggibili = QStringLiteral("ROB01");   // project database unreadable
inline const QString climaIlleggibile = QStringLiteral("ROB02");      // climate database unreadable
inline const QString comandoFallito = QStringLiteral("ROB03");        // any other command
inline const QString cartellaInUso = QStringLiteral("ROB07");         // data folder used by another program
inline const QString progettiNonScrivibili = QStringLiteral("ROB08"); // project database cannot be written
inline const QString cartellaSenzaBlocco = QStringLiteral("BLC01"); // no lock can be made in the data folder
} // namespace codici_errore
