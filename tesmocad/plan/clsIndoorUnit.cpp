/*
 * Draws a unit's blocks on the blocks layer through the adapter's engine and copies
 * insertion-buffer data into the unit. The three placing methods follow one path:
 * prepareInteractive snaps and checks the point, insertUnitBlock inserts the block and takes its
 * entity id, then aggiornaBuffer copies the buffer. The valves card that aggiornaBuffer may add
 * needs that id and the stored X, Y. Accessory blocks are inserted at the stored X, Y under
 * IDGrafico, so a unit must be placed before any of them. Compatibilita and CompatibilitaT_Lan
 * test the network fields, and ResetReteCB and ResetReteTL set them back to "-".
 */
#include "plan/clsIndoorUnit.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "drawing/EntityFields.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "plan/clsBuffer.h"

namespace
{

clsTraduzioni* translationsOf(const clsGRAVIK* cad)
{
    // Uses the adapter's own translations. Without an adapter, or with none set there, it uses the
    // global traduzioni object, which callers still test for null.
    return cad && cad->Traduzioni ? cad->Traduzioni : traduzioni.get();
}

} // namespace

void clsIndoorUnit::SetMSG(const QString& code)
{
    CAD->SetMSG(code);
}

bool clsIndoorUnit::prepareInteractive(double& x, double& y)
{
    CAD->schema->SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
    CAD->osnapSuLinea = false;
    CAD->Snappa(x, y);
    if (CAD->esisteBlocco(x, y)) {
        if (clsTraduzioni* t = translationsOf(CAD))
            t->SendMessage(QStringLiteral("022"), 48);
        return false;
    }
    return true;
}

void clsIndoorUnit::insertUnitBlock(const char* block, double x, double y, const QString& id)
{
    grvocx::Grvocx& engine = *CAD->schema;
    engine.SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
    // An empty id lets the engine number the new block, and a trimmed existing id puts the block
    // back under it. The block takes the adapter's scale ScX, ScY and rotation 0.
    engine.InsertBlock(id.trimmed().toStdString(), block, x, y, CAD->ScX, CAD->ScY, 0, "");
    // Reads the id of the entity just inserted; every accessory drawn later reuses it.
    IDGrafico = QString::fromStdString(engine.GetEntityId());
    // The block library's "000000" is no switch setting of this unit: the plan shows none.
    nascondiSegnapostoSwitch();
}

bool clsIndoorUnit::inserisciBlocco(double& x, double& y, const clsBuffer& buffer, int16_t flag)
{
    // Batch placing skips the snap, the occupancy test and the redraw, so many units can be placed
    // without repainting after each one.
    if (flag != 0) {
        X = static_cast<float>(x);
        Y = static_cast<float>(y);
        insertUnitBlock("TI", x, y);
        // Runs after the block exists: a first valves setting inserts the valves card under
        // IDGrafico at X, Y.
        aggiornaBuffer(buffer);
        return true;
    }
    if (!prepareInteractive(x, y))
        return false;
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    insertUnitBlock("TI", x, y);
    aggiornaBuffer(buffer);
    CAD->schema->RedrawLayer();
    return true;
}

bool clsIndoorUnit::inserisciBloccoSuperMaster(double& x, double& y, const clsBuffer& buffer)
{
    if (!prepareInteractive(x, y))
        return false;
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    // The block follows the buffer being placed (the one the caller hands over).
    insertUnitBlock(buffer.SuperMaster == 2 ? "PC" : "TE", x, y);
    aggiornaBuffer(buffer);
    CAD->schema->RedrawLayer();
    return true;
}

bool clsIndoorUnit::reinserisciBlocco(double& x, double& y, const clsBuffer& buffer)
{
    if (!prepareInteractive(x, y))
        return false;
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    // Example: SuperMaster -1 gives "TI", 2 gives "PC", and 0, 1 or 3 give "TE".
    const char* block = buffer.SuperMaster == -1 ? "TI" : buffer.SuperMaster == 2 ? "PC" : "TE";
    // "-" is the id of a unit never placed; passing it would name the block "-", so it becomes
    // empty and the engine numbers the block.
    const QString id = IDGrafico == QLatin1String("-") ? QString() : IDGrafico;
    insertUnitBlock(block, x, y, id);
    aggiornaBuffer(buffer);
    CAD->schema->RedrawLayer();
    return true;
}

void clsIndoorUnit::PutSwitch()
{
    nascondiSegnapostoSwitch();
    CAD->schema->RedrawLayer();
}

void clsIndoorUnit::nascondiSegnapostoSwitch()
{
    grvocx::Grvocx& engine = *CAD->schema;
    // Finds the first record of the unit's block; the switch text is looked for in the record
    // right after it.
    engine.SeekEntity(entity_fields::key("E", IDGrafico));
    if (engine.Found()) {
        engine.SetDisplayMode(0);
        engine.NextRecord(1);
        // The next record must still carry the unit's id and the description "000000" in any case.
        // Only then is its TEXT blanked, so a text of another entity is left alone.
        if (!engine.EndOfRecords() && engine.GetEntityId() == IDGrafico.trimmed().toStdString() &&
            QString::fromStdString(entity_fields::text(engine, "DESCR")).toUpper() == QLatin1String("000000"))
            engine.SetField("TEXT", "");
    }
}

