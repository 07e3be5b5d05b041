// The drawing engine in memory on plan sheets of 10,000, 100,000 and 1,000,000 entities
// (units with their accessory, network lines, rooms and labels in the proportions of a plan):
// picking, the first pick after an edit, deleting one unit, closing one room (each beside the
// same change to a plain list of the boxes a pick chooses among, and a plain loop over them),
// drawing a layer of rooms (beside their corners, areas and boxes kept), and repaints of the
// fitted sheet, of 2% of it and of a part where the labels are legible (at the zoom of the
// repaint before, and at a new zoom), and a plot to a PDF page, the repaints and the plot beside
// a floor (the same primitives drawn by a plain QPainter loop, see painter_floor.h). Every floor
// is timed in the same iterations, in turns first. Every figure includes what the user waits
// for: the edit with the index updates it causes, the whole repaint of the picture.
//
// Sizes: GRVVIEW_SIZES="10000,100000" (default all three). Each benchmark reports the peak
// resident memory of the process so far (peak_rss_MB); sizes run from small to large.
#include "painter_floor.h"
#include "paired_timing.h"
#include "plan_sheet.h"
#include "qt_bench_main.h"

#include "grvocx/sample_sheet.h"
#include "grvocx/view/paper_output.h"
#include "grvocx/view/renderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using namespace grvocx;
namespace layer = grvocx::plan_layer;

