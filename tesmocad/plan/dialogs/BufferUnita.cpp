/*
 * Fills a clsBuffer in three ways: it can copy a whole existing unit (bufferDaUnita), set blank
 * defaults for a new indoor unit or super master, or take what a dialog holds when OK is pressed.
 * The confirm functions write over a buffer that a copy or blank function filled first, so any
 * field they do not set keeps that earlier value. Both paths use nessunSuperMaster. The indoor
 * path calls it to drop super-master data, and the super-master path then sets its own fields.
 */
#include "plan/dialogs/BufferUnita.h"

#include "drawing/layer/clsLayer.h"
#include "plan/clsBuffer.h"
#include "plan/clsIndoorUnit.h"

#include <cmath>
#include <limits>

namespace
{

// Empties the super-master part of the buffer: type -1 (none), the four notes, the price and the
// component code.
void nessunSuperMaster(clsBuffer& buffer)
{
    buffer.SuperMaster = -1;
    buffer.C1.clear();
    buffer.C2.clear();
    buffer.C3.clear();
    buffer.C4.clear();
    buffer.Prezzo = 0;
    buffer.CodComponente.clear();
}

// Rounds to the nearest integer with halves to even, then clamps to the int16_t range. For
// example, 2.5 gives 2, 3.5 gives 4, 40000 gives 32767 and -40000 gives -32768. A NaN fails the
// first comparison and also gives -32768.
int16_t numeroIntero(float value)
{
    const double rounded = std::nearbyint(static_cast<double>(value)); // halves to even
    if (!(rounded >= std::numeric_limits<int16_t>::min()))
        return std::numeric_limits<int16_t>::min();
    if (rounded > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(rounded);
}

} // namespace

// Copies the unit field by field; CodComponente takes the unit's codUE. Serie, Versione and
// NomeBloccoP are left as the buffer held them.
void bufferDaUnita(clsBuffer& buffer, const clsIndoorUnit& unit)
{
    buffer.TipoTerminale = unit.TipoTerminale;
    buffer.codLocale = unit.IDLocale;
    buffer.Bit = unit.Bit;
    buffer.RE = unit.RE;
    buffer.CTB = unit.CTB;
    buffer.SV = unit.SV;
    buffer.SuperMaster = unit.SuperMaster;
    buffer.SerialCard = unit.SerialCard;
    buffer.Modello = unit.Modello;
    buffer.Pf = unit.Pf;
    buffer.Pt = unit.Pt;
    buffer.Ps = unit.Ps;
    buffer.DescFc = unit.DescFc;
    buffer.C1 = unit.C1;
    buffer.C2 = unit.C2;
    buffer.C3 = unit.C3;
    buffer.C4 = unit.C4;
    buffer.Prezzo = unit.Prezzo;
    buffer.CodComponente = unit.codUE;
    buffer.NumeroSonde = unit.NumeroSonde;
    buffer.NomeBloccoW = unit.NomeBloccoW;
    buffer.Gruppo = unit.Gruppo;
    buffer.Ordine = unit.Ordine;
}

// TipoTerminale, Serie, Versione and NomeBloccoP are not set here and keep what the buffer held.
void bufferNuovaUnitaInterna(clsBuffer& buffer, const QString& gruppo)
{
    buffer.codLocale.clear();
    buffer.NomeBloccoW.clear();
    buffer.Gruppo = gruppo;
    buffer.Ordine = 0;
    buffer.Bit = QStringLiteral("000000");
    buffer.SV = 0;
    buffer.CTB = 0;
    buffer.RE = 0;
    buffer.SerialCard = 0;
    buffer.NumeroSonde = 0;
    buffer.Modello = QStringLiteral("-");
    buffer.Pf = 0;
    buffer.Pt = 0;
    buffer.Ps = 0;
    buffer.DescFc = QStringLiteral("-");
    nessunSuperMaster(buffer);
}

void bufferNuovoSuperMaster(clsBuffer& buffer)
{
    nessunSuperMaster(buffer);
}

void confermaUnitaInterna(clsBuffer& buffer, const DatiUnitaInterna& dati, const PannelloDip& pannello)
{
    // Terminal type 0 here, where confermaSuperMaster sets 5.
    buffer.TipoTerminale = 0;
    buffer.codLocale = dati.codLocale;
    buffer.Gruppo = dati.gruppo;
    buffer.Ordine = numeroIntero(dati.ordine);
    buffer.Serie.clear();
    buffer.Versione.clear();
    buffer.NomeBloccoW = QStringLiteral("TI");
    // Both block names get "TI".
    buffer.NomeBloccoP = buffer.NomeBloccoW;
    buffer.Bit = pannello.Bit();
    buffer.CTB = pannello.CTB();
    buffer.RE = pannello.RE();
    buffer.Modello = dati.modello;
    buffer.Ps = dati.ps;
    buffer.Pf = dati.pf;
    buffer.Pt = dati.pt;
    buffer.DescFc = dati.descrizione;
    // Runs after the indoor data, so the unit carries no type, notes, price or component code.
    // SerialCard is not among these fields and keeps the value copied from the unit.
    nessunSuperMaster(buffer);
    // SV and NumeroSonde come from the panel as already set. For example, with CTB on, two valves
    // and switch 6 off, the panel gives 1 + 2 = 3 probes.
    buffer.SV = pannello.SV();
    buffer.NumeroSonde = pannello.NumeroSonde();
}

EsitoSuperMaster confermaSuperMaster(clsBuffer& buffer, const DatiSuperMaster& dati,
                                     const QString& codiceCaricato, const clsLayer* layer)
{
    // The type is checked before anything is written, so a refused OK leaves the buffer exactly as
    // it was.
    if (dati.tipo < 0)
        return EsitoSuperMaster::TipoMancante;
    const QString codice = dati.codice.toUpper().trimmed();
    // The layer lookup is skipped for an empty code, for the code the unit was loaded with, and
    // when there is no layer. For example, a unit loaded as "AB1" and typed as " ab1 " becomes
    // "AB1" and is accepted without a lookup.
    if (!codice.isEmpty() && codice != codiceCaricato && layer && layer->esisteUE_MEM(codice))
        return EsitoSuperMaster::CodiceEsistente;
    buffer.SuperMaster = dati.tipo;
    buffer.TipoTerminale = 5;
    buffer.CodComponente = codice;
    buffer.SV = 0;
    // The probes are billed per unit: those of an indoor unit edited before are not this one's.
    buffer.NumeroSonde = 0;
    if (dati.tipo <= 3) // the super-master types the plant knows have no serial card
        buffer.SerialCard = 0;
    // The four note boxes go in order to C1 to C4.
    buffer.C1 = dati.note[0];
    buffer.C2 = dati.note[1];
    buffer.C3 = dati.note[2];
    buffer.C4 = dati.note[3];
    buffer.Prezzo = dati.prezzo;
    return EsitoSuperMaster::Confermato;
}
