// The rows of a layer of 2,000 indoor units, 300 networks and 500 rooms (see
// layer_bench_fixture.h): saving and loading them beside the same rows through the SQLite C
// API with prepared statements (the floor, layer_rows_floor.h), in the same run; and deleting
// a whole layer beside its rows deleted the same way and its files unlinked. Each prints
// median_ms, floor_ms and ratio. A save is the user's Save: the layer's own row with its view
// window, then its unit and network rows, in one transaction.
#include "layer_bench_fixture.h"
#include "layer_rows_floor.h"
#include "paired_timing.h"

#include "drawing/layer/LayerColumns.h"

#include <QFile>

#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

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
    bool saved = edificio->saveLayer(); // the row of the layer and its view window stored once
    const double view[4] = {layer.ViewXMin, layer.ViewYMin, layer.ViewXMax, layer.ViewYMax};
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state,
            [&] {
                // A unit moved: a save of a layer that did not change writes nothing.
                layer.ui(1).X += 1;
                saved = edificio->saveLayer() && saved;
            },
            [&] {
                raw.exec("BEGIN IMMEDIATE");
                raw.writeLayerRow(layer, view);
                raw.write("UInterne", layer.codProgetto, layer.NomeLayer, units, unitColumns());
                raw.write("RetiCB", layer.codProgetto, layer.NomeLayer, cBus, networkColumns());
                raw.write("RetiTL", layer.codProgetto, layer.NomeLayer, tLan, networkColumns());
                raw.exec("COMMIT");
            });
    }
    if (!saved)
        state.SkipWithError("the layer was not saved");
    paired.report(state);
    state.counters["rows"] = double(1 + units.size() + cBus.size() + tLan.size());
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
            state, [&] { layer.loadLayer(); }, [&] { rows = bench::readLayerRows(raw, layer); });
    }
    paired.report(state);
    state.counters["rows"] = double(rows);
}
BENCHMARK(LoadLayerRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);

// Every table holding rows of a layer, with its layer column, as a delete empties them.
constexpr std::pair<const char*, const char*> kLayerTables[] = {
    {"RetiCB", "codLayer"},   {"RetiTL", "codLayer"}, {"UInterne", "codLayer"},
    {"UEsterne", "codLayer"}, {"Locali", "codLayer"}, {"Pipe", "CodLayer"},
    {"Climb", "codLayer"},    {"Giunti", "codLayer"}, {"Layers", "codLayer"},
};

// The layer's rows in every table and its drawing files, as the browser deletes a layer;
// beside the floor: the same rows deleted through the SQLite C API in one transaction and the
// same files unlinked. Each deletes a copy of the template layer of its own, made untimed.
void DeleteLayer(benchmark::State& state)
{
    BenchFolder& f = folder();
    bench::RawRows raw(databasePath(f));
    int n = 0;
    bool deleted = true;
    bench::Paired paired;
    for (auto _ : state) {
        const QString programCode = QStringLiteral("D%1").arg(++n);
        const QString floorCode = QStringLiteral("D%1").arg(++n);
        f.copyTemplate(programCode);
        f.copyTemplate(floorCode);
        edificio->setLayer(floorCode);
        clsLayer& floorLayer = *edificio->curLayer;
        const QString floorBase = f.base(floorLayer);
        edificio->setLayer(programCode);
        paired.run(
            state, [&] { deleted = edificio->delLayer() && deleted; },
            [&] {
                raw.deleteLayerRows(floorLayer, kLayerTables);
                for (const char* suffix : clsGRAVIK::fileSuffixes())
                    for (const char* ext : {".dbf", ".ndx"})
                        if (::unlink(QFile::encodeName(floorBase + suffix + ext).constData()) != 0 &&
                            errno != ENOENT)
                            deleted = false;
            });
        // The floor's layer leaves the building's list too (nothing of it is left to delete).
        edificio->setLayer(floorCode);
        edificio->delLayer();
    }
    if (!deleted)
        state.SkipWithError("a layer was not deleted whole");
    paired.report(state);
}
BENCHMARK(DeleteLayer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnFolder(argc, argv);
}
