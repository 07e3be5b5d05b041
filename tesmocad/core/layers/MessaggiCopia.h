// Notices of the copies and of the browser that have no code in the texts database: a copy
// that did not go through, a command that this version does not offer. Shown with the warning
// icon in the language of the translation service.
#pragma once

#include <QString>

namespace MessaggiCopia
{

// Nothing was copied; `motivo` says why.
void copiaNonRiuscita(const QString& motivo);
// The command belongs to a later version.
void nonDisponibile();

} // namespace MessaggiCopia
