// A plan sheet as the user meets it: the layer of layer_bench_fixture.h (2,000 units, 300
// networks, 500 rooms) with a drawing of 10k, 100k or 1M records to 2% (the benchmark's
// argument; pick one with --benchmark_filter=/100000/; the counter records gives the exact
// number).
//  - SheetLoadFreshProcess: a new process opens the sheet in the plan window up to its first
//    paint, with nothing read before but the services (a cold heap). Prints the load's median
//    (median_ms) beside the target at 1M records (target_ms) and the floor (floor_ms: the
//    layer's rows read through the SQLite C API and the sheet's files read into a reused
//    buffer, nothing parsed nor painted, after the load in the same process with the memory
//    freed so far given back; ratio: the median of the processes' ratios, ratio_q1 and ratio_q3
//    its quartiles), the whole process's time (process_ms) and its peak memory (peak_rss_mb).
//  - PlanClose: closing the plan window after one edit: the layer's rows saved and its drawing
//    files flushed, beside the same rows written through the SQLite C API and the same files'
//    bytes written by the C library (floor_ms, ratio, ratio_q1, ratio_q3).
//  - FirstEditAfterOpen: the first edit after the sheet was opened, in a window of 10 x 10 about
//    it (a room drawn and deleted through the plan window, as the user does it, its row and
//    outline written each time, the window repainted) beside the same edit made next: the CPU
//    time of the process (first_cpu_ms, later_cpu_ms; ratio, the medians' ratio) and the wall
//    time, which the disk's syncs make scatter (first_ms, later_ms, wall_ratio).
// The sample's unit blocks are brought in line with the layer's unit rows once, untimed, when
// the sheet is made, so that no opening timed here repairs the drawing. Message boxes are
// answered by a script: a benchmark that met one reports it as an error.
#include "layer_bench_fixture.h"
#include "layer_rows_floor.h"
#include "paired_timing.h"

#include "core/BloccoCartella.h"
#include "core/Windows.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/LayerColumns.h"
#include "forms/testing.h"
#include "grvocx/point_input.h"
#include "grvocx/sample_sheet.h"
#include "grvocx/view/grvocx_view.h"
#include "plan/clsLocale.h"
#include "plan/window/frmPianta.h"

#include <QApplication>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using bench::BenchFolder;
using bench::folder;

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
    // Offscreen the window may not be exposed yet: the picture is painted whether it is or not.
    plan.vistaGrafica().paintPending();
}

// The boxes shown since the process started; none is expected while a benchmark runs.
forms::testing::ScriptedMessageBoxes* boxes = nullptr;

// The ids of the entities drawn on one layer of a sheet, each once.
QStringList drawnIds(const grvocx::Grvocx& engine, int number)
{
    QStringList ids;
    if (const grvocx::DrawingLayer* layer = engine.layer(number))
        for (const grvocx::Record& r : layer->rows())
            if (!r.deleted && r.section == "E")
                ids << QString::fromStdString(grvocx::trim(r.id));
    ids.removeDuplicates();
    return ids;
}

