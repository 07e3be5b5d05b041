/*
 * Checks a room's new code against the other rooms of its layer, then stores the code and
 * description and saves the room. If the save throws, both values are restored in memory before
 * the error goes on.
 */
#include "plan/dialogs/ConfermaLocale.h"

#include "drawing/layer/clsLayer.h"
#include "plan/clsLocale.h"

namespace
{

bool otherRoomHasCode(const clsLayer& layer, const clsLocale& room, const QString& code)
{
    // Rooms are numbered 1 to nLocali(). The room itself is skipped by address, so its own code
    // never counts as a duplicate of itself.
    for (int k = 1; k <= layer.nLocali(); ++k) {
        const clsLocale& other = layer.locale(k);
        if (&other != &room && other.codLocale == code)
            return true;
    }
    return false;
}

} // namespace

EsitoLocale confermaLocale(const clsLayer& layer, clsLocale& room, const QString& previousCode,
                           const QString& code, const QString& description)
{
    const QString newCode = code.toUpper().trimmed();
    if (newCode != previousCode && otherRoomHasCode(layer, room, newCode))
        return EsitoLocale::CodiceEsistente;

    const QString oldCode = room.codLocale;
    const QString oldDescription = room.Descrizione;
    room.Descrizione = description.trimmed();
    room.codLocale = newCode;
    try {
        // Saved only after both fields are set, so the row is written once with its final values.
        room.salva();
    } catch (...) {
        room.codLocale = oldCode;
        room.Descrizione = oldDescription;
        throw;
    }
    return EsitoLocale::Salvato;
}
