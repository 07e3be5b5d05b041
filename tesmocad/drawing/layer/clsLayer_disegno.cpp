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

#include <QString>

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{

bool bloccoDiUnita(const grvocx::Record& r)
{
    return r.is(grvocx::kind::Insert) && (r.block == "TI" || r.block == "TE" || r.block == "PC");
}

bool ogni(const grvocx::Record&)
{
    return true;
}

// The saved rows' ids, trimmed and converted once, each with whether the drawing has it. The
// rows are asked about by their place in the list they were given in: an id is not trimmed,
// converted and looked for a second time.
class Salvate
{
  public:
    template <class Righe> explicit Salvate(const Righe& righe)
    {
        const auto quante = static_cast<size_t>(std::distance(righe.begin(), righe.end()));
        ids_.reserve(quante);
        perRiga_.reserve(quante);
        for (const auto& r : righe)
            perRiga_.push_back(&ids_.try_emplace(r->IDGrafico.trimmed().toStdString(), false).first->second);
    }
    // Whether the drawing has the id of the row at `riga` in the list given.
    bool disegnata(size_t riga) const { return *perRiga_[riga]; }
    // Marks the drawn id (trimmed); false when no row has it.
    bool vista(std::string_view id)
    {
        const auto it = ids_.find(id);
        if (it == ids_.end())
            return false;
        it->second = true;
        return true;
    }

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, bool, Hash, std::equal_to<>> ids_;
    std::vector<const bool*> perRiga_; // node values stay where they are as the map grows
};

// Walks the live entities of a drawing layer that `conta` takes, found through the layer's
// entities, not its rows (a million rows are drawn by a fraction as many entities): marks those
// a row has and removes the others from the current drawing layer. Gives how many it removed.
// The ids stay the engine's: a sheet of a million records makes no text object per id.
template <class Filtro>
int confronta(grvocx::Grvocx& engine, const grvocx::DrawingLayer& layer, Salvate& salvate, Filtro conta)
{
    std::vector<std::string> senzaRiga;
    layer.forEachId("E", [&](std::string_view id, std::span<const uint32_t> rows) {
        if (std::none_of(rows.begin(), rows.end(), [&](size_t n) {
                const grvocx::Record& r = layer.row(n);
                return !r.deleted && conta(r);
            }))
            return;
        const std::string_view trimmed = grvocx::trimmedView(id);
        if (!salvate.vista(trimmed))
            senzaRiga.emplace_back(trimmed);
    });
    // Distinct keys may trim to one id: it is removed once.
    std::sort(senzaRiga.begin(), senzaRiga.end());
    senzaRiga.erase(std::unique(senzaRiga.begin(), senzaRiga.end()), senzaRiga.end());
    for (const std::string& id : senzaRiga)
        engine.DeleteEntity("E", id);
    if (!senzaRiga.empty())
        engine.CommitDeletes();
    return static_cast<int>(senzaRiga.size());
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
        Salvate salvate(vUI_);
        engine.SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
        fatto.unita.tolte = confronta(engine, *blocchi, salvate, bloccoDiUnita);
        size_t riga = 0;
        for (const auto& u : vUI_)
            if (!salvate.disegnata(riga++) && u->IDGrafico != QLatin1String("-")) {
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
        Salvate salvate(righe);
        engine.SetCurrentLayer(numero);
        conta.tolte = confronta(engine, *linee, salvate, ogni);
        size_t riga = 0;
        for (const auto& n : righe) {
            if (salvate.disegnata(riga++))
                continue;
            const QString id = n->IDGrafico.trimmed();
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
        Salvate salvate(vLocali_);
        engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
        fatto.locali.tolte = confronta(engine, *stanze, salvate, ogni);
        for (size_t riga = 0; riga < vLocali_.size(); ++riga)
            if (!salvate.disegnata(riga))
                ++fatto.locali.senzaDisegno;
    }

    engine.SetCurrentLayer(corrente);
    return fatto;
}
