// A layer of 2,000 indoor units, 300 networks with 4,000 lines and 500 drawn rooms, in a copy of
// the built application folder, made once per benchmark program: the fixture of the benchmarks
// that load, save, delete or open such a layer. Beside it, on demand, layers of drawn rooms only.
#pragma once

#include "core/clsEdificio.h"
#include "core/modPrincipale.h"
#include "core/tests/copy_tree.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"
#include "grvocx/point_input.h"
#include "plan/clsBuffer.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <stdexcept>

#include <benchmark/benchmark.h>

namespace bench
{

inline constexpr int kUnits = 2000;
inline constexpr int kCBusNetworks = 200;
inline constexpr int kTLanNetworks = 100;
inline constexpr int kLines = 4000;
inline constexpr int kRooms = 500;
inline const QString kTemplate = QStringLiteral("BENCH");

// The application folder with the template layer saved and its drawing files written.
class BenchFolder
{
  public:
    BenchFolder()
    {
        test_support::copyTree(QStringLiteral(TESMOCAD_APP_DIR), dir.path());
        AvviaServizi(dir.path());
        edificio->CAD->schema = &engine;
        edificio->setProgetto(QStringLiteral("P1"));
        edificio->addLayer(kTemplate);
        edificio->saveLayer();
        clsLayer& layer = *edificio->curLayer;
        edificio->CAD->ApriFoglioSchema(base(layer), 255, 255, 255);

        for (int k = 0; k < kUnits; ++k) {
            double x = (k % 50) * 10.0, y = (k / 50) * 10.0;
            layer.addUI(x, y, *buffer, QStringLiteral("add"), 1);
        }
        // Each network runs through consecutive units; 4,000 lines over 300 networks.
        int unit = 1;
        for (int n = 0; n < kCBusNetworks + kTLanNetworks; ++n) {
            const bool cBus = n < kCBusNetworks;
            const int lines = kLines / (kCBusNetworks + kTLanNetworks) + (n < kLines % 300 ? 1 : 0);
            clsIndoorUnit& start = layer.ui(unit);
            clsReti* network = nullptr;
            if (cBus) {
                layer.addReteC_Bus(start.IDGrafico, QStringLiteral("C-Bus"));
                network = layer.curReteCB;
            } else {
                layer.addReteT_Lan(start.IDGrafico);
                network = layer.curReteTL;
            }
            for (int l = 0; l < lines; ++l) {
                clsIndoorUnit& a = layer.ui((unit + l - 1) % kUnits + 1);
                clsIndoorUnit& b = layer.ui((unit + l) % kUnits + 1);
                double x1 = a.X, y1 = a.Y, x2 = b.X, y2 = b.Y;
                if (cBus) {
                    network->drawlineCB(x1, y1, x2, y2, 1);
                    a.IDCanBus = b.IDCanBus = start.IDGrafico;
                } else {
                    network->drawlineTL(x1, y1, x2, y2, 1);
                    a.IDT_Lan = b.IDT_Lan = start.IDGrafico;
                }
                network->addTerminale();
            }
            unit = (unit + lines) % kUnits + 1;
        }
        // The rooms beside the units, drawn as the user draws them: rows and outlines agree.
        drawRooms(layer, kRooms, 600.0);
        edificio->saveLayer();
        edificio->CAD->ChiudiFoglioSchema(base(layer));
    }
    ~BenchFolder() { RilasciaGlobali(); }

    QString base(const clsLayer& layer) const
    {
        return dir.path() + QStringLiteral("/Progetti/") + layer.NomeFileLayer();
    }

    // A layer of `rooms` rooms and nothing else, drawn as the user draws them (each a 4 x 4
    // square traced corner by corner, closed, measured and given its row; squares 5 apart in
    // rows), saved with its drawing files written. Made once per count; not made current.
    clsLayer& drawnRoomsLayer(int rooms)
    {
        const QString code = QStringLiteral("ROOMS%1").arg(rooms);
        for (int16_t i = 1; i <= edificio->nLayer; ++i)
            if (edificio->layer(i)->NomeLayer == code)
                return *edificio->layer(i);
        if (!edificio->addLayer(code) || !edificio->saveLayer())
            throw std::runtime_error("the rooms layer could not be made");
        clsLayer& layer = *edificio->curLayer;
        clsGRAVIK& cad = *edificio->CAD;
        cad.schema = &engine;
        cad.ApriFoglioSchema(base(layer), 255, 255, 255);
        drawRooms(layer, rooms, 0.0);
        if (layer.nLocali() != rooms || !edificio->saveLayer() || !cad.ChiudiFoglioSchema(base(layer)))
            throw std::runtime_error("the rooms layer was not drawn whole");
        return layer;
    }

    // Draws `rooms` rooms on the layer's open sheet as the user draws them: each a 4 x 4 square
    // traced corner by corner, closed, measured and given its row; squares 5 apart in rows from
    // x = `left`. The rows and the rooms drawing reach disk once, together, at the end.
    void drawRooms(clsLayer& layer, int rooms, double left)
    {
        grvocx::ScriptedPointInput points;
        engine.setPointInput(&points);
        const int columns = std::max(1, int(std::sqrt(double(rooms))));
        {
            clsLayer::Salvataggio salvataggio(layer, {clsGRAVIK::oLayerLoc});
            for (int r = 0; r < rooms; ++r) {
                double x = left + (r % columns) * 5.0, y = (r / columns) * 5.0;
                points.point(x + 4, y);
                points.point(x + 4, y + 4);
                points.point(x, y + 4);
                layer.DrawLocale(x, y);
            }
            salvataggio.concludi();
        }
        engine.setPointInput(nullptr);
    }

    // A copy of the template layer under a new code: its rows and its drawing files.
    void copyTemplate(const QString& code)
    {
        clsLayer& source = *edificio->layer(1);
        const QString sourceBase = base(source);
        edificio->addLayer(code);
        edificio->saveLayer();
        const QString targetBase = base(*edificio->curLayer);
        auto& db = edificio->dbProgetti();
        dao::Transaction transaction(db);
        for (const char* table : {"UInterne", "RetiCB", "RetiTL", "Locali"}) {
            QStringList columns;
            for (const dao::FieldInfo& f : db.Fields(QLatin1String(table)))
                if (!f.autoIncrement && f.name != QLatin1String("codLayer"))
                    columns << f.name;
            const QString list = columns.join(QStringLiteral(", "));
            db.Execute(QStringLiteral("INSERT INTO %1 (codLayer, %2) SELECT ?, %2 FROM %1 WHERE codLayer = ?")
                           .arg(QLatin1String(table), list),
                       {code, kTemplate});
        }
        transaction.Commit();
        for (const char* suffix : clsGRAVIK::fileSuffixes())
            for (const char* ext : {".dbf", ".ndx"})
                QFile::copy(sourceBase + suffix + ext, targetBase + suffix + ext);
    }

    QTemporaryDir dir;
    grvocx::Grvocx engine;
};

inline std::unique_ptr<BenchFolder> benchFolder;

inline BenchFolder& folder()
{
    if (!benchFolder)
        benchFolder = std::make_unique<BenchFolder>();
    return *benchFolder;
}

// The whole run of a benchmark program on the folder: an offscreen application around the
// benchmarks, the folder's services gone while the application object still exists.
inline int RunOnFolder(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchFolder.reset();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
