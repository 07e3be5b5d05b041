// A plan sheet as the user meets it: the layer of layer_bench_fixture.h (2,000 units, 300
// networks, 500 rooms) with a drawing of about 10k, 100k or 1M records (the benchmark's
// argument; pick one with --benchmark_filter=/100000/).
//  - SheetLoadFreshProcess: a new process opens the sheet in the plan window up to its first
//    paint, with nothing read before but the services (a cold heap). Prints the load's median
//    (median_ms) beside the target at 1M records (target_ms) and the floor (floor_ms: the
//    sheet's tables read into a reused buffer, nothing parsed; ratio: the load's median over
//    the floor's), the whole process's time (process_ms) and its peak memory (peak_rss_mb).
//  - PlanClose: closing the plan window after one edit: the layer's rows saved and its drawing
//    files flushed.
#include "layer_bench_fixture.h"
#include "paired_timing.h"

#include "core/BloccoCartella.h"
#include "core/Windows.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/sample_sheet.h"
#include "grvocx/view/grvocx_view.h"
#include "plan/window/frmPianta.h"

#include <QApplication>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <vector>

namespace
{

using bench::BenchFolder;
using bench::folder;

// The fixture layer copied under "S<records>", its drawing replaced by a sample sheet of about
// `records` records. Returns the layer code and the number of records the sheet holds.
std::pair<QString, size_t> sheetOf(int records)
{
    static std::map<int, std::pair<QString, size_t>> made;
    if (const auto found = made.find(records); found != made.end())
        return found->second;
    BenchFolder& f = folder();
    const QString code = QStringLiteral("S%1").arg(records);
    f.copyTemplate(code);
    const QString base = f.base(*edificio->curLayer);
    grvocx::SampleSize size;
    // About ten records per hundred asked for make a unit, a room or a text with its parts.
    size.units = int(records * 0.11);
    size.lines = int(records * 0.275);
    size.rooms = int(records * 0.022);
    size.texts = int(records * 0.275);
    size_t held = 0;
    {
        grvocx::Grvocx engine;
        grvocx::buildSampleSheet(engine, base.toStdString(),
                                 (f.dir.path() + QStringLiteral("/Blocchi/Blocchi.dxf")).toStdString(), size);
        for (int number : engine.layerNumbers())
            if (const grvocx::DrawingLayer* layer = engine.layer(number); layer && layer->bound())
                held += layer->size();
    }
    return made[records] = {code, held};
}

// Opens the current layer in the plan window and paints it once, as the browser opens a layer.
void openAndPaint(frmPianta& plan, const QString& base)
{
    edificio->setUMSelectedLayer(2); // in metres: the window does not ask
    plan.Load();
    plan.ApriLayer(*edificio->CAD, *edificio->curLayer, base);
    plan.show();
    plan.Activate();
    plan.ViewChanged();
    plan.vistaGrafica().repaint();
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The floor of an opening: the sheet's layer tables read into one reused buffer, nothing
// parsed. Their bytes are in the page cache, as they are when the opening reads them.
double readTablesSeconds(const QString& base)
{
    std::vector<char> buffer(1 << 20);
    return bench::seconds([&] {
        for (const char* suffix : clsGRAVIK::fileSuffixes()) {
            std::FILE* f = std::fopen(
                (base + QLatin1String(suffix) + QStringLiteral(".dbf")).toLocal8Bit().constData(), "rb");
            if (!f)
                continue;
            while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
            }
            std::fclose(f);
        }
    });
}

// The child: with the project open as the browser holds it, opens layer `code` of the
// application folder and prints the seconds the opening took, the process's peak memory and
// the seconds its tables take to read.
int loadSheetChild(const QString& appFolder, const QString& code)
{
    AvviaServizi(appFolder);
    edificio->setProgetto(QStringLiteral("P1"));
    edificio->loadLayers();
    edificio->setLayer(code);
    const QString base = appFolder + QStringLiteral("/Progetti/") + edificio->curLayer->NomeFileLayer();
    frmPianta& plan = Windows::Get<frmPianta>();
    const double seconds = bench::seconds([&] { openAndPaint(plan, base); });
    const double rss = peakRssMb();
    std::printf("%.6f %.1f %.6f\n", seconds, rss, readTablesSeconds(base));
    std::fflush(stdout);
    std::_Exit(0); // tearing down is not what the user waits for
}

void SheetLoadFreshProcess(benchmark::State& state)
{
    const auto [code, records] = sheetOf(int(state.range(0)));
    const QString appFolder = folder().dir.path();
    std::vector<double> load, process, rss, floor;
    // The child takes the folder's lock as the program does: this process leaves it meanwhile.
    SbloccaCartella();
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const double whole = bench::seconds([&] {
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--load-sheet"), appFolder, code});
            child.waitForFinished(-1);
        });
        const QStringList out = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
        if (out.size() != 3) {
            state.SkipWithError("the child did not open the sheet");
            BloccaCartella(appFolder);
            return;
        }
        load.push_back(out[0].toDouble());
        rss.push_back(out[1].toDouble());
        floor.push_back(out[2].toDouble());
        process.push_back(whole);
        state.SetIterationTime(load.back());
    }
    BloccaCartella(appFolder);
    state.counters["median_ms"] = bench::median(load) * 1e3;
    state.counters["target_ms"] = 1500;
    state.counters["floor_ms"] = bench::median(floor) * 1e3;
    state.counters["ratio"] = bench::median(load) / bench::median(floor);
    state.counters["process_ms"] = bench::median(process) * 1e3;
    state.counters["peak_rss_mb"] = bench::median(rss);
    state.counters["records"] = double(records);
}
BENCHMARK(SheetLoadFreshProcess)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void PlanClose(benchmark::State& state)
{
    const auto [code, records] = sheetOf(int(state.range(0)));
    BenchFolder& f = folder();
    edificio->setLayer(code);
    const QString base = f.base(*edificio->curLayer);
    frmPianta& plan = Windows::Get<frmPianta>();
    std::vector<double> close;
    for (auto _ : state) {
        state.PauseTiming();
        openAndPaint(plan, base);
        // One edit, so that the close has a drawing to write.
        grvocx::Grvocx& engine = *edificio->CAD->schema;
        engine.SetCurrentLayer(clsGRAVIK::oLayerEtichette);
        engine.AddText("", 1, 1, "LU", 0.15, 0.8, 0, "edit");
        state.ResumeTiming();
        close.push_back(bench::seconds([&] { plan.Unload(); }));
        state.PauseTiming();
        plan.RilasciaAdattatore(*edificio->CAD);
        edificio->CAD->schema = &f.engine;
        state.ResumeTiming();
    }
    state.counters["median_ms"] = bench::median(close) * 1e3;
    state.counters["records"] = double(records);
}
BENCHMARK(PlanClose)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::string_view(argv[1]) == "--load-sheet")
        return loadSheetChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Windows::ReleaseAll();
    bench::benchFolder.reset();
    benchmark::Shutdown();
    return 0;
}
