// The start shared by the tests of copies made while a layer holds a save the program was
// killed in, after the save's rows were committed and before its drawing took their place; and
// what such a copy, or the layer copied, must show once opened.
#pragma once

#include "drawing/layer/SalvataggioDisegno.h"
#include "drawing/layer/tests/drawn_ids.h"
#include "drawing/layer/tests/layer_fixture.h"
#include "plan/clsIndoorUnit.h"
#include "testmain/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

class UnfinishedSaveTest : public LayerTest
{
  protected:
    // `layer` saved with one unit, then a second unit placed and saved in a program killed once
    // the save's rows are committed.
    void SaveKilledAfterItsRows(clsLayer& layer)
    {
        const QString base = sheetBase(layer);
        placeUnit(layer, 0, 0);
        ASSERT_TRUE(edificio->saveLayer());
        ASSERT_TRUE(cad().ChiudiFoglioSchema(base));

        const pid_t child = testmain::ForkTiedToThisThread();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SalvataggioDisegno::osservaPassi(KillAtTheCommit);
            cad().ApriFoglioSchema(base, 255, 255, 255);
            double x = 10, y = 0;
            edificio->curLayer->addUI(x, y, *buffer, QStringLiteral("add"), 1);
            edificio->saveLayer();
            _exit(99);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended otherwise";
    }

    // The building read again from the database on a fresh engine, as the plan window starts.
    void ReloadOnAFreshEngine(const QString& project = {})
    {
        edificio.reset();
        engine.reset();
        edificio = std::make_unique<clsEdificio>(percorsoApp);
        bindEngine();
        if (!project.isEmpty())
            edificio->setProgetto(project);
        edificio->loadLayers();
    }

    // The current layer as the plan window opens it: a save left half done finished or undone
    // first, then its sheet opened.
    clsLayer& OpenCurrentLayer()
    {
        clsLayer& layer = *edificio->curLayer;
        SalvataggioDisegno::riprendi(db(), layer.codProgetto, layer.NomeLayer, sheetBase(layer));
        cad().ApriFoglioSchema(sheetBase(layer), 255, 255, 255);
        return layer;
    }

    // An opened layer holds both saves' units, in its rows and in its drawing alike.
    void ExpectBothSavesDrawn(const clsLayer& opened)
    {
        EXPECT_EQ(unitIds(opened).size(), 2) << "both saves' units are in the rows";
        EXPECT_EQ(unitBlocks(*engine), unitIds(opened)) << "rows and drawing disagree";
        ASSERT_TRUE(cad().ChiudiFoglioSchema(sheetBase(opened)));
    }

  private:
    static void KillAtTheCommit(const char* step)
    {
        if (std::strcmp(step, "commesso") == 0)
            ::raise(SIGKILL);
    }
};