// The fixture layer copied under `code`, its drawing replaced by a sample sheet made for
// `asked` records. Returns the number of records the sheet holds once opened.
size_t sheetMadeFor(const QString& code, double asked)
{
    BenchFolder& f = folder();
    f.copyTemplate(code);
    const QString base = f.base(*edificio->curLayer);
    grvocx::SampleSize size;
    // About ten records per hundred asked for make a unit, a room or a text with its parts.
    // The sample's units take the ids of the layer's unit rows in turn: units beyond the rows
    // would be removed at the first opening, so the four records each unit makes are lines
    // instead and the sheet keeps its size.
    const int units = int(asked * 0.11);
    size.units = std::min(units, bench::kUnits);
    size.lines = int(asked * 0.275) + 4 * (units - size.units);
    size.rooms = int(asked * 0.022);
    size.texts = int(asked * 0.275);
    QStringList roomIds, networkIds;
    {
        grvocx::Grvocx engine;
        grvocx::buildSampleSheet(engine, base.toStdString(),
                                 (f.dir.path() + QStringLiteral("/Blocchi/Blocchi.dxf")).toStdString(), size);
        roomIds = drawnIds(engine, grvocx::plan_layer::Rooms);
        networkIds = drawnIds(engine, grvocx::plan_layer::CBus);
    }
    // The layer's room and network rows are those of the sample's rooms and networks, as a
    // user's drawn rooms and networks have theirs.
    {
        auto& db = edificio->dbProgetti();
        dao::Transaction transaction(db);
        for (const char* table : {"Locali", "RetiCB", "RetiTL"})
            db.Execute(QStringLiteral("DELETE FROM %1 WHERE codLayer = ?").arg(QLatin1String(table)), {code});
        // A layer holds at most clsLayer::kMaxReti networks: the lines of the sample's further
        // networks are removed by the first opening below, as drawing without a row.
        for (const QString& id : networkIds.mid(0, clsLayer::kMaxReti))
            db.Execute(QStringLiteral("INSERT INTO RetiCB (codProgetto, codLayer, IDGrafico, Name, Tipo) "
                                      "VALUES ('P1', ?, ?, 'C-Bus', 'C-Bus')"),
                       {code, id});
        int n = 0;
        for (const QString& id : roomIds) {
            ++n;
            db.Execute(QStringLiteral("INSERT INTO Locali (codProgetto, codLayer, IDComponente, codLocale, "
                                      "Descrizione, sup) VALUES ('P1', ?, ?, ?, ?, 20)"),
                       {code, id, QStringLiteral("L%1").arg(n), QStringLiteral("Room %1").arg(n)});
        }
        transaction.Commit();
    }
    // A small sample has fewer units than the layer has rows: the first opening draws the
    // missing units again and saves, as it does for a user. Done here once, the sheet every
    // benchmark opens is one whose drawing matches its rows.
    frmPianta& plan = Windows::Get<frmPianta>();
    openAndPaint(plan, base);
    size_t held = 0;
    {
        const grvocx::Grvocx& engine = plan.dbGraf();
        for (int number : engine.layerNumbers())
            if (const grvocx::DrawingLayer* layer = engine.layer(number); layer && layer->bound())
                held += layer->size();
    }
    plan.ScaricaSenzaSalvare();
    plan.RilasciaAdattatore(*edificio->CAD);
    edificio->CAD->schema = &f.engine;
    if (boxes)
        boxes->Clear();
    return held;
}

// A sheet that holds `records` records, to 2% (the rows of a size hold what they are named
// for): the sample is made again, scaled by what the last one held, until it does. Returns
// the layer code and the number of records the sheet holds.
std::pair<QString, size_t> sheetOf(int records)
{
    static std::map<int, std::pair<QString, size_t>> made;
    if (const auto found = made.find(records); found != made.end())
        return found->second;
    double asked = records;
    std::pair<QString, size_t> sheet;
    for (int attempt = 0; attempt < 4; ++attempt) {
        sheet.first = QStringLiteral("S%1_%2").arg(records).arg(attempt);
        sheet.second = sheetMadeFor(sheet.first, asked);
        if (sheet.second == 0 || std::abs(double(sheet.second) - records) <= 0.02 * records)
            break;
        asked *= records / double(sheet.second);
    }
    return made[records] = sheet;
}

// The sheets of every benchmark, five times each, their times taken by the benchmark.
void sheetSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10'000)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
}

// The process's own peak (VmHWM): getrusage's ru_maxrss keeps across exec the peak of the
// image it replaced, here the forked copy of the whole benchmark process.
double peakRssMb()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kb = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1)
            break;
    if (status)
        std::fclose(status);
    if (kb > 0)
        return kb / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The floor of an opening: the layer's rows read through the SQLite C API with prepared
