// The rows of a layer of 2,000 indoor units, 300 networks and 500 rooms (see
// layer_bench_fixture.h): saving and loading them beside the same rows through the SQLite C
// API with prepared statements (the floor, layer_rows_floor.h), in the same run; and deleting
// a whole layer. Each row benchmark prints median_ms, floor_ms and ratio.
#include "layer_bench_fixture.h"
#include "layer_rows_floor.h"
#include "paired_timing.h"

#include "drawing/layer/LayerColumns.h"
#include "plan/clsLocale.h"

#include <benchmark/benchmark.h>

namespace
{

using bench::BenchFolder;
using bench::folder;

constexpr int kIterations = 30;

clsLayer& benchLayer()
{
    folder();
    edificio->setLayerIdx(1);
    return *edificio->curLayer;
}

QString databasePath(const BenchFolder& f)
{
    return f.dir.path() + QStringLiteral("/Progetti/Progetti.mdb");
}

template <class Item>
std::vector<Item*> itemsOf(int count, Item& (clsLayer::*at)(int) const, const clsLayer& l)
{
    std::vector<Item*> items;
    for (int k = 1; k <= count; ++k)
        items.push_back(&(l.*at)(k));
    return items;
}

void SaveLayerRows(benchmark::State& state)
{
    BenchFolder& f = folder();
    clsLayer& layer = benchLayer();
    bench::RawRows raw(databasePath(f));
    const auto units = itemsOf(layer.nUI(), &clsLayer::ui, layer);
    const auto cBus = itemsOf(layer.nRetiCB(), &clsLayer::reteCB, layer);
    const auto tLan = itemsOf(layer.nRetiTL(), &clsLayer::reteTL, layer);
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state, [&] { layer.saveLayer(); },
            [&] {
                raw.exec("BEGIN IMMEDIATE");
                raw.write("UInterne", layer.codProgetto, layer.NomeLayer, units, unitColumns());
                raw.write("RetiCB", layer.codProgetto, layer.NomeLayer, cBus, networkColumns());
                raw.write("RetiTL", layer.codProgetto, layer.NomeLayer, tLan, networkColumns());
                raw.exec("COMMIT");
            });
    }
    paired.report(state);
    state.counters["rows"] = double(units.size() + cBus.size() + tLan.size());
}
BENCHMARK(SaveLayerRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);

void LoadLayerRows(benchmark::State& state)
{
    BenchFolder& f = folder();
    clsLayer& layer = benchLayer();
    bench::RawRows raw(databasePath(f));
    size_t rows = 0;
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state, [&] { layer.loadLayer(); },
            [&] {
                const QString& p = layer.codProgetto;
                const QString& l = layer.NomeLayer;
                const auto units = raw.read("UInterne", p, l, unitColumns());
                const auto rooms = raw.read("Locali", p, l, roomColumns());
                const auto cBus = raw.read("RetiCB", p, l, networkColumns());
                const auto tLan = raw.read("RetiTL", p, l, networkColumns());
                rows = units.size() + rooms.size() + cBus.size() + tLan.size();
            });
    }
    paired.report(state);
    state.counters["rows"] = double(rows);
}
BENCHMARK(LoadLayerRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);

// The layer's rows in every table and its drawing files, as the browser deletes a layer.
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
    return bench::RunOnFolder(argc, argv);
}
