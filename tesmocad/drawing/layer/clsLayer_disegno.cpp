// The drawing of a layer brought in line with its saved units: a unit whose blocks are missing
// from the blocks layer is drawn again from what its row holds, and the blocks of a unit that
// has no row are removed. The rows are what the user saved; the drawing follows them.
#include "drawing/layer/clsLayer.h"

#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "plan/clsIndoorUnit.h"

#include <QSet>

#include <string>

namespace
{

bool bloccoDiUnita(const grvocx::Record& r)
{
    return r.section == "E" && r.is(grvocx::kind::Insert) &&
           (r.block == "TI" || r.block == "TE" || r.block == "PC");
}

// The unit's blocks as placing it and setting its accessories inserts them.
void ridisegna(grvocx::Grvocx& engine, const clsIndoorUnit& u, double scX, double scY)
{
    const std::string id = u.IDGrafico.toStdString();
    const char* unita = u.SuperMaster < 0 ? "TI" : u.SuperMaster == 2 ? "PC" : "TE";
    engine.InsertBlock(id, unita, u.X, u.Y, scX, scY, 0, "");
    if (u.SerialCard == 2 || u.SerialCard == 3)
        engine.InsertBlock(id, u.SerialCard == 2 ? "SchedaSerialeCB" : "SchedaSerialeRS485", u.X, u.Y, scX,
                           scY, 0, "");
    if (u.Interface >= 1 && u.Interface <= 3) {
        static const char* const interfacce[] = {"Interfaccia", "InterfacciaT", "InterfacciaM"};
        engine.InsertBlock(id, interfacce[u.Interface - 1], u.X, u.Y, scX, scY, 0, "");
    }
    if (u.SV > 0 && u.SuperMaster < 0)
        engine.InsertBlock(id, "SchedaValvole", u.X, u.Y, scX, scY, 0, "");
}

} // namespace

clsLayer::Riallineamento clsLayer::riallineaDisegno()
{
    Riallineamento fatto;
    if (!CAD || !CAD->schema)
        return fatto;
    grvocx::Grvocx& engine = *CAD->schema;
    const grvocx::DrawingLayer* blocchi = engine.layer(clsGRAVIK::oLayerBlocchi);
    if (!blocchi || !blocchi->bound())
        return fatto;

    QSet<QString> disegnate; // ids of the unit blocks the drawing holds
    for (const grvocx::Record& r : blocchi->rows())
        if (!r.deleted && bloccoDiUnita(r))
            disegnate.insert(QString::fromStdString(r.id));
    QSet<QString> salvate;
    for (const auto& u : vUI_)
        salvate.insert(u->IDGrafico);

    const int corrente = engine.CurrentLayer();
    engine.SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
    for (const QString& id : disegnate)
        if (!salvate.contains(id)) {
            engine.DeleteEntity("E", id.toStdString());
            ++fatto.tolte;
        }
    if (fatto.tolte)
        engine.CommitDeletes();
    for (const auto& u : vUI_)
        if (!disegnate.contains(u->IDGrafico) && u->IDGrafico != QLatin1String("-")) {
            ridisegna(engine, *u, CAD->ScX, CAD->ScY);
            ++fatto.ridisegnate;
        }
    engine.SetCurrentLayer(corrente);
    return fatto;
}
