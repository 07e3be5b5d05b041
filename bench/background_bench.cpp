// A plan of 2,000 units over a background drawing of 30 MB (BACKGROUND_MB="30,300" for larger
// ones), as a designer works on it:
//  - the plan opened with its background shown, as the plan window opens it (the layer files
//    bound, the background's extents asked for, the drawing attached, the whole fitted and
//    painted once), beside its floor: one parse of the background's file (readDxfFile);
//  - a repaint zoomed into 2% of the plan in the plan's view, background included: a pan
//    showing in turn three windows at one zoom, none of them kept as a picture
//    (background_paints: 1 an iteration), beside its floor: the same primitives drawn by a
//    plain QPainter loop (painter_floor.h) on one thread; once with the view on one core too
//    (one_thread:1, the ratio of like to like) and once painting its bands on every core it
//    may use (one_thread:0, its wall time); at least 12 pairs (four turns of the three
//    windows), ratio the median of the pairs' ratios with their quartiles (ratio_q1, ratio_q3);
//  - a redraw in the plan's view as Check networks asks for one (the layers' pens set again,
//    the screen cleared, every layer of the plan painted again over the background), beside
//    the same redraw of the plan without a background;
//  - Zoom all in the plan's view after the user saw other windows (2% of the plan, a wheel
//    notch, a pan), beside Zoom all in the plan without a background after the same windows;
//    and Zoom all straight back from the one window worked in, its own row.
// The open reports the peak resident memory of the process while the plan opened (open_peak_MB,
// and per MB of the file: open_peak_per_file). Each reports the peak resident memory of the
// process so far (peak_rss_MB) and the size of
// the background file (file_MB). The background holds what real drawings hold: blocks with
// attributes inserted many times, lines, lightweight polylines, arcs and texts.
#include "painter_floor.h"
#include "paired_timing.h"
#include "plan_sheet.h"
#include "qt_bench_main.h"

#include "grvocx/dxf.h"
#include "grvocx/parallel.h"
#include "grvocx/view/grvocx_view.h"
#include "grvocx/view/renderer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using namespace grvocx;

namespace
{

const QSize kScreen{1920, 1080};

// Resident memory in MB: the peak since the last reset ("VmHWM") or now ("VmRSS").
double residentMB(const char* which)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(which))
            return std::stod(line.substr(line.find(':') + 1)) / 1024;
    return 0;
}

// Before a call whose peak resident memory is read after it: the process's memory before it
// counts (the floor, run in the same process, would otherwise set the peak).
void restartPeak()
{
    ::malloc_trim(0); // memory freed before (the floor's records) is not the open's
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from what is resident
}

void reportMemory(benchmark::State& state, const fs::path& background)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(background)) / 1e6;
}

