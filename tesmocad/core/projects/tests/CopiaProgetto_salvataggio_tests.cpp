// A project copied while one of its layers holds a save the program was killed in, after the
// save's rows were committed and before its drawing took their place: the copy takes the drawing
// of the rows it copies, as the layer itself has it when it is opened.
#include "core/projects/CopiaProgetto.h"
#include "drawing/layer/SalvataggioDisegno.h"
#include "drawing/layer/tests/drawn_ids.h"
#include "drawing/layer/tests/layer_fixture.h"
#include "plan/clsIndoorUnit.h"
#include "testmain/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

void uccidiAlCommit(const char* passo)
{
    if (std::strcmp(passo, "commesso") == 0)
        ::raise(SIGKILL);
}

class CopyOfAnUnfinishedSaveTest : public LayerTest
{
  protected:
    // Project `codice`'s one layer as the plan window opens it (a save left half done finished
    // or undone first), its sheet open on a fresh engine.
    clsLayer& apri(const QString& codice)
    {
        edificio.reset();
        engine.reset();
        edificio = std::make_unique<clsEdificio>(percorsoApp);
        bindEngine();
        edificio->setProgetto(codice);
        edificio->loadLayers();
        EXPECT_EQ(edificio->nLayer, 1);
        edificio->setLayerIdx(1);
        clsLayer& layer = *edificio->curLayer;
        SalvataggioDisegno::riprendi(db(), layer.codProgetto, layer.NomeLayer, sheetBase(layer));
        cad().ApriFoglioSchema(sheetBase(layer), 255, 255, 255);
        return layer;
    }
};

TEST_F(CopyOfAnUnfinishedSaveTest, TheCopyHasTheDrawingOfTheRowsItCopies)
{
    if (db().OpenRecordset(QStringLiteral("SELECT 1 FROM Progetti WHERE codProgetto = 'P1'"))->EOF_())
        db().Execute(
            QStringLiteral("INSERT INTO Progetti (codProgetto, Denominazione) VALUES ('P1', 'Offices')"));
    clsLayer& layer = openNewLayer(QStringLiteral("A"));
    const QString base = sheetBase(layer);
    placeUnit(layer, 0, 0);
    ASSERT_TRUE(edificio->saveLayer());
    ASSERT_TRUE(cad().ChiudiFoglioSchema(base));

    // A second unit placed and saved in a program killed once the save's rows are committed.
    const pid_t child = testmain::ForkTiedToThisThread();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SalvataggioDisegno::osservaPassi(uccidiAlCommit);
        cad().ApriFoglioSchema(base, 255, 255, 255);
        double x = 10, y = 0;
        edificio->curLayer->addUI(x, y, *buffer, QStringLiteral("add"), 1);
        edificio->saveLayer();
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended otherwise";

    ASSERT_EQ(CopiaProgetto(db(), folder->Path()).copia(QStringLiteral("P1"), QStringLiteral("P2")),
              CopiaProgetto::Esito::Copiato);

    for (const char* codice : {"P2", "P1"}) {
        SCOPED_TRACE(codice);
        const clsLayer& aperto = apri(QString::fromLatin1(codice));
        EXPECT_EQ(unitIds(aperto).size(), 2) << "both saves' units are in the rows";
        EXPECT_EQ(unitBlocks(*engine), unitIds(aperto)) << "rows and drawing disagree";
        ASSERT_TRUE(cad().ChiudiFoglioSchema(sheetBase(aperto)));
    }
}

} // namespace