namespace
{

const int kLayers[] = {layer::Labels, layer::Blocks, layer::Rooms, layer::CBus};
const QSize kScreen{1920, 1080};

// A plan sheet of n entities, built in a temporary folder with the plan's pens. One sheet at a
// time lives, so that the memory figures are those of its size.
class Sheet
{
  public:
    static Sheet& of(long entities)
    {
        static std::unique_ptr<Sheet> sheet;
        if (!sheet || sheet->entities_ != entities) {
            sheet.reset();
            sheet.reset(new Sheet(entities));
        }
        return *sheet;
    }
    ~Sheet()
    {
        engine.NewDrawing();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Grvocx engine;
    Box extents;
    long units() const { return entities_ / 5; }

  private:
    explicit Sheet(long entities)
        : entities_(entities),
          dir_(fs::temp_directory_path() / ("grvview-bench-" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(dir_);
        const long k = entities / 10;
        const SampleSize size{static_cast<int>(2 * k), static_cast<int>(4 * k), static_cast<int>(k / 2),
                              static_cast<int>(7 * k / 2)};
        buildSampleSheet(engine, (dir_ / "L0000001").string(), GRVOCX_BLOCK_LIBRARY, size);
        bench::usePlanPens(engine);
        extents = engine.DrawingExtents();
    }
    long entities_;
    fs::path dir_;
};

void reportMemory(benchmark::State& state)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024;
}

// The window of the given share of the sheet's area, about a point a third of the way in.
Box windowOf(const Box& all, double areaShare)
{
    const double side = std::sqrt(areaShare);
    const double w = (all.maxX - all.minX) * side, h = (all.maxY - all.minY) * side;
    const double x = all.minX + (all.maxX - all.minX) / 3, y = all.minY + (all.maxY - all.minY) / 3;
    return {x, y, x + w, y + h};
}

void paintSheet(view::Renderer& r, QPainter& p, Grvocx& e, const ViewTransform& t)
{
    r.paintBackground(p, e, QRectF(0, 0, kScreen.width(), kScreen.height()));
    for (int l : kLayers)
        r.paintLayer(p, e, l, t, {});
}

// The window grown about its centre by the factor.
Box grown(const Box& w, double factor)
{
    const double cx = (w.minX + w.maxX) / 2, cy = (w.minY + w.maxY) / 2;
    const double hw = (w.maxX - w.minX) / 2 * factor, hh = (w.maxY - w.minY) / 2 * factor;
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}

// How a repaint finds the texts' layouts: made at this zoom by the repaint before (a repaint
// at the same zoom), or to be made (the first repaint at a zoom: every iteration is at a zoom
// a hair from the last one's, so that no layout made before serves).
enum class Zoom { Same, New };

// A repaint of the window into a screen-sized picture beside the floor; each iteration times
// both, the repaint first in one iteration and the floor first in the next (the picture's
// pages and the caches go alike to both), the benchmark's time is the repaint's. At a new zoom
// the floor shapes every text as it draws it, as the repaint lays every text out once.
void repaint(benchmark::State& state, const Box& window, Zoom zoom = Zoom::Same)
{
    Sheet& sheet = Sheet::of(state.range(0));
    const ViewTransform t = placeWindow(window, 0, 0, kScreen.width(), kScreen.height());
    int zooms = 0;
    view::Renderer renderer;
    QImage image(kScreen, QImage::Format_RGB32);
    {
        QPainter p(&image); // what the view has prepared before the user zooms or pans
        paintSheet(renderer, p, sheet.engine, t);
    }
    const bench::PainterFloor floor(
        kScreen, [&](QPainter& p) { paintSheet(renderer, p, sheet.engine, t); },
        zoom == Zoom::Same ? bench::PainterFloor::Texts::LaidOutOnce : bench::PainterFloor::Texts::Shaped);
    bench::Paired paired;
    for (auto _ : state) {
        const ViewTransform at = zoom == Zoom::Same ? t
                                                    : placeWindow(grown(window, 1 + 1e-6 * ++zooms), 0, 0,
                                                                  kScreen.width(), kScreen.height());
        paired.run(
            state,
            [&] {
                QPainter p(&image);
                paintSheet(renderer, p, sheet.engine, at);
            },
            [&] { floor.replay(image); });
    }
    paired.report(state);
    state.counters["primitives"] = static_cast<double>(floor.primitives());
    reportMemory(state);
}

void BM_RepaintFitted(benchmark::State& state)
{
    Sheet& sheet = Sheet::of(state.range(0));
    repaint(state, fitWindow(sheet.extents, kScreen.width(), kScreen.height()));
}

void BM_RepaintZoomed2Percent(benchmark::State& state)
{
    Sheet& sheet = Sheet::of(state.range(0));
    repaint(state, fitWindow(windowOf(sheet.extents, 0.02), kScreen.width(), kScreen.height()));
}

// 60 x 34 drawing units on the screen: the 0.15-unit labels are 5 pixels high and drawn as
// text, not as bars.
void BM_RepaintLegibleTexts(benchmark::State& state)
{
    Sheet& sheet = Sheet::of(state.range(0));
    const Box& all = sheet.extents;
    const double x = all.minX + (all.maxX - all.minX) / 3, y = all.minY + (all.maxY - all.minY) / 3;
    repaint(state, fitWindow({x, y, x + 60, y + 34}, kScreen.width(), kScreen.height()));
}

// The same part at a zoom new to the view, as the first repaint after the user zoomed to it.
void BM_RepaintLegibleTextsNewZoom(benchmark::State& state)
{
    Sheet& sheet = Sheet::of(state.range(0));
    const Box& all = sheet.extents;
    const double x = all.minX + (all.maxX - all.minX) / 3, y = all.minY + (all.maxY - all.minY) / 3;
    repaint(state, fitWindow({x, y, x + 60, y + 34}, kScreen.width(), kScreen.height()), Zoom::New);
}

// The sheet's engine on the layer, its pick index built as the first click builds it.
Grvocx& readyToPick(Sheet& sheet, int number)
{
    Grvocx& e = sheet.engine;
    e.SetCurrentLayer(number);
    double x = 1, y = 1;
    e.PickEntity(x, y, 0);
    return e;
}

// The boxes of what a pick chooses among on the layer, the plainest way: one per entity record
// (a polygon's records make one box), taken once.
struct PickBoxes {
    std::vector<Box> boxes;
    std::vector<std::string> ids; // the entity of each box
    // The boxes of an entity.
    std::vector<size_t> of(const std::string& id) const
    {
        std::vector<size_t> found;
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id)
                found.push_back(i);
        return found;
    }
};
PickBoxes pickBoxes(const Grvocx& e, int number)
{
    const DrawingLayer& layer = *e.layer(number);
    const auto lookup = [&](std::string_view n) { return e.findBlock(n); };
    const auto blockBox = [&](const BlockDef& b) { return e.blockBox(b); };
    PickBoxes boxes;
    std::map<std::string, size_t> polygons;
    const std::vector<Record>& records = layer.records();
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        if (r.deleted || r.section != "E" || r.is(kind::Attrib))
            continue;
        const Box box = layer.recordBox(i, lookup, blockBox);
        if (r.is(kind::Polygon)) {
            const auto [at, fresh] = polygons.try_emplace(r.id.str(), boxes.boxes.size());
            if (!fresh) {
                boxes.boxes[at->second].merge(box);
                continue;
            }
        }
        boxes.boxes.push_back(box);
        boxes.ids.push_back(r.id.str());
    }
    return boxes;
}

