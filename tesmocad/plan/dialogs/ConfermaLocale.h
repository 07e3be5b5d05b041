// What the room dialog's OK does to the room, without the window: the new code is checked
// against the other rooms of the layer, then code and description are stored and the room's
// row is written once, with its final values.
#pragma once

#include <QString>

class clsLayer;
class clsLocale;

enum class EsitoLocale {
    Salvato,         // code and description stored, the row written
    CodiceEsistente, // another room of the layer has the code: nothing changed
};

// `previousCode` is the code the dialog compares with: empty for a new room, else the room's own.
// `code` is taken upper-cased and trimmed, `description` trimmed. A changed code that another
// room of the layer already holds is refused. A failing write (dao::Error) puts the room's code
// and description back before the error reaches the caller.
EsitoLocale confermaLocale(const clsLayer& layer, clsLocale& room, const QString& previousCode,
                           const QString& code, const QString& description);
