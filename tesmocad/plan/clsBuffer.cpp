/*
 * Gives the insertion buffer its starting contents: the constructor names it and then empties the
 * per-unit fields through resetBuffer.
 */
#include "plan/clsBuffer.h"

clsBuffer::clsBuffer() : Name(QStringLiteral("Buffer Locale"))
{
    resetBuffer();
}

void clsBuffer::resetBuffer()
{
    // "-" is the plant records' "no value" for texts.
    const QString none = QStringLiteral("-");
    Modello = none;
    Pf = 0;
    Pt = 0;
    Ps = 0;
    DescFc = none;
    C1.clear();
    C2.clear();
    C3.clear();
    C4.clear();
    Prezzo = 0;
    NumeroSonde = 0;
    // Six zeros is the same text the unit hides on the plan as a placeholder, so an emptied buffer
    // sets no switch.
    Bit = QStringLiteral("000000");
    IDGrafico = none;
    ID_UI = 0;
    codLocale = none;
    Descrizione = none;
    NomeBloccoW = none;
    SerialCard = 0;
    Gruppo = none;
    Ordine = 0;
    L = 0;
    h = 0;
    RE = 0;
    CTB = 0;
    SV = 0;
    // -1 is an ordinary unit, so an emptied buffer places a plain "TI" block unless a dialog picks
    // a super-master type.
    SuperMaster = -1;
}
