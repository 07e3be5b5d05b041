// A save ended by SIGKILL at any of its steps, or right after it reported success, leaves the
// rows and the drawing of one and the same save: every saved unit, network and room has its
// drawing, no drawing is of a row that was not saved, and whatever was reported saved is there
// when the layer is opened again. The save (the layer's, or the one a room drawn or deleted
// makes, which writes its changes into the drawing's table in place) runs in
// a child process on the real project database and sheet files.
#include "layer_fixture.h"

#include "drawing/layer/SalvataggioDisegno.h"
#include "drawing/layer/tests/drawn_ids.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"
#include "testmain/child_process.h"

#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The step of the save at which the child kills itself; null: none, it dies after Save.
const char* passoFatale = nullptr;

void uccidiAlPassoFatale(const char* passo)
{
    if (passoFatale && std::strcmp(passo, passoFatale) == 0)
        ::raise(SIGKILL);
}

QStringList networkIds(const clsLayer& layer)
{
    QStringList ids;
    for (int k = 1; k <= layer.nRetiCB(); ++k)
        ids << layer.reteCB(k).IDGrafico.trimmed();
    ids.sort();
    return ids;
}

// What the child said before it died: the new unit's id, and whether Save reported success.
struct Detto {
    bool salvato = false;
    QString id;
};

} // namespace

class LayerSaveKillTest : public LayerTest
{
  protected:
    // The project as the next start finds it: a fresh building and engine, the layer opened as
    // the plan window opens it (a save left half done finished or undone first). Its sheet is
    // open.
    clsLayer& reopen(const QString& base)
    {
        edificio.reset();
        engine.reset();
        edificio = std::make_unique<clsEdificio>(percorsoApp);
        bindEngine();
        edificio->loadLayers();
        EXPECT_EQ(edificio->nLayer, 1);
        edificio->setLayerIdx(1);
        clsLayer& layer = *edificio->curLayer;
        SalvataggioDisegno::riprendi(db(), layer.codProgetto, layer.NomeLayer, base);
        cad().ApriFoglioSchema(base, 255, 255, 255);
        return layer;
    }

    // In a child: opens the sheet, does what `act` does (saving as the plan window does; the
    // unit's id, when it places one, said first) and is killed at the step (or after the save,
    // when null). Returns what it said.
    using Azione =
        std::function<bool(clsLayer&, double x, const std::function<void(const QByteArray&)>& say)>;
    Detto actInAChildKilledAt(const char* step, const QString& base, const Azione& act, double x)
    {
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        const pid_t child = testmain::ForkTiedToThisThread();
        EXPECT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            passoFatale = step;
            SalvataggioDisegno::osservaPassi(uccidiAlPassoFatale);
            cad().ApriFoglioSchema(base, 255, 255, 255);
            const auto say = [&](const QByteArray& what) {
                [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], what.constData(), size_t(what.size()));
            };
            say(act(*edificio->curLayer, x, say) ? "\n1" : "\n0");
            ::raise(SIGKILL);
            _exit(99);
        }
        ::close(pipeFds[1]);
        QByteArray heard;
        char chunk[256];
        for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
            heard.append(chunk, int(n));
        ::close(pipeFds[0]);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended otherwise";
        Detto detto;
        const qsizetype end = heard.indexOf('\n');
        detto.id = end < 0 ? QString() : QString::fromUtf8(heard.left(end));
        detto.salvato = heard.endsWith("\n1");
        return detto;
    }
};

