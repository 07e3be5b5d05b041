// The drawing of a layer brought in line with its saved rows, kind by kind: a unit whose blocks
// are missing is drawn again from its row, a network whose lines are missing is drawn again
// through its units in their order along it, and the drawing of no row (unit blocks, network
// lines, room outlines) is removed. A room's row holds no outline: a room without one keeps its
// row and is counted apart. The rows are what the user saved; the drawing follows them.
#include "drawing/layer/clsLayer.h"

#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

#include <QSet>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace
{

bool bloccoDiUnita(const grvocx::Record& r)
{
    return r.is(grvocx::kind::Insert) && (r.block == "TI" || r.block == "TE" || r.block == "PC");
}

// The ids of the live entities of a drawing layer that `conta` takes. Found through the layer's
// entities, not its rows: a million rows are drawn by a fraction as many entities.
template <class Filtro> QSet<QString> disegnate(const grvocx::DrawingLayer& layer, Filtro conta)
{
    QSet<QString> ids;
    layer.forEachId("E", [&](const std::string& id, std::span<const size_t> rows) {
        if (std::any_of(rows.begin(), rows.end(), [&](size_t n) {
                const grvocx::Record& r = layer.row(n);
                return !r.deleted && conta(r);
            }))
            ids.insert(QString::fromStdString(grvocx::trim(id)));
    });
    return ids;
}

// The unit's blocks as placing it and setting its accessories inserts them.
void ridisegnaUnita(grvocx::Grvocx& engine, const clsIndoorUnit& u, double scX, double scY)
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

// Removes the entities of the current drawing layer whose ids are not kept; how many.
int togliSenzaRiga(grvocx::Grvocx& engine, const QSet<QString>& disegnate, const QSet<QString>& salvate)
{
    int tolte = 0;
    for (const QString& id : disegnate)
        if (!salvate.contains(id)) {
            engine.DeleteEntity("E", id.toStdString());
            ++tolte;
        }
    if (tolte)
        engine.CommitDeletes();
    return tolte;
}

} // namespace

bool clsLayer::Riallineamento::nulla() const
{
    for (const Conteggio* c : {&unita, &locali, &retiCB, &retiTL})
        if (c->ridisegnate || c->tolte || c->senzaDisegno)
            return false;
    return true;
}

bool clsLayer::Riallineamento::cambiato() const
{
    for (const Conteggio* c : {&unita, &locali, &retiCB, &retiTL})
        if (c->ridisegnate || c->tolte)
            return true;
    return false;
}

clsLayer::Riallineamento clsLayer::riallineaDisegno()
{
    Riallineamento fatto;
    if (!CAD || !CAD->schema)
        return fatto;
    grvocx::Grvocx& engine = *CAD->schema;
    const int corrente = engine.CurrentLayer();

    if (const grvocx::DrawingLayer* blocchi = engine.layer(clsGRAVIK::oLayerBlocchi);
        blocchi && blocchi->bound()) {
        const QSet<QString> viste = disegnate(*blocchi, bloccoDiUnita);
        QSet<QString> salvate;
        for (const auto& u : vUI_)
            salvate.insert(u->IDGrafico.trimmed());
        engine.SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
        fatto.unita.tolte = togliSenzaRiga(engine, viste, salvate);
        for (const auto& u : vUI_)
            if (!viste.contains(u->IDGrafico.trimmed()) && u->IDGrafico != QLatin1String("-")) {
                ridisegnaUnita(engine, *u, CAD->ScX, CAD->ScY);
                ++fatto.unita.ridisegnate;
            }
    }

    // A network's lines run from unit to unit in their order along it, under the network's id.
    const auto reti = [&](int16_t numero, const NetworkSlots& righe, QString clsIndoorUnit::*rete,
                          int16_t clsIndoorUnit::*posizione, Riallineamento::Conteggio& conta) {
        const grvocx::DrawingLayer* linee = engine.layer(numero);
        if (!linee || !linee->bound())
            return;
        const QSet<QString> viste = disegnate(*linee, [](const grvocx::Record&) { return true; });
        QSet<QString> salvate;
        for (const auto& n : righe)
            salvate.insert(n->IDGrafico.trimmed());
        engine.SetCurrentLayer(numero);
        conta.tolte = togliSenzaRiga(engine, viste, salvate);
        for (const auto& n : righe) {
            const QString id = n->IDGrafico.trimmed();
            if (viste.contains(id))
                continue;
            std::vector<const clsIndoorUnit*> lungo;
            for (const auto& u : vUI_)
                if ((*u).*rete == n->IDGrafico)
                    lungo.push_back(u.get());
            std::stable_sort(lungo.begin(), lungo.end(), [&](const clsIndoorUnit* a, const clsIndoorUnit* b) {
                return a->*posizione < b->*posizione;
            });
            if (lungo.size() < 2) {
                ++conta.senzaDisegno;
                continue;
            }
            for (size_t k = 1; k < lungo.size(); ++k)
                engine.AddLine(id.toStdString(), lungo[k - 1]->X, lungo[k - 1]->Y, lungo[k]->X, lungo[k]->Y);
            ++conta.ridisegnate;
        }
    };
    reti(clsGRAVIK::oLayerC_Bas, vRetiCB_, &clsIndoorUnit::IDCanBus, &clsIndoorUnit::posCB, fatto.retiCB);
    reti(clsGRAVIK::oLayerT_Lan, vRetiTL_, &clsIndoorUnit::IDT_Lan, &clsIndoorUnit::posTL, fatto.retiTL);

    if (const grvocx::DrawingLayer* stanze = engine.layer(clsGRAVIK::oLayerLoc); stanze && stanze->bound()) {
        const QSet<QString> viste = disegnate(*stanze, [](const grvocx::Record&) { return true; });
        QSet<QString> salvate;
        for (const auto& room : vLocali_)
            salvate.insert(room->IDGrafico.trimmed());
        engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
        fatto.locali.tolte = togliSenzaRiga(engine, viste, salvate);
        for (const auto& room : vLocali_)
            if (!viste.contains(room->IDGrafico.trimmed()))
                ++fatto.locali.senzaDisegno;
    }

    engine.SetCurrentLayer(corrente);
    return fatto;
}