// The plan sheet of 2,000 units in a temporary folder, and background files made for it.
class Fixture
{
  public:
    static Fixture& get()
    {
        static Fixture fixture;
        return fixture;
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& sheet() const { return base_; }
    const Box& extents() const { return extents_; }

    // A background of about megabytes MB spread over the plan, written once per run.
    const fs::path& background(int megabytes)
    {
        auto& path = backgrounds_[megabytes];
        if (path.empty()) {
            path = dir_ / ("background" + std::to_string(megabytes) + ".dxf");
            writeBackground(path, static_cast<size_t>(megabytes) * 1000000);
        }
        return path;
    }

  private:
    Fixture()
        : dir_(fs::temp_directory_path() / ("background-bench-" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(dir_);
        base_ = (dir_ / "L0000001").string();
        Grvocx engine;
        buildSampleSheet(engine, base_, GRVOCX_BLOCK_LIBRARY, bench::kSheet);
        extents_ = engine.DrawingExtents();
    }

    void writeBackground(const fs::path& path, size_t bytes) const
    {
        std::ofstream out(path, std::ios::binary);
        std::ostringstream s;
        s.precision(10);
        constexpr int kBlocks = 12;
        s << "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
        for (int b = 0; b < kBlocks; ++b) {
            // A door or window symbol: its outline, a swing arc and a tag.
            s << "0\nBLOCK\n8\n0\n2\nSYM" << b << "\n70\n2\n10\n0\n20\n0\n"
              << "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n0.9\n21\n0\n"
              << "0\nLINE\n8\n0\n10\n0.9\n20\n0\n11\n0.9\n21\n0.1\n"
              << "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n0.1\n20\n0\n10\n0.1\n20\n0."
                 "9\n10\n0\n20\n0.9\n"
              << "0\nARC\n8\n0\n10\n0\n20\n0\n40\n0.9\n50\n0\n51\n90\n"
              << "0\nATTDEF\n8\n0\n10\n0.2\n20\n0.2\n40\n0.15\n1\nD" << b << "\n3\nTag\n2\nTAG\n70\n0\n"
              << "0\nENDBLK\n8\n0\n";
        }
        s << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        out << s.str();
        size_t written = s.str().size();

        const Box& e = extents_;
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> fx(e.minX, e.maxX), fy(e.minY, e.maxY), step(-1.5, 1.5);
        const char* layers[] = {"WALLS", "DOORS", "FURNITURE", "TEXT", "HATCH", "AXES"};
        for (long i = 0; written < bytes; ++i) {
            s.str({});
            const double x = fx(rng), y = fy(rng);
            const char* layer = layers[i % 6];
            switch (i % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
                s << "0\nLINE\n8\n"
                  << layer << "\n10\n"
                  << x << "\n20\n"
                  << y << "\n11\n"
                  << x + step(rng) << "\n21\n"
                  << y + step(rng) << "\n";
                break;
            case 4:
            case 5:
                s << "0\nLWPOLYLINE\n8\n" << layer << "\n90\n5\n70\n0\n";
                for (int v = 0; v < 5; ++v)
                    s << "10\n" << x + step(rng) << "\n20\n" << y + step(rng) << "\n";
                break;
            case 6:
                s << "0\nARC\n8\n"
                  << layer << "\n10\n"
                  << x << "\n20\n"
                  << y << "\n40\n0.8\n50\n30\n51\n210\n";
                break;
            case 7:
                s << "0\nTEXT\n8\n"
                  << layer << "\n10\n"
                  << x << "\n20\n"
                  << y << "\n40\n0.2\n1\nRoom " << i << "\n";
                break;
            default:
                s << "0\nINSERT\n8\n"
                  << layer << "\n66\n1\n2\nSYM" << i % kBlocks << "\n10\n"
                  << x << "\n20\n"
                  << y << "\n41\n1\n42\n1\n50\n"
                  << (i % 4) * 90 << "\n"
                  << "0\nATTRIB\n8\n"
                  << layer << "\n10\n"
                  << x + 0.2 << "\n20\n"
                  << y + 0.2 << "\n40\n0.15\n1\nD" << i << "\n2\nTAG\n70\n0\n0\nSEQEND\n8\n"
                  << layer << "\n";
            }
            out << s.str();
            written += s.str().size();
        }
        out << "0\nENDSEC\n0\nEOF\n";
    }

    fs::path dir_;
    std::string base_;
    Box extents_;
    std::map<int, fs::path> backgrounds_;
};

// The plan opened as the plan window opens it, its background shown.
void openPlan(Grvocx& engine, const fs::path& background)
{
    bindSampleSheet(engine, Fixture::get().sheet());
    bench::usePlanPens(engine);
    const std::string file = background.string();
    engine.OpenDrawingHandle(file);
    engine.SetPaletteColor(10, 0, 0, 0);
    engine.AttachReferenceDrawing("", file, "BackDwg", 10);
    engine.setViewport(kScreen.width(), kScreen.height());
    engine.ZoomMode(0);
}

void paintAll(view::Renderer& r, QImage& image, const Grvocx& engine, const ViewTransform& t)
{
    QPainter p(&image);
    r.paintBackground(p, engine, image.rect());
    r.paintReferences(p, engine, t, {});
    for (int l : bench::kLayers)
        r.paintLayer(p, engine, l, t, {});
}

// One engine with the plan open over the background, kept between benchmarks of one size.
std::unique_ptr<Grvocx> keptEngine;

void BM_OpenPlanOverBackground(benchmark::State& state)
{
    const fs::path& background = Fixture::get().background(static_cast<int>(state.range(0)));
    keptEngine.reset(); // a plan opened by the benchmarks before is closed first
    bench::Paired paired;
    double openPeak = 0;
    for (auto _ : state) {
        paired.runProbed(
            state, restartPeak,
            [&] {
                Grvocx engine;
                openPlan(engine, background);
                view::Renderer renderer;
                QImage image(kScreen, QImage::Format_RGB32);
                paintAll(renderer, image, engine, engine.viewTransform());
                benchmark::DoNotOptimize(image.bits());
            },
            [&] { openPeak = std::max(openPeak, residentMB("VmHWM:")); },
            [&] { benchmark::DoNotOptimize(readDxfFile(background).entities.size()); });
    }
    paired.report(state);
    reportMemory(state, background);
    // The process's peak while the plan opened, beside the file (the target is under 2x).
    state.counters["open_peak_MB"] = openPeak;
    state.counters["open_peak_per_file"] =
        openPeak / (static_cast<double>(fs::file_size(background)) / (1 << 20));
}

Grvocx& openEngine(int megabytes)
{
    auto& engine = keptEngine;
    static int open = 0;
    if (!engine || open != megabytes) {
        engine.reset();
        engine = std::make_unique<Grvocx>();
        openPlan(*engine, Fixture::get().background(megabytes));
        open = megabytes;
    }
    return *engine;
}

// A window of 2% of the plan's area, a third of the way in from its lower left corner.
Box twoPercentOfPlan()
{
    const Box& all = Fixture::get().extents();
    const double side = std::sqrt(0.02);
    const double x = all.minX + (all.maxX - all.minX) / 3, y = all.minY + (all.maxY - all.minY) / 3;
    return {x, y, x + (all.maxX - all.minX) * side, y + (all.maxY - all.minY) * side};
}

// A view of the engine as large as the screen.
std::unique_ptr<view::GrvocxView> fullScreenView(Grvocx& engine)
{
    auto view = std::make_unique<view::GrvocxView>(engine);
    view->resize(kScreen);
    engine.setViewport(kScreen.width(), kScreen.height());
    return view;
}

// The pictures a view painted (its AfterRedraw): the view paints what was asked of it only
// when the picture is next needed, so a side that asks for a redraw or a window and ends there
// has timed the asking, not the picture the user waits for. Each row reads it at the end of
// each side's timing and stops with an error unless every side painted its picture.
class PicturesPainted
{
  public:
    explicit PicturesPainted(view::GrvocxView& view)
        : connection_(QObject::connect(&view, &view::GrvocxView::AfterRedraw, [this] { ++count_; }))
    {
    }
    ~PicturesPainted() { QObject::disconnect(connection_); }
    PicturesPainted(const PicturesPainted&) = delete;
    PicturesPainted& operator=(const PicturesPainted&) = delete;
    size_t count() const { return count_; }

  private:
    size_t count_ = 0;
    QMetaObject::Connection connection_;
};

// Whether each of the counts rose by exactly one over its start: every side painted its
// picture once within its timing. Else the row stops with an error.
bool eachPaintedOnce(benchmark::State& state, std::initializer_list<std::pair<size_t, size_t>> startAndEnd)
{
    for (const auto& [start, end] : startAndEnd)
        if (end != start + 1) {
            state.SkipWithError("a side's timing ended before its picture was painted");
            return false;
        }
    return true;
}

// Times `step` in the plan's view beside the same step in the floor's view, each side until its
// picture is painted; false, with the benchmark stopped, when a side's timing ended before.
template <class Step>
bool runUntilPainted(benchmark::State& state, bench::Paired& paired, view::GrvocxView& view,
                     const PicturesPainted& painted, view::GrvocxView& floorView,
                     const PicturesPainted& floorPainted, Step&& step)
{
    const size_t start = painted.count(), floorStart = floorPainted.count();
    size_t end = 0, floorEnd = 0;
    paired.run(
        state,
        [&] {
            step(view);
            end = painted.count();
        },
        [&] {
            step(floorView);
            floorEnd = floorPainted.count();
        });
    return eachPaintedOnce(state, {{start, end}, {floorStart, floorEnd}});
}

void zoomAllPainted(view::GrvocxView& view)
{
    view.zoomAll();
    view.paintPending();
}

// Keeps the calling thread, and the threads it starts, on the first core it may use, for as
// long as it lives.
class OnOneCore
{
  public:
    OnOneCore()
    {
        if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed_)) {
                CPU_SET(cpu, &one);
                pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
                break;
            }
    }
    ~OnOneCore()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof allowed_, &allowed_);
    }
    OnOneCore(const OnOneCore&) = delete;
    OnOneCore& operator=(const OnOneCore&) = delete;

  private:
    cpu_set_t allowed_;
    bool pinned_ = false;
};

