// The wiring window on the benchmark layer (2,000 units, 300 networks): loading it, which reads
// the rows and draws the diagram, then showing it until its drawing is painted on screen.
#include "layer_bench_fixture.h"

#include "grvocx/view/grvocx_view.h"
#include "output/wiring/clsWiring.h"
#include "output/wiring/frmWiring.h"

#include <QPixmap>

#include <benchmark/benchmark.h>

namespace
{

using namespace bench;

void WiringToFirstPaint(benchmark::State& state)
{
    folder();
    int networks = 0;
    for (auto _ : state) {
        frmWiring window;
        window.Progetto = QStringLiteral("P1");
        window.Layer = kTemplate;
        window.Load();
        window.Show();
        const QPixmap painted = window.vista()->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        networks = window.wiring()->nr();
        window.Unload();
        state.ResumeTiming();
    }
    state.counters["networks"] = networks;
    state.counters["target_ms"] = 100; // no floor: the target is the time itself
}
BENCHMARK(WiringToFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnFolder(argc, argv);
}
