// How the unit dialogs fill the unit-insertion buffer. The plan window applies the buffer to
// the edited unit whatever the dialog's result, so a dialog first copies the whole unit into
// the buffer: closed without OK, it gives the unit back unchanged. OK then overwrites only the
// fields the dialog is about; an indoor unit takes no super-master data from it and a super
// master no indoor-unit data.
#pragma once

#include "plan/dialogs/PannelloDip.h"

#include <QString>

#include <array>
#include <cstdint>

class clsBuffer;
class clsIndoorUnit;
class clsLayer;

// Every field the unit takes from the buffer (clsIndoorUnit::aggiornaBuffer), and its wiring
// block name, group and item number.
void bufferDaUnita(clsBuffer& buffer, const clsIndoorUnit& unit);

// A new indoor unit: no room, the wiring group `gruppo`, model "-", DIP switches "000000",
// no accessories and no super-master data.
void bufferNuovaUnitaInterna(clsBuffer& buffer, const QString& gruppo);
// A new super master: no type, no code, no notes, price 0.
void bufferNuovoSuperMaster(clsBuffer& buffer);

// What the indoor-unit dialog's boxes hold when OK is pressed.
struct DatiUnitaInterna {
    QString codLocale;
    QString gruppo;
    float ordine = 0;
    QString modello;
    QString descrizione;
    float pf = 0;
    float ps = 0;
    float pt = 0;
};
// The indoor-unit dialog's OK: an ordinary unit ("TI") of terminal type 0 with these data,
// the panel's switches, accessories and probes. The item number is rounded half to even and
// kept within the 16-bit range. The serial card the buffer holds (the unit's own) is kept.
void confermaUnitaInterna(clsBuffer& buffer, const DatiUnitaInterna& dati, const PannelloDip& pannello);

// What the super-master dialog's boxes hold when OK is pressed.
struct DatiSuperMaster {
    int16_t tipo = -1; // index of the chosen type; -1 none
    QString codice;
    std::array<QString, 4> note;
    float prezzo = 0;
};
enum class EsitoSuperMaster {
    Confermato,
    TipoMancante,    // no type chosen: nothing stored
    CodiceEsistente, // another super master of the layer has the code: nothing stored
};
// The super-master dialog's OK. The code is taken upper-cased and trimmed; `codiceCaricato` is
// the code of the unit the dialog was opened on (empty for a new one), which is not a duplicate
// of itself. Without a layer (null) there is nothing to compare with.
EsitoSuperMaster confermaSuperMaster(clsBuffer& buffer, const DatiSuperMaster& dati,
                                     const QString& codiceCaricato, const clsLayer* layer);
