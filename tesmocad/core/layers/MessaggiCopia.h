// Notices of the copies and of the browser: a copy that did not go through, a command that
// this version does not offer. Message codes of the texts database, shown with the warning
// icon; the technical cause of a failed copy goes to the log.
#pragma once

#include <QString>

namespace MessaggiCopia
{

// Nothing was copied (message "Avv01" about `oggetto`, the code of the copy); `motivo`, the
// technical cause, is logged.
void copiaNonRiuscita(const QString& oggetto, const QString& motivo);
// The command belongs to a later version ("Avv02").
void nonDisponibile();

} // namespace MessaggiCopia
