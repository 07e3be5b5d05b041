// Creating a centralised plant of 2,000 units (a C-Bus super master and 1,999 fan coils asked one
// by one) in 10 zones on a new layer, network check included, and saving it.
#include "core/clsEdificio.h"
#include "core/modPrincipale.h"
#include "core/tests/copy_tree.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/PlantRun.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "forms/testing.h"
#include "grvocx/grvocx.h"
#include "plan/clsBuffer.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

constexpr int16_t kFanCoils = 1999; // with the super master the layer's 2,000 units
constexpr int16_t kZones = 10;

class ScriptedDialogs : public PlantDialogs
{
  public:
    bool superMaster(clsBuffer& b) override
    {
        b.SuperMaster = 0;
        b.TipoTerminale = 5;
        b.CodComponente = QStringLiteral("SM1");
        return true;
    }
    bool unit(clsBuffer& b) override
    {
        b.SuperMaster = -1;
        b.TipoTerminale = 0;
        b.Modello = QStringLiteral("FC-200");
        b.SV = 1;
        return true;
    }
    void report(const clsLayer&) override {}
};

void CentralisedPlantOf2000Units(benchmark::State& state)
{
    QTemporaryDir dir;
    test_support::copyTree(QStringLiteral(TESMOCAD_APP_DIR), dir.path());
    AvviaServizi(dir.path());
    forms::testing::ScriptedMessageBoxes boxes;
    grvocx::Grvocx engine;
    edificio->CAD->schema = &engine;
    edificio->setProgetto(QStringLiteral("P1"));
    ScriptedDialogs dialogs;
    int n = 0;
    int units = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = QStringLiteral("W%1").arg(++n);
        edificio->addLayer(code);
        edificio->saveLayer();
        clsLayer& layer = *edificio->curLayer;
        const QString base = dir.path() + QStringLiteral("/Progetti/") + layer.NomeFileLayer();
        engine.NewDrawing();
        edificio->CAD->ApriFoglioSchema(base, 255, 255, 255);
        buffer->resetBuffer();
        buffer->W_NFanCoil = kFanCoils;
        buffer->W_NZone = kZones;
        buffer->W_Interface = 1;
        buffer->W_Centralizzare = true;
        buffer->W_ACC = false;
        state.ResumeTiming();

        layer.CreaImpianto(*buffer, dialogs);
        layer.saveLayer();

        state.PauseTiming();
        units = layer.nUI();
        edificio->CAD->ChiudiFoglioSchema(base);
        edificio->delLayer();
        state.ResumeTiming();
    }
    state.counters["units"] = units;
    RilasciaGlobali();
}
BENCHMARK(CentralisedPlantOf2000Units)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