// A redraw as the plan window's Check networks asks for one: the pens of the plan's layers
// set again, the screen cleared and every layer painted again over the background.
void redrawAsChecked(Grvocx& engine)
{
    bench::usePlanPens(engine);
    engine.ClearScreen(0);
    for (int l : bench::kLayers) {
        engine.SetCurrentLayer(l);
        engine.RedrawLayer();
    }
}

// Three windows of 2% of the plan at one zoom, each a fifth of its width right of the one
// before, as a pan over the plan shows them in turn. The view keeps the pictures of the two
// latest windows only: showing them in turn paints the background every time.
std::array<Box, 3> twoPercentWindowsInTurn()
{
    const Box first = twoPercentOfPlan();
    std::array<Box, 3> windows;
    for (size_t k = 0; k < windows.size(); ++k)
        windows[k] = panWindow(first, (first.maxX - first.minX) / 5 * static_cast<double>(k), 0);
    return windows;
}

// A repaint zoomed into 2% of the plan as the user waits for it: the plan's view showing a
// window it keeps no picture of (the background painted, the layers painted over it), after
// it showed that zoom before (the texts laid out for it). The floor of each window: the
// primitives of the same picture drawn by a plain QPainter loop on one thread.
// The second argument: 1 runs the view and its floor on one core (the renderer then paints on
// one thread, and the ratio is one thread's against one thread's); 0 lets the renderer paint
// its bands on every core it may use (its wall time beside the floor on one).
void BM_RepaintZoomed2PercentOverBackground(benchmark::State& state)
{
    Grvocx& engine = openEngine(static_cast<int>(state.range(0)));
    std::optional<OnOneCore> oneCore;
    if (state.range(1) == 1)
        oneCore.emplace();
    state.counters["painting_threads"] = static_cast<double>(sharingThreads());
    const std::unique_ptr<view::GrvocxView> shown = fullScreenView(engine);
    view::GrvocxView& view = *shown;
    const std::array<Box, 3> windows = twoPercentWindowsInTurn();
    std::vector<std::unique_ptr<bench::PainterFloor>> floors;
    view::Renderer recorder;
    size_t recordsPainted = 0;
    for (const Box& window : windows) {
        engine.setViewWindow(window, false);
        redrawAsChecked(engine); // the layers shown, and the texts laid out for this zoom
        view.paintPending();
        const ViewTransform t = engine.viewTransform();
        floors.push_back(std::make_unique<bench::PainterFloor>(
            kScreen,
            [&](QPainter& p) {
                recorder.paintBackground(p, engine, QRectF(QPoint(0, 0), kScreen));
                recorder.paintReferences(p, engine, t, {});
                for (int l : view.shownLayers())
                    recorder.paintLayer(p, engine, l, t, {});
            },
            bench::PainterFloor::Texts::LaidOutOnce));
        recordsPainted += recorder.referenceRecordsPainted();
    }
    QImage image(kScreen, QImage::Format_RGB32);
    const size_t paintsBefore = view.referencePaints();
    size_t turn = 0;
    const PicturesPainted painted(view);
    bench::Paired paired;
    for (auto _ : state) {
        const size_t k = turn++ % windows.size();
        const size_t start = painted.count();
        size_t end = 0;
        paired.run(
            state,
            [&] {
                engine.setViewWindow(windows[k], false);
                view.paintPending();
                end = painted.count();
            },
            [&] { floors[k]->replay(image); });
        if (!eachPaintedOnce(state, {{start, end}}))
            break;
    }
    paired.reportPairRatios(state);
    size_t primitives = 0;
    for (const auto& floor : floors)
        primitives += floor->primitives();
    state.counters["primitives"] = static_cast<double>(primitives) / double(floors.size());
    state.counters["background_records_painted"] =
        static_cast<double>(recordsPainted) / double(floors.size());
    // One an iteration: fewer would mean a kept picture was shown.
    state.counters["background_paints"] =
        double(view.referencePaints() - paintsBefore) / double(std::max<int64_t>(state.iterations(), 1));
    reportMemory(state, Fixture::get().background(static_cast<int>(state.range(0))));
}