TEST_F(LayerSaveKillTest, AKilledSaveLeavesRowsAndDrawingOfOneSave)
{
    const char* const steps[] = {"scritti", "nota", "commesso", "spostato", "fatto", nullptr};
    // What the child does; it adds units, C-Bus networks and rooms, which the opening finds
    // all or none.
    const struct Azione {
        const char* name;
        int units, networks, rooms;
        LayerSaveKillTest::Azione act;
    } actions[] = {
        {"a unit placed and saved", 1, 0, 0,
         [this](clsLayer& layer, double x, const auto& say) {
             double px = x, py = 0;
             if (!layer.addUI(px, py, *buffer, QStringLiteral("add"), 1))
                 return false;
             say(layer.curui->IDGrafico.toUtf8());
             return edificio->saveLayer();
         }},
        {"two units and their C-Bus network drawn and saved", 2, 1, 0,
         [this](clsLayer& layer, double x, const auto&) {
             buffer->SerialCard = 2;
             for (double px : {x, x + 4}) {
                 double py = 50;
                 if (!layer.addUI(px, py, *buffer, QStringLiteral("add"), 1))
                     return false;
             }
             points.point(x + 4, 50);
             double px = x, py = 50;
             layer.CreaReteC_Bus(px, py, QStringLiteral("C-Bus"));
             return layer.nRetiCB() > 0 && edificio->saveLayer();
         }},
        {"a room drawn, which saves it", 0, 0, 1,
         [this](clsLayer& layer, double x, const auto&) {
             for (auto [px, py] : {std::pair{x + 8, 100.0}, {x + 8, 110.0}, {x, 110.0}})
                 points.point(px, py);
             double px = x, py = 100;
             layer.DrawLocale(px, py);
             return layer.curLocale != nullptr;
         }},
        {"a room deleted, which saves it", 0, 0, -1,
         [this](clsLayer& layer, double, const auto&) {
             const int before = layer.nLocali();
             if (before == 0)
                 return false;
             cad().IDSelected = layer.locale(before).IDGrafico;
             cad().layerSelected = clsGRAVIK::oLayerLoc;
             layer.eliminaEntity();
             return layer.nLocali() == before - 1;
         }},
    };

    clsLayer& first = openNewLayer(QStringLiteral("A"));
    const QString base = sheetBase(first);
    placeUnit(first, 0, 0);
    ASSERT_TRUE(edificio->saveLayer());
    ASSERT_TRUE(cad().ChiudiFoglioSchema(base));

    QStringList saved = unitIds(first);
    ASSERT_EQ(saved.size(), 1);
    int units = 1, networks = 0, rooms = 0;
    double x = 0;
    for (const Azione& a : actions)
        for (const char* step : steps) {
            SCOPED_TRACE(a.name);
            SCOPED_TRACE(step ? step : "after the save");
            // Rows committed at "commesso" and after: what the save took is there.
            const bool kept = !step || std::strcmp(step, "commesso") == 0 ||
                              std::strcmp(step, "spostato") == 0 || std::strcmp(step, "fatto") == 0;
            const Detto detto = actInAChildKilledAt(step, base, a.act, x += 20);
            EXPECT_EQ(detto.salvato, step == nullptr);
            if (kept) {
                units += a.units;
                networks += a.networks;
                rooms += a.rooms;
                if (!detto.id.isEmpty())
                    saved << detto.id;
                saved.sort();
            }

            clsLayer& layer = reopen(base);
            EXPECT_EQ(layer.nUI(), units);
            EXPECT_EQ(layer.nRetiCB(), networks);
            EXPECT_EQ(layer.nLocali(), rooms);
            for (const QString& id : saved)
                EXPECT_TRUE(unitIds(layer).contains(id)) << id.toStdString() << " was reported saved";
            EXPECT_EQ(unitBlocks(*engine), unitIds(layer)) << "units and their blocks disagree";
            EXPECT_EQ(drawnIds(*engine, clsGRAVIK::oLayerC_Bas), networkIds(layer))
                << "networks and lines disagree";
            EXPECT_EQ(drawnIds(*engine, clsGRAVIK::oLayerLoc), roomIds(layer))
                << "rooms and outlines disagree";
            for (const QString& work : SalvataggioDisegno::fileDiLavoro(base))
                EXPECT_FALSE(QFileInfo::exists(work)) << work.toStdString() << " is left";
            ASSERT_TRUE(cad().ChiudiFoglioSchema(base));
        }
}