bool clsIndoorUnit::Compatibilita(const QString& KindOfNet)
{
    const bool cBus = KindOfNet == QLatin1String("C-Bus");
    // The comparison is exact, so a plant's "C-BUS" counts as RS485 here and needs card 3.
    const int16_t card = cBus ? 2 : 3;
    const bool free = IDCanBus == QLatin1String("-");
    // Example: a free unit with SuperMaster -1 and SerialCard 2 passes for "C-Bus" but fails for
    // "RS485". A unit whose IDCanBus is set fails for both.
    if (free && (SuperMaster > -1 || SerialCard == card)) {
        // The message line is optional: without an adapter or text control only the result is
        // returned.
        if (CAD && CAD->Text)
            CAD->Text->setText(QString());
        return true;
    }
    clsTraduzioni* t = translationsOf(CAD);
    if (CAD && CAD->Text && t)
        CAD->Text->setText(t->GetMessage(QStringLiteral("ATT")) + QLatin1Char(' ') +
                           t->GetMessage(cBus ? QStringLiteral("E09") : QStringLiteral("E10")));
    return false;
}

bool clsIndoorUnit::CompatibilitaT_Lan(const QString& codLocale) const
{
    return IDLocale == codLocale && IDT_Lan == QLatin1String("-") && SuperMaster == -1;
}

void clsIndoorUnit::ResetReteCB()
{
    IDCanBus = QStringLiteral("-");
    MyAddress = -1;
    MyFatherAddress = -1;
}

void clsIndoorUnit::ResetReteTL()
{
    IDT_Lan = QStringLiteral("-");
}

void clsIndoorUnit::insertAccessory(const char* block, int16_t flag)
{
    grvocx::Grvocx& engine = *CAD->schema;
    engine.SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
    // X, Y and IDGrafico come from the last placing, so the accessory moves and deletes with the
    // unit block.
    engine.InsertBlock(IDGrafico.trimmed().toStdString(), block, X, Y, CAD->ScX, CAD->ScY, 0, "");
    if (flag == 0)
        engine.RedrawLayer();
}

void clsIndoorUnit::setSchedaSeriale(int16_t kind, int16_t flag)
{
    // Only kinds 2 and 3 draw a card; any other kind, 0 included, only redraws when interactive.
    // SerialCard is set whatever the kind.
    if (kind == 2 || kind == 3) {
        insertAccessory(kind == 2 ? "SchedaSerialeCB" : "SchedaSerialeRS485", flag);
    } else if (flag == 0) {
        CAD->schema->SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
        CAD->schema->RedrawLayer();
    }
    SerialCard = kind;
}

void clsIndoorUnit::setInterfaceKind(const char* block, int16_t kind, int16_t flag)
{
    if (Interface != -1)
        return;
    insertAccessory(block, flag);
    Interface = kind;
}

void clsIndoorUnit::setInterfaccia(int16_t flag)
{
    setInterfaceKind("Interfaccia", 1, flag);
}

void clsIndoorUnit::setInterfacciaT(int16_t flag)
{
    setInterfaceKind("InterfacciaT", 2, flag);
}

void clsIndoorUnit::setInterfacciaM(int16_t flag)
{
    setInterfaceKind("InterfacciaM", 3, flag);
}

void clsIndoorUnit::setSV(int16_t flag)
{
    // Makes no check for a card already drawn; aggiornaBuffer makes that check through the old SV.
    if (SV > 0)
        insertAccessory("SchedaValvole", flag);
}

// Copies what a unit dialog or the wizard decides about a unit. Left alone: the product code,
// the block names, group and item number, the interface, the network fields, the position and
// the entity id, which belong to the placed unit.
void clsIndoorUnit::aggiornaBuffer(const clsBuffer& buffer)
{
    TipoTerminale = buffer.TipoTerminale;
    IDLocale = buffer.codLocale;
    Bit = buffer.Bit;
    RE = buffer.RE;
    CTB = buffer.CTB;
    // Example: SV going from 0 to 2 adds the card; going from 1 to 2, or from 2 to 0, adds
    // nothing.
    const int16_t oldSV = SV;
    SV = buffer.SV;
    // Only a unit that gets its first valves gains the valves card.
    if (buffer.SuperMaster == -1 && oldSV <= 0 && SV > 0)
        setSV(1);
    SuperMaster = buffer.SuperMaster;
    SerialCard = buffer.SerialCard;
    Modello = buffer.Modello;
    Pf = buffer.Pf;
    Pt = buffer.Pt;
    Ps = buffer.Ps;
    DescFc = buffer.DescFc;
    C1 = buffer.C1;
    C2 = buffer.C2;
    C3 = buffer.C3;
    C4 = buffer.C4;
    Prezzo = buffer.Prezzo;
    codUE = buffer.CodComponente;
    NumeroSonde = buffer.NumeroSonde;
    // The wiring group and item the indoor-unit dialog edits: what the user typed and confirmed
    // is kept.
    Gruppo = buffer.Gruppo;
    Ordine = buffer.Ordine;
}
