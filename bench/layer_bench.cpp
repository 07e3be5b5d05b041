// Loading, saving and deleting a layer of 2,000 indoor units, 300 networks with 4,000 lines and
// 500 rooms (see layer_bench_fixture.h).
#include "layer_bench_fixture.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace
{

using bench::BenchFolder;
using bench::folder;

// Opening the layer as the plan window does: the sheet's drawing files, then the rows.
void LoadLayer(benchmark::State& state)
{
    BenchFolder& f = folder();
    edificio->setLayerIdx(1);
    clsLayer& layer = *edificio->curLayer;
    for (auto _ : state) {
        grvocx::Grvocx engine;
        edificio->CAD->schema = &engine;
        edificio->CAD->ApriFoglioSchema(f.base(layer), 255, 255, 255);
        layer.loadLayer();
        state.PauseTiming();
        edificio->CAD->ChiudiFoglioSchema(f.base(layer));
        edificio->CAD->schema = &f.engine;
        state.ResumeTiming();
    }
    state.counters["units"] = layer.nUI();
    state.counters["networks"] = layer.nRetiCB() + layer.nRetiTL();
    state.counters["rooms"] = layer.nLocali();
}
BENCHMARK(LoadLayer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void SaveLayer(benchmark::State& state)
{
    folder();
    edificio->setLayerIdx(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(edificio->saveLayer());
}
BENCHMARK(SaveLayer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void DeleteLayer(benchmark::State& state)
{
    BenchFolder& f = folder();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = QStringLiteral("D%1").arg(++n);
        f.copyTemplate(code);
        edificio->setLayer(code);
        state.ResumeTiming();
        benchmark::DoNotOptimize(edificio->delLayer());
    }
}
BENCHMARK(DeleteLayer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::benchFolder.reset(); // the services go while the application object still exists
    benchmark::Shutdown();
    return 0;
}