// The same plan without a background, in a view of its own: the floor of what a background
// adds to a redraw or a Zoom all.
struct PlanWithoutBackground {
    Grvocx engine;
    std::unique_ptr<view::GrvocxView> view;
    PlanWithoutBackground()
    {
        bindSampleSheet(engine, Fixture::get().sheet());
        bench::usePlanPens(engine);
        view = std::make_unique<view::GrvocxView>(engine);
        view->resize(kScreen);
        engine.setViewport(kScreen.width(), kScreen.height());
        engine.ZoomMode(0);
    }
};

// The plan's view, fitted to the whole: the redraw of Check networks (Redraw, a move and a
// rotation ask for the same without the pens), beside the same redraw of the plan without a
// background, in the same window.
void BM_RedrawOverBackground(benchmark::State& state)
{
    Grvocx& engine = openEngine(static_cast<int>(state.range(0)));
    const std::unique_ptr<view::GrvocxView> view = fullScreenView(engine);
    engine.ZoomMode(0);
    PlanWithoutBackground floor;
    floor.engine.setViewWindow(engine.viewWindow(), false);
    redrawAsChecked(engine);
    view->paintPending();
    redrawAsChecked(floor.engine);
    floor.view->paintPending();
    const PicturesPainted painted(*view), floorPainted(*floor.view);
    bench::Paired paired;
    for (auto _ : state)
        if (!runUntilPainted(state, paired, *view, painted, *floor.view, floorPainted,
                             [](view::GrvocxView& v) {
                                 redrawAsChecked(v.engine());
                                 v.paintPending();
                             }))
            break;
    paired.report(state);
    reportMemory(state, Fixture::get().background(static_cast<int>(state.range(0))));
}

