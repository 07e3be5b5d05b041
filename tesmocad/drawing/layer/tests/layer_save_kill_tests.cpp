// A save ended by SIGKILL at any of its steps, or right after it reported success, leaves the
// rows and the drawing of one and the same save: every saved unit has its block, no unit block
// is of a unit that was not saved, and whatever Save reported saved is there when the layer is
// opened again. The save runs in a child process on the real project database and sheet files.
#include "layer_fixture.h"

#include "drawing/layer/SalvataggioDisegno.h"
#include "plan/clsIndoorUnit.h"

#include <QFileInfo>

#include <csignal>
#include <cstring>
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

// The ids of the unit blocks ("TI", "TE", "PC") on the blocks layer.
QStringList unitBlocks(const grvocx::Grvocx& engine)
{
    QStringList ids;
    const grvocx::DrawingLayer* blocks = engine.layer(clsGRAVIK::oLayerBlocchi);
    if (!blocks)
        return ids;
    for (const grvocx::Record& r : blocks->rows())
        if (!r.deleted && r.section == "E" && r.is(grvocx::kind::Insert) &&
            (r.block == "TI" || r.block == "TE" || r.block == "PC"))
            ids << QString::fromStdString(r.id);
    ids.sort();
    return ids;
}

QStringList unitIds(const clsLayer& layer)
{
    QStringList ids;
    for (int k = 1; k <= layer.nUI(); ++k)
        ids << layer.ui(k).IDGrafico;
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

    // In a child: opens the sheet, places one unit, saves as the plan window's Save does, and
    // is killed at the step (or after the save, when null). Returns what it said.
    Detto placeAndSaveInAChildKilledAt(const char* step, const QString& base, double x)
    {
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        const pid_t child = fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            passoFatale = step;
            SalvataggioDisegno::osservaPassi(uccidiAlPassoFatale);
            cad().ApriFoglioSchema(base, 255, 255, 255);
            clsLayer& layer = *edificio->curLayer;
            double px = x, py = 0;
            // The unit's id goes first: the child may die in the save.
            const auto say = [&](const QByteArray& what) {
                [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], what.constData(), size_t(what.size()));
            };
            if (layer.addUI(px, py, *buffer, QStringLiteral("add"), 1)) {
                say(layer.curui->IDGrafico.toUtf8() + '\n');
                say(edificio->saveLayer() ? "1" : "0");
            }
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
        detto.salvato = end >= 0 && heard.mid(end + 1) == "1";
        return detto;
    }
};

TEST_F(LayerSaveKillTest, AKilledSaveLeavesRowsAndDrawingOfOneSave)
{
    const struct Case {
        const char* step; // null: killed after Save returned
        bool unitSaved;   // the unit placed before the save is there at the next opening
    } cases[] = {
        {"scritti", false}, {"nota", false}, {"commesso", true},
        {"spostato", true}, {"fatto", true}, {nullptr, true},
    };

    clsLayer& first = openNewLayer(QStringLiteral("A"));
    const QString base = sheetBase(first);
    placeUnit(first, 0, 0);
    ASSERT_TRUE(edificio->saveLayer());
    ASSERT_TRUE(cad().ChiudiFoglioSchema(base));

    QStringList saved = unitIds(first);
    ASSERT_EQ(saved.size(), 1);
    double x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step ? c.step : "after Save");
        const Detto detto = placeAndSaveInAChildKilledAt(c.step, base, x += 10);
        ASSERT_FALSE(detto.id.isEmpty()) << "the child placed no unit";
        EXPECT_EQ(detto.salvato, c.step == nullptr);
        if (c.unitSaved) {
            saved << detto.id;
            saved.sort();
        }

        clsLayer& layer = reopen(base);
        EXPECT_EQ(unitIds(layer), saved);
        EXPECT_EQ(unitBlocks(*engine), saved) << "rows and drawing disagree";
        for (const QString& work : SalvataggioDisegno::fileDiLavoro(base))
            EXPECT_FALSE(QFileInfo::exists(work)) << work.toStdString() << " is left";
        ASSERT_TRUE(cad().ChiudiFoglioSchema(base));
    }
}
