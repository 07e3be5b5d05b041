// The building of a fresh application folder with its services started, a drawing engine
// bound to the building's adapter with scripted point input and a message line, and the
// project "P1" open. Helpers count rows and list drawing files.
#pragma once

#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "core/tests/fixture.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"
#include "plan/clsBuffer.h"

#include <QDir>

class LayerTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
        bindEngine();
    }
    void TearDown() override
    {
        // Layers and adapter go first, then the engine writes its files into the folder.
        RilasciaGlobali();
        engine.reset();
        ProgramTest::TearDown();
    }

    // A fresh engine with the scripted point input on the building's adapter, project P1 open.
    void bindEngine()
    {
        engine = std::make_unique<grvocx::Grvocx>();
        engine->setPointInput(&points);
        edificio->CAD->schema = engine.get();
        edificio->CAD->Text = &line;
        edificio->setProgetto(QStringLiteral("P1"));
    }
    // Everything thrown away once the layer is saved: its sheet closed, then a fresh engine
    // and building read project P1, which holds this one layer, again. The layer as read
    // back, its sheet open; null (the test failed) when it is not read back.
    clsLayer* readAgain(const clsLayer& layer)
    {
        const QString base = sheetBase(layer);
        if (!cad().ChiudiFoglioSchema(base)) {
            ADD_FAILURE() << "the sheet does not close";
            return nullptr;
        }
        edificio.reset();
        engine.reset();
        edificio = std::make_unique<clsEdificio>(percorsoApp);
        bindEngine();
        edificio->loadLayers();
        if (edificio->nLayer != 1) {
            ADD_FAILURE() << "the project holds " << edificio->nLayer << " layers";
            return nullptr;
        }
        edificio->setLayerIdx(1);
        cad().ApriFoglioSchema(base, 255, 255, 255);
        return edificio->curLayer;
    }

    dao::Database& db() const { return edificio->dbProgetti(); }
    clsGRAVIK& cad() const { return *edificio->CAD; }

    // A new layer of the open project, saved once so that it has its id, its sheet open.
    clsLayer& openNewLayer(const QString& code)
    {
        EXPECT_TRUE(edificio->addLayer(code));
        EXPECT_TRUE(edificio->saveLayer());
        clsLayer& layer = *edificio->curLayer;
        cad().ApriFoglioSchema(sheetBase(layer), 255, 255, 255);
        return layer;
    }
    QString sheetBase(const clsLayer& layer) const
    {
        return folder->Path() + "Progetti/" + layer.NomeFileLayer();
    }
    // Files of the layer's drawing file set present in the project folder.
    QStringList drawingFiles(const clsLayer& layer) const
    {
        return QDir(folder->Path() + "Progetti")
            .entryList({layer.NomeFileLayer() + "_*"}, QDir::Files | QDir::Dirs);
    }

    int rows(const QString& table, const QString& codProgetto, const QString& codLayer) const
    {
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codProgetto = ? AND codLayer = ?").arg(table),
            {codProgetto, codLayer});
        return rs->Value(0).toInt();
    }

    // Places an ordinary unit in batch at (x, y); the new unit is curui.
    clsIndoorUnit& placeUnit(clsLayer& layer, double x, double y)
    {
        EXPECT_TRUE(layer.addUI(x, y, *buffer, QStringLiteral("add"), 1));
        return *layer.curui;
    }

    std::unique_ptr<grvocx::Grvocx> engine;
    grvocx::ScriptedPointInput points;
    MemoryMessageLine line;
};