// Zoom all straight back from a window of 2% of the plan, in the plan's view (the window
// worked in painted before each, untimed), beside Zoom all in the plan without a background.
void BM_ZoomAllOverBackground(benchmark::State& state)
{
    Grvocx& engine = openEngine(static_cast<int>(state.range(0)));
    const std::unique_ptr<view::GrvocxView> shown = fullScreenView(engine);
    view::GrvocxView& view = *shown;
    PlanWithoutBackground floor;
    const Box window = twoPercentOfPlan();
    auto zoomIn = [&](view::GrvocxView& v) {
        v.engine().setViewWindow(window, true);
        redrawAsChecked(v.engine());
        v.paintPending();
    };
    zoomAllPainted(view); // the whole, as the plan opened
    const PicturesPainted painted(view), floorPainted(*floor.view);
    bench::Paired paired;
    for (auto _ : state) {
        zoomIn(view);
        zoomIn(*floor.view);
        if (!runUntilPainted(state, paired, view, painted, *floor.view, floorPainted, zoomAllPainted))
            break;
    }
    paired.report(state);
    reportMemory(state, Fixture::get().background(static_cast<int>(state.range(0))));
}

// Zoom all after three other windows, as a designer sees them between two Zoom alls: a window
// of 2% of the plan, a wheel notch out about its centre and a pan of a fifth of it (each
// painted, untimed), beside Zoom all in the plan without a background after the same windows.
void BM_ZoomAllAfterOtherViewsOverBackground(benchmark::State& state)
{
    Grvocx& engine = openEngine(static_cast<int>(state.range(0)));
    const std::unique_ptr<view::GrvocxView> shown = fullScreenView(engine);
    view::GrvocxView& view = *shown;
    PlanWithoutBackground floor;
    const Box window = twoPercentOfPlan();
    const Point centre{(window.minX + window.maxX) / 2, (window.minY + window.maxY) / 2};
    auto otherViews = [&](view::GrvocxView& v) {
        Grvocx& e = v.engine();
        e.setViewWindow(window, true);
        redrawAsChecked(e);
        v.paintPending();
        e.setViewWindow(zoomAbout(e.viewWindow(), centre, 1 / 1.25), false);
        v.paintPending();
        const Box& now = e.viewWindow();
        e.setViewWindow(panWindow(now, (now.maxX - now.minX) / 5, 0), false);
        v.paintPending();
    };
    zoomAllPainted(view); // the whole, as the plan opened
    zoomAllPainted(*floor.view);
    const size_t paintsBefore = view.referencePaints();
    const PicturesPainted painted(view), floorPainted(*floor.view);
    bench::Paired paired;
    for (auto _ : state) {
        otherViews(view);
        otherViews(*floor.view);
        if (!runUntilPainted(state, paired, view, painted, *floor.view, floorPainted, zoomAllPainted))
            break;
    }
    paired.report(state);
    // Three windows an iteration: more would mean Zoom all painted the background again.
    state.counters["background_paints"] =
        double(view.referencePaints() - paintsBefore) / double(std::max<int64_t>(state.iterations(), 1));
    reportMemory(state, Fixture::get().background(static_cast<int>(state.range(0))));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv, [] {
        for (long mb : bench::sizesFrom("BACKGROUND_MB", "30", 1)) {
            benchmark::RegisterBenchmark("BM_OpenPlanOverBackground", BM_OpenPlanOverBackground)
                ->Arg(mb)
                ->UseManualTime()
                ->Iterations(mb >= 100 ? 2 : 5)
                ->Unit(benchmark::kMillisecond);
            auto* zoomed = benchmark::RegisterBenchmark("BM_RepaintZoomed2PercentOverBackground",
                                                        BM_RepaintZoomed2PercentOverBackground)
                               ->Args({mb, 1})
                               ->Args({mb, 0})
                               ->ArgNames({"MB", "one_thread"})
                               ->UseManualTime()
                               ->Unit(benchmark::kMillisecond);
            // Over a large background one pair would fill the default minimum time.
            if (mb >= 100)
                zoomed->Iterations(12);
            benchmark::RegisterBenchmark("BM_RedrawOverBackground", BM_RedrawOverBackground)
                ->Arg(mb)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_ZoomAllOverBackground", BM_ZoomAllOverBackground)
                ->Arg(mb)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_ZoomAllAfterOtherViewsOverBackground",
                                         BM_ZoomAllAfterOtherViewsOverBackground)
                ->Arg(mb)
                ->UseManualTime()
                ->Iterations(mb >= 100 ? 11 : 15)
                ->Unit(benchmark::kMillisecond);
        }
    });
}