// The floor of a pick: every box tested in a plain loop, the nearest within the aperture kept.
std::optional<size_t> nearestBox(const std::vector<Box>& boxes, Point p, double aperture)
{
    std::optional<size_t> best;
    double bestDistance = aperture;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        const double dx = std::max({b.minX - p.x, 0.0, p.x - b.maxX});
        const double dy = std::max({b.minY - p.y, 0.0, p.y - b.maxY});
        const double d = std::hypot(dx, dy);
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// A pick at a random point of the sheet, the pick index built; beside its floor, in turns
// first (a linear loop: the ratio is what the index saves).
void BM_Pick(benchmark::State& state)
{
    Sheet& sheet = Sheet::of(state.range(0));
    const int number = static_cast<int>(state.range(1));
    Grvocx& e = readyToPick(sheet, number);
    const std::vector<Box> boxes = pickBoxes(e, number).boxes;
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> fx(sheet.extents.minX, sheet.extents.maxX),
        fy(sheet.extents.minY, sheet.extents.maxY);
    double x = 1, y = 1;
    size_t found = 0, floorFound = 0;
    bench::Paired paired;
    for (auto _ : state) {
        x = fx(rng), y = fy(rng);
        const Point at{x, y};
        paired.run(
            state,
            [&] {
                e.PickEntity(x, y, 0);
                found += e.Found() ? 1 : 0;
            },
            [&] { floorFound += nearestBox(boxes, at, e.pickAperture()) ? 1 : 0; });
    }
    paired.report(state);
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
    state.counters["floor_found"] =
        benchmark::Counter(double(floorFound), benchmark::Counter::kAvgIterations);
    reportMemory(state);
}

std::string unitId(long units, std::mt19937& rng)
{
    // Units are numbered from 1 on the blocks layer, two inserts (unit and accessory) each.
    return std::to_string(1 + static_cast<long>(rng() % static_cast<unsigned long>(units)));
}

// Where the unit stands (its insertion point).
Point unitAt(Grvocx& e, const std::string& id)
{
    e.SeekEntity("E" + id);
    Point p;
    std::istringstream in(e.GetField("VX1") + " " + e.GetField("VY1"));
    in >> p.x >> p.y;
    return p;
}

// A unit moved (sought, its insertion point set), then picked where it went: the pick index
// follows. Beside its floor, in turns first: the unit's boxes moved in the plain list of boxes,
// then the plain loop of a pick. Choosing the unit and finding where it stands are not timed.
void BM_FirstPickAfterEdit(benchmark::State& state)
{
    Sheet& sheet = Sheet::of(state.range(0));
    Grvocx& e = readyToPick(sheet, layer::Blocks);
    PickBoxes boxes = pickBoxes(e, layer::Blocks);
    double x = 1, y = 1;
    std::mt19937 rng(2);
    bool found = true, floorFound = true;
    bench::Paired paired;
    for (auto _ : state) {
        const std::string id = unitId(sheet.units(), rng);
        const Point at = unitAt(e, id);
        const std::vector<size_t> moved = boxes.of(id);
        x = at.x + 0.01, y = at.y;
        paired.run(
            state,
            [&] {
                e.SeekEntity("E" + id);
                e.SetField("VX1", formatNumber(x));
                e.PickEntity(x, y, 0);
                found = e.Found() && found;
            },
            [&] {
                for (size_t i : moved) {
                    boxes.boxes[i].minX += 0.01;
                    boxes.boxes[i].maxX += 0.01;
                }
                floorFound = nearestBox(boxes.boxes, {x, y}, e.pickAperture()).has_value() && floorFound;
            });
    }
    if (!found || !floorFound)
        state.SkipWithError("the moved unit was not found");
    paired.report(state);
    reportMemory(state);
}

// A unit deleted as the program deletes one (its records marked, the deletion committed),
// then a pick where it stood; beside its floor, in turns first: the unit's boxes emptied in the
// plain list, then the plain loop of a pick. Putting it back is not timed.
void BM_DeleteOneEntity(benchmark::State& state)
{
    Sheet& sheet = Sheet::of(state.range(0));
    Grvocx& e = readyToPick(sheet, layer::Blocks);
    PickBoxes boxes = pickBoxes(e, layer::Blocks);
    double x = 1, y = 1;
    std::mt19937 rng(3);
    size_t floorFound = 0;
    bench::Paired paired;
    for (auto _ : state) {
        const std::string id = unitId(sheet.units(), rng);
        const int handle = e.GetEntityGeometry(id, 0);
        const Point at = unitAt(e, id);
        const std::vector<size_t> deleted = boxes.of(id);
        std::vector<Box> kept;
        for (size_t i : deleted)
            kept.push_back(boxes.boxes[i]);
        x = at.x, y = at.y;
        paired.run(
            state,
            [&] {
                e.DeleteEntity("E", id);
                e.CommitDeletes();
                e.PickEntity(x, y, 0);
            },
            [&] {
                for (size_t i : deleted)
                    boxes.boxes[i] = Box{};
                floorFound += nearestBox(boxes.boxes, {x, y}, e.pickAperture()) ? 1 : 0;
            });
        e.PutEntityGeometry(id, handle, 0);
        e.FreeGeometry(handle);
        for (size_t k = 0; k < deleted.size(); ++k)
            boxes.boxes[deleted[k]] = kept[k];
    }
    paired.report(state);
    reportMemory(state);
}

// The area of a ring, by the shoelace formula.
double ringArea(const std::vector<Point>& ring)
{
    double twice = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point& p = ring[i];
        const Point& q = ring[(i + 1) % ring.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::abs(twice) / 2;
}

// A room the plainest way: its corners kept, its area measured, its box added to the boxes.
double addRoom(std::vector<std::vector<Point>>& rooms, std::vector<Box>& boxes, std::vector<Point> corners)
{
    Box box;
    for (const Point& p : corners)
        box.add(p);
    boxes.push_back(box);
    rooms.push_back(std::move(corners));
    return ringArea(rooms.back());
}

// A room drawn as the user draws one: four lines, closed into a polygon, its area measured,
// then picked inside; beside its floor, in turns first: the room's corners kept, its area
// measured, its box added to the plain list, then the plain loop of a pick. Removing it again
// is not timed.
void BM_CloseOneRoom(benchmark::State& state)
{
    Sheet& sheet = Sheet::of(state.range(0));
    Grvocx& e = readyToPick(sheet, layer::Rooms);
    std::vector<Box> boxes = pickBoxes(e, layer::Rooms).boxes;
    std::vector<std::vector<Point>> rooms;
    double x = 1, y = 1;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> fx(sheet.extents.minX, sheet.extents.maxX),
        fy(sheet.extents.minY, sheet.extents.maxY);
    bool found = true, floorFound = true;
    bench::Paired paired;
    for (auto _ : state) {
        const double x0 = fx(rng), y0 = fy(rng);
        const double c[][2] = {{x0, y0}, {x0 + 1, y0}, {x0 + 1, y0 + 1}, {x0, y0 + 1}};
        std::string id = "NEWROOM";
        x = x0 + 0.5, y = y0 + 0.5;
        paired.run(
            state,
            [&] {
                for (int k = 0; k < 4; ++k)
                    e.AddLine(id, c[k][0], c[k][1], c[(k + 1) % 4][0], c[(k + 1) % 4][1]);
                e.ClosePolygon(id);
                e.AddPolygonVertex(id, 2, 0, 0);
                e.PickEntity(x, y, 0);
                found = e.Found() && found;
            },
            [&] {
                std::vector<Point> corners;
                for (const auto& corner : c)
                    corners.push_back({corner[0], corner[1]});
                benchmark::DoNotOptimize(addRoom(rooms, boxes, std::move(corners)));
                floorFound = nearestBox(boxes, {x, y}, e.pickAperture()).has_value() && floorFound;
            });
        e.DeleteEntity("E", id);
        e.CommitDeletes();
        boxes.pop_back();
        rooms.pop_back();
    }
    if (!found || !floorFound)
        state.SkipWithError("the new room was not picked");
    paired.report(state);
    reportMemory(state);
}

// A layer of rooms drawn one after the other (lines, closed, measured): n/10 rooms, on a layer
// already open (opening it, and writing the file, are other benchmarks' business). Beside its
// floor, in turns first: each room's corners kept, its area measured and its box kept.
void BM_DrawRoomsLayer(benchmark::State& state)
{
    const long rooms = state.range(0) / 10;
    const fs::path dir =
        fs::temp_directory_path() / ("grvview-rooms-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const long columns = std::max(1L, static_cast<long>(std::sqrt(rooms)));
    const auto corners = [&](long i) {
        const double x = static_cast<double>(i % columns) * 5, y = static_cast<double>(i / columns) * 5;
        return std::vector<Point>{{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}};
    };
    bench::Paired paired;
    for (auto _ : state) {
        Grvocx e;
        e.SetCurrentLayer(layer::Rooms);
        e.CreateLayerFile((dir / "rooms").string(), 50);
        std::vector<std::vector<Point>> kept;
        std::vector<Box> boxes;
        paired.run(
            state,
            [&] {
                for (long i = 0; i < rooms; ++i) {
                    const std::vector<Point> c = corners(i);
                    std::string id;
                    for (int k = 0; k < 4; ++k) {
                        e.AddLine(id, c[k].x, c[k].y, c[(k + 1) % 4].x, c[(k + 1) % 4].y);
                        id = e.GetEntityId();
                    }
                    e.ClosePolygon(id);
                    e.AddPolygonVertex(id, 2, 0, 0);
                }
            },
            [&] {
                for (long i = 0; i < rooms; ++i)
                    benchmark::DoNotOptimize(addRoom(kept, boxes, corners(i)));
            });
        e.NewDrawing();
    }
    paired.report(state);
    state.counters["us_per_room"] = state.counters["median_ms"] * 1e3 / static_cast<double>(rooms);
    std::error_code ec;
    fs::remove_all(dir, ec);
    reportMemory(state);
}

// A landscape PDF page at the printer's high resolution, written to file.
std::unique_ptr<QPrinter> pdfPage(const std::string& file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file));
    printer->setPageOrientation(QPageLayout::Landscape);
    return printer;
}

// The sheet plotted on the device, lines through the clipped device primitives; false when
// the document could not be finished.
bool plotSheet(Grvocx& e, QPaintDevice& device)
{
    view::PaperOutput out(device, view::DeviceUnits::Millimetres);
    e.SetOutputDC(out.handle());
    e.UsePenWidths(1);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    e.PlotWindow(0, 0, e.GetDeviceSize(4, 4), e.GetDeviceSize(4, 3), x1, y1, x2, y2, 1);
    const bool written = out.end();
    e.SetOutputDC(0);
    e.UsePenWidths(0);
    return written;
}

// The sheet plotted on a PDF page beside the floor: the same primitives drawn by a plain
// QPainter on the same kind of page, texts shaped as they are drawn (a plot draws each text
// once). Each iteration times both, in turns first; the benchmark's time is the plot's.
void BM_PlotSheetToPdfPage(benchmark::State& state)
{
    Grvocx& e = Sheet::of(state.range(0)).engine;
    const std::string file = (fs::temp_directory_path() / "grvview-bench.pdf").string();
    const bench::PainterFloor floor(*pdfPage(file), [&](QPaintDevice& device) { plotSheet(e, device); });
    bench::Paired paired;
    bool written = true;
    for (auto _ : state)
        paired.run(
            state, [&] { written = plotSheet(e, *pdfPage(file)) && written; },
            [&] { floor.replay(*pdfPage(file)); });
    if (!written)
        state.SkipWithError("the PDF was not written");
    state.counters["target_ms"] = 500;
    paired.report(state);
    state.counters["primitives"] = static_cast<double>(floor.primitives());
    std::error_code ec;
    fs::remove(file, ec);
    reportMemory(state);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt<QGuiApplication>(argc, argv, [] {
        for (long n : bench::sizesFrom("GRVVIEW_SIZES", "10000,100000,1000000", 1000)) {
            benchmark::RegisterBenchmark("BM_Pick/blocks", BM_Pick)
                ->Args({n, layer::Blocks})
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_Pick/rooms", BM_Pick)
                ->Args({n, layer::Rooms})
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_FirstPickAfterEdit", BM_FirstPickAfterEdit)
                ->Arg(n)
                ->Iterations(2000)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_DeleteOneEntity", BM_DeleteOneEntity)
                ->Arg(n)
                ->Iterations(2000)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_CloseOneRoom", BM_CloseOneRoom)
                ->Arg(n)
                ->Iterations(2000)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
            using Bench = void (*)(benchmark::State&);
            const std::pair<std::string, Bench> repaints[] = {
                {"BM_RepaintFitted", BM_RepaintFitted},
                {"BM_RepaintZoomed2Percent", BM_RepaintZoomed2Percent},
                {"BM_RepaintLegibleTexts", BM_RepaintLegibleTexts},
                {"BM_RepaintLegibleTextsNewZoom", BM_RepaintLegibleTextsNewZoom}};
            for (const auto& [name, fn] : repaints)
                benchmark::RegisterBenchmark(name.c_str(), fn)
                    ->Arg(n)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            if (n <= 100000) // a PDF of a million entities says nothing more
                benchmark::RegisterBenchmark("BM_PlotSheetToPdfPage", BM_PlotSheetToPdfPage)
                    ->Arg(n)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_DrawRoomsLayer", BM_DrawRoomsLayer)
                ->Arg(n)
                ->Iterations(3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    });
}
