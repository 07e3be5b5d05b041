// The drawing engine on a plan sheet of 10,000 entities: 2,000 unit blocks with attributes
// (and an accessory each), 4,000 network lines, 500 room polygons and 3,500 texts.
#include "grvocx/grvocx.h"
#include "grvocx/sample_sheet.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;
using namespace grvocx;

namespace
{

const SampleSize kSheet{2000, 4000, 500, 3500};

// The sheet is built once per run in a temporary folder.
class Sheet
{
  public:
    static Sheet& get()
    {
        static Sheet sheet;
        return sheet;
    }
    std::string base() const { return (dir_ / "L0000001").string(); }
    const fs::path& dir() const { return dir_; }

  private:
    Sheet() : dir_(fs::temp_directory_path() / ("grvocx-bench-" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(dir_);
        Grvocx engine;
        buildSampleSheet(engine, base(), GRVOCX_BLOCK_LIBRARY, kSheet);
    }
    ~Sheet()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

void BM_BindAndLoadSheet(benchmark::State& state)
{
    const std::string base = Sheet::get().base();
    for (auto _ : state) {
        Grvocx engine;
        bindSampleSheet(engine, base);
        benchmark::DoNotOptimize(engine.layer(plan_layer::Blocks)->size());
        state.PauseTiming(); // unbinding is not part of loading
        engine.NewDrawing();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BindAndLoadSheet)->Unit(benchmark::kMillisecond);

void BM_PickAtAPoint(benchmark::State& state)
{
    Grvocx engine;
    bindSampleSheet(engine, Sheet::get().base());
    const int layer = static_cast<int>(state.range(0));
    engine.SetCurrentLayer(layer);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> coord(0, 45 * 2.5);
    double x = 1, y = 1;
    engine.PickEntity(x, y, 0); // builds the pick index once
    for (auto _ : state) {
        x = coord(rng), y = coord(rng);
        engine.PickEntity(x, y, 0);
        benchmark::DoNotOptimize(engine.Found());
    }
}
BENCHMARK(BM_PickAtAPoint)
    ->Arg(plan_layer::Blocks)
    ->Arg(plan_layer::CBus)
    ->Arg(plan_layer::Rooms)
    ->Unit(benchmark::kMicrosecond);

void BM_Add2000Blocks(benchmark::State& state)
{
    Grvocx engine;
    engine.SetCurrentLayer(1);
    const std::string base = (Sheet::get().dir() / "adds").string();
    engine.CreateLayerFile(base, 50);
    engine.LoadDrawing(GRVOCX_BLOCK_LIBRARY);
    for (auto _ : state) {
        state.PauseTiming();
        engine.CreateLayerFile(base, 50); // the definitions stay known to the engine
        state.ResumeTiming();
        for (int i = 0; i < 2000; ++i) {
            engine.InsertBlock("", "TI", (i % 45) * 2.5, (i / 45) * 2.5, 1, 1, 0, "");
            engine.InsertBlock(engine.GetEntityId(), "Interfaccia", (i % 45) * 2.5, (i / 45) * 2.5, 1, 1, 0,
                               "");
        }
    }
}
BENCHMARK(BM_Add2000Blocks)->Unit(benchmark::kMillisecond);

void BM_FlushSheet(benchmark::State& state)
{
    // a copy, so that the writes do not disturb the other benchmarks' files
    const fs::path copy = Sheet::get().dir() / "flush";
    fs::create_directories(copy);
    for (const auto& e : fs::directory_iterator(Sheet::get().dir()))
        if (e.is_regular_file() && e.path().filename().string().rfind("L0000001", 0) == 0)
            fs::copy_file(e.path(), copy / e.path().filename(), fs::copy_options::overwrite_existing);
    Grvocx engine;
    bindSampleSheet(engine, (copy / "L0000001").string());
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int layer : {plan_layer::Blocks, plan_layer::Labels, plan_layer::Rooms, plan_layer::CBus}) {
            engine.SetCurrentLayer(layer);
            engine.SeekEntity("E");
            engine.SetField("TEXT", std::to_string(++n % 1000)); // every layer has a change
        }
        state.ResumeTiming();
        engine.Flush();
    }
}
BENCHMARK(BM_FlushSheet)->Unit(benchmark::kMillisecond);

void BM_ExportDxf(benchmark::State& state)
{
    Grvocx engine;
    bindSampleSheet(engine, Sheet::get().base());
    const std::string out = (Sheet::get().dir() / "sheet.dxf").string();
    for (auto _ : state)
        engine.ExportDxf(out);
}
BENCHMARK(BM_ExportDxf)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