// statements (layer_rows_floor.h) and every drawing file of the sheet read into one reused
// buffer, nothing parsed. Their bytes are in the page cache, as they are when the opening reads
// them. Showing the window and painting are not in it.
double floorSeconds(const QString& appFolder, const clsLayer& layer, const QString& base)
{
    std::vector<char> buffer(1 << 20);
    bench::RawRows raw(appFolder + QStringLiteral("/Progetti/Progetti.mdb"));
    return bench::seconds([&] {
        benchmark::DoNotOptimize(bench::readLayerRows(raw, layer));
        for (const char* suffix : clsGRAVIK::fileSuffixes())
            for (const char* ext : {".dbf", ".ndx"}) {
                std::FILE* f = std::fopen(
                    (base + QLatin1String(suffix) + QLatin1String(ext)).toLocal8Bit().constData(), "rb");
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
// the seconds its tables then take to read, on a heap with the memory freed so far given back.
int loadSheetChild(const QString& appFolder, const QString& code)
{
    AvviaServizi(appFolder);
    edificio->setProgetto(QStringLiteral("P1"));
    edificio->loadLayers();
    edificio->setLayer(code);
    const QString base = appFolder + QStringLiteral("/Progetti/") + edificio->curLayer->NomeFileLayer();
    frmPianta& plan = Windows::Get<frmPianta>();
    const clsLayer& layer = *edificio->curLayer;
    const double seconds = bench::seconds([&] { openAndPaint(plan, base); });
    const double rss = peakRssMb();
    bench::releaseFreedMemory();
    const double floor = floorSeconds(appFolder, layer, base);
    std::printf("%.6f %.1f %.6f\n", seconds, rss, floor);
    std::fflush(stdout);
    std::_Exit(0); // tearing down is not what the user waits for
}

void SheetLoadFreshProcess(benchmark::State& state)
{
    const auto [code, records] = sheetOf(int(state.range(0)));
    const QString appFolder = folder().dir.path();
    bench::Paired paired;
    std::vector<double> process, rss;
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
        paired.add(state, out[0].toDouble(), out[2].toDouble());
        rss.push_back(out[1].toDouble());
        process.push_back(whole);
    }
    BloccaCartella(appFolder);
    paired.reportPairRatios(state);
    state.counters["target_ms"] = 1500;
    state.counters["process_ms"] = bench::median(process) * 1e3;
    state.counters["peak_rss_mb"] = bench::median(rss);
    state.counters["records"] = double(records);
}
BENCHMARK(SheetLoadFreshProcess)->Apply(sheetSizes);

// The drawing files of the sheet at base, with the time each was last written.
std::map<fs::path, fs::file_time_type> drawingFiles(const QString& base)
{
    std::map<fs::path, fs::file_time_type> files;
    const fs::path b = base.toStdString();
    for (const auto& entry : fs::directory_iterator(b.parent_path()))
        if (entry.is_regular_file() && entry.path().filename().string().rfind(b.filename().string(), 0) == 0)
            files[entry.path()] = entry.last_write_time();
    return files;
}

// Opens the current layer in the plan window, with one edit so that the close has a drawing to
// write; the layer's rows as the close saves them.
struct EditedPlan {
    std::vector<clsIndoorUnit*> units;
    std::vector<clsReti*> cBus, tLan;
};
EditedPlan openAndEdit(frmPianta& plan, const QString& base)
{
    openAndPaint(plan, base);
    grvocx::Grvocx& engine = *edificio->CAD->schema;
    engine.SetCurrentLayer(clsGRAVIK::oLayerEtichette);
    engine.AddText("", 1, 1, "LU", 0.15, 0.8, 0, "edit");
    const clsLayer& layer = *edificio->curLayer;
    EditedPlan rows;
    for (int k = 1; k <= layer.nUI(); ++k)
        rows.units.push_back(&layer.ui(k));
    for (int k = 1; k <= layer.nRetiCB(); ++k)
        rows.cBus.push_back(&layer.reteCB(k));
    for (int k = 1; k <= layer.nRetiTL(); ++k)
        rows.tLan.push_back(&layer.reteTL(k));
    return rows;
}

// The close beside its floor: the layer's own row and its unit and network
// rows written through the SQLite C API in one transaction (layer_rows_floor.h), and the bytes
// of every drawing file the close writes written to a file of their own by the C library.
void PlanClose(benchmark::State& state)
{
    const auto [code, records] = sheetOf(int(state.range(0)));
    BenchFolder& f = folder();
    edificio->setLayer(code);
    const QString base = f.base(*edificio->curLayer);
    frmPianta& plan = Windows::Get<frmPianta>();
    const auto release = [&] {
        plan.RilasciaAdattatore(*edificio->CAD);
        edificio->CAD->schema = &f.engine;
    };
    // One close, untimed, shows which files a close writes; their bytes are the floor's.
    const auto before = drawingFiles(base);
    openAndEdit(plan, base);
    plan.Unload();
    release();
    std::vector<std::pair<std::string, QByteArray>> written;
    for (const auto& [path, time] : drawingFiles(base))
        if (const auto was = before.find(path); was == before.end() || was->second != time) {
            QFile file(QString::fromStdString(path.string()));
            file.open(QIODevice::ReadOnly);
            written.emplace_back(
                (f.dir.filePath(QStringLiteral("floor-")) + QString::fromStdString(path.filename().string()))
                    .toStdString(),
                file.readAll());
        }
    const clsLayer& layer = *edificio->curLayer;
    const double view[4] = {layer.ViewXMin, layer.ViewYMin, layer.ViewXMax, layer.ViewYMax};
    bench::RawRows raw(f.dir.path() + QStringLiteral("/Progetti/Progetti.mdb"));
    size_t bytes = 0;
    bench::Paired paired;
    for (auto _ : state) {
        const EditedPlan rows = openAndEdit(plan, base);
        paired.run(
            state, [&] { plan.Unload(); },
            [&] {
                raw.exec("BEGIN IMMEDIATE");
                raw.writeLayerRow(layer, view);
                raw.write("UInterne", layer.codProgetto, layer.NomeLayer, rows.units, unitColumns());
                raw.write("RetiCB", layer.codProgetto, layer.NomeLayer, rows.cBus, networkColumns());
                raw.write("RetiTL", layer.codProgetto, layer.NomeLayer, rows.tLan, networkColumns());
                raw.exec("COMMIT");
                bytes = 0;
                for (const auto& [path, content] : written) {
                    std::FILE* out = std::fopen(path.c_str(), "wb");
                    bytes += std::fwrite(content.constData(), 1, size_t(content.size()), out);
                    std::fclose(out);
                }
            });
        release();
    }
    paired.reportPairRatios(state);
    state.counters["records"] = double(records);
    state.counters["files_written"] = double(written.size());
    state.counters["file_MB"] = double(bytes) / (1 << 20);
}
BENCHMARK(PlanClose)->Apply(sheetSizes);

// One edit as a user's makes it, through the plan window, writing what the user's writes: a
// room drawn at (x, y) (Rooms > Draw, the click and its three other corners; its row and outline
// saved together) and deleted again (Delete, the click picking it, Yes; its row and outline
// removed together), each ending with the window repainted. The room, 2 x 2, lies among the
// sample's rooms, where a pick finds no unit nor line before it.
void roomDrawnAndDeletedAt(frmPianta& plan, grvocx::ScriptedPointInput& corners, double x, double y)
{
    auto repaint = [&] {
        plan.vistaGrafica().repaint();
        plan.vistaGrafica().paintPending();
    };
    plan.mnLocali_Click(1); // Rooms > Draw
    corners.point(x + 2, y);
    corners.point(x + 2, y + 2);
    corners.point(x, y + 2);
    plan.MouseClick(1, x, y);
    repaint();
    plan.cmdIcon_Click(1); // Delete
    plan.MouseClick(1, x + 1, y + 1);
    repaint();
}

// The first such edit after the sheet was opened, in a window of 10 x 10 about it (where a user
// works on a large sheet: a redraw there costs what is in sight), beside the same edit made next.
void FirstEditAfterOpen(benchmark::State& state)
{
    const auto [code, records] = sheetOf(int(state.range(0)));
    BenchFolder& f = folder();
    edificio->setLayer(code);
    clsLayer& layer = *edificio->curLayer;
    const QString base = f.base(layer);
    frmPianta& plan = Windows::Get<frmPianta>();
    grvocx::ScriptedPointInput corners;
    std::vector<double> first, later, firstCpu, laterCpu;
    bool done = true;
    bool repaired = false;
    for (auto _ : state) {
        openAndPaint(plan, base);
        repaired = repaired || (boxes && !boxes->Shown().empty());
        plan.dbGraf().ZoomWindow(595, 595, 605, 605);
        plan.vistaGrafica().paintPending();
        plan.dbGraf().setPointInput(&corners);
        const int rooms = layer.nLocali();
        firstCpu.push_back(bench::cpuSeconds([&] {
            first.push_back(bench::seconds([&] { roomDrawnAndDeletedAt(plan, corners, 600.5, 600.5); }));
        }));
        laterCpu.push_back(bench::cpuSeconds([&] {
            later.push_back(bench::seconds([&] { roomDrawnAndDeletedAt(plan, corners, 602.5, 600.5); }));
        }));
        done = done && layer.nLocali() == rooms;
        state.SetIterationTime(first.back());
        plan.dbGraf().setPointInput(nullptr);
        plan.ScaricaSenzaSalvare();
        plan.RilasciaAdattatore(*edificio->CAD);
        edificio->CAD->schema = &f.engine;
        if (boxes)
            boxes->Clear(); // the questions of the deletions, answered Yes
    }
    if (repaired) {
        state.SkipWithError("a message box was shown: the opening repaired the drawing");
        return;
    }
    if (!done) {
        state.SkipWithError("a room was not drawn and deleted");
        return;
    }
    state.counters["first_ms"] = bench::median(first) * 1e3;
    state.counters["later_ms"] = bench::median(later) * 1e3;
    state.counters["wall_ratio"] = bench::median(first) / bench::median(later);
    state.counters["first_cpu_ms"] = bench::median(firstCpu) * 1e3;
    state.counters["later_cpu_ms"] = bench::median(laterCpu) * 1e3;
    state.counters["ratio"] = bench::median(firstCpu) / bench::median(laterCpu);
    state.counters["records"] = double(records);
}
BENCHMARK(FirstEditAfterOpen)->Apply(sheetSizes);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No one is at the screen: a box gets its default answer, and is kept to be reported.
    forms::testing::ScriptedMessageBoxes scripted;
    boxes = &scripted;
    if (argc == 4 && std::string_view(argv[1]) == "--load-sheet")
        return loadSheetChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Windows::ReleaseAll();
    bench::benchFolder.reset();
    benchmark::Shutdown();
    return 0;
}
