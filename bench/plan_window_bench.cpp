// The plan window on a layer of 2,000 indoor units, 300 networks and 500 rooms (the fixture of
// layer_bench_fixture.h): opening the layer up to the window's first paint (in the window that
// showed it before, and in the session's first plan window), and one click in an insert mode
// and in a pick mode, each with the redraw it causes; and opening layers of 1,000 to 100,000
// drawn rooms to the first paint. Each runs beside a floor in the same iterations, in turns
// first, and prints median_ms, floor_ms and ratio.
#include "drawn_rooms_floor.h"
#include "layer_bench_fixture.h"
#include "layer_rows_floor.h"
#include "painter_floor.h"
#include "paired_timing.h"
#include "room_clicks_floor.h"

#include "core/Windows.h"
#include "drawing/layer/LayerColumns.h"
#include "forms/testing.h"
#include "grvocx/point_input.h"
#include "grvocx/view/grvocx_view.h"
#include "grvocx/view/renderer.h"
#include "plan/clsLocale.h"
#include "plan/window/frmPianta.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{

using bench::BenchFolder;
using bench::folder;

// The layer of the fixture, in metres, current.
clsLayer& benchLayer()
{
    folder();
    edificio->setLayerIdx(1);
    edificio->setUMSelectedLayer(2);
    return *edificio->curLayer;
}

// Opens the layer in the plan window as the browser does and paints the window once.
void openAndPaint(frmPianta& plan, clsLayer& layer, const QString& base)
{
    plan.Load();
    plan.ApriLayer(*edificio->CAD, layer, base);
    plan.show();
    plan.Activate();
    plan.ViewChanged();
    plan.vistaGrafica().repaint();
    // Painted whether or not the window was exposed yet, as the expose would paint it.
    plan.vistaGrafica().paintPending();
}

void closeWithoutSaving(frmPianta& plan, BenchFolder& f)
{
    plan.ScaricaSenzaSalvare();
    plan.RilasciaAdattatore(*edificio->CAD);
    edificio->CAD->schema = &f.engine;
}

// A plain widget showing a picture, as the view shows the picture it painted.
class PlainView : public QWidget
{
  public:
    using QWidget::QWidget;
    const QImage* picture = nullptr;
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).drawImage(0, 0, *picture);
    }
};

// What the view of the open plan drew, recorded as primitives: the background, the reference
// drawings and every layer shown; its texts drawn from layouts made when recorded (as a view
// that drew at this zoom before), or shaped as they are drawn (as a view drawing it first).
std::unique_ptr<bench::PainterFloor>
recordView(grvocx::view::GrvocxView& view,
           bench::PainterFloor::Texts texts = bench::PainterFloor::Texts::LaidOutOnce)
{
    grvocx::Grvocx& engine = view.engine();
    grvocx::view::Renderer renderer;
    const std::vector<int> layers = view.shownLayers();
    const QSize size = view.size();
    return std::make_unique<bench::PainterFloor>(
        size,
        [&](QPainter& p) {
            renderer.paintBackground(p, engine, QRectF(QPointF(0, 0), size));
            renderer.paintReferences(p, engine, engine.viewTransform(), {});
            for (int layer : layers)
                renderer.paintLayer(p, engine, layer, engine.viewTransform(), {});
        },
        texts);
}

// Every byte of the files, read with the C library.
size_t readFiles(const QStringList& paths)
{
    static char buffer[1 << 16];
    size_t total = 0;
    for (const QString& path : paths) {
        FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!file)
            continue;
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            total += n;
        std::fclose(file);
    }
    return total;
}

// The drawing files of the layer whose file names begin with base.
QStringList drawingFilesOf(const QString& base)
{
    const QFileInfo baseInfo(base);
    QStringList files;
    for (const QFileInfo& file :
         QDir(baseInfo.path()).entryInfoList({baseInfo.fileName() + QLatin1Char('*')}, QDir::Files))
        files << file.filePath();
    return files;
}

// The floor of the opening: the layer's rows read through the SQLite C API with prepared
// statements, the bytes of its drawing files read, and a plain widget of the plan window's size
// shown, the picture of its view's size painted with the same primitives by a plain QPainter
// loop and shown in its place.
void OpenLayerToFirstPaint(benchmark::State& state)
{
    BenchFolder& f = folder();
    clsLayer& layer = benchLayer();
    frmPianta& plan = Windows::Get<frmPianta>();
    const QString base = f.base(layer);
    openAndPaint(plan, layer, base);
    const auto primitives = recordView(plan.vistaGrafica());
    QWidget window;
    window.resize(plan.size());
    PlainView view(&window);
    view.setGeometry(plan.vistaGrafica().geometry());
    QImage picture(view.size(), QImage::Format_RGB32);
    view.picture = &picture;
    closeWithoutSaving(plan, f);

    const QStringList drawingFiles = drawingFilesOf(base);
    bench::RawRows raw(f.dir.path() + QStringLiteral("/Progetti/Progetti.mdb"));
    size_t rows = 0, bytes = 0;
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state, [&] { openAndPaint(plan, layer, base); },
            [&] {
                rows = bench::readLayerRows(raw, layer);
                bytes = readFiles(drawingFiles);
                primitives->replay(picture);
                window.show();
                view.repaint();
            });
        closeWithoutSaving(plan, f);
        window.hide();
    }
    paired.report(state);
    state.counters["units"] = layer.nUI();
    state.counters["floor_rows"] = double(rows);
    state.counters["floor_file_bytes"] = double(bytes);
    state.counters["floor_primitives"] = double(primitives->primitives());
}
BENCHMARK(OpenLayerToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The layer opened in the session's first plan window: the window made, its view with nothing
// kept from a drawing before (no text laid out, no picture). Floor: as above, the plain window
// made too, its texts shaped as they are drawn.
void OpenLayerFirstTimeToFirstPaint(benchmark::State& state)
{
    BenchFolder& f = folder();
    clsLayer& layer = benchLayer();
    const QString base = f.base(layer);
    std::unique_ptr<bench::PainterFloor> primitives;
    QSize windowSize;
    QRect viewGeometry;
    {
        frmPianta& plan = Windows::Get<frmPianta>();
        openAndPaint(plan, layer, base);
        primitives = recordView(plan.vistaGrafica(), bench::PainterFloor::Texts::Shaped);
        windowSize = plan.size();
        viewGeometry = plan.vistaGrafica().geometry();
        closeWithoutSaving(plan, f);
        Windows::ReleaseAll();
    }
    const QStringList drawingFiles = drawingFilesOf(base);
    bench::RawRows raw(f.dir.path() + QStringLiteral("/Progetti/Progetti.mdb"));
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state, [&] { openAndPaint(Windows::Get<frmPianta>(), layer, base); },
            [&] {
                benchmark::DoNotOptimize(bench::readLayerRows(raw, layer));
                benchmark::DoNotOptimize(readFiles(drawingFiles));
                QWidget window;
                window.resize(windowSize);
                PlainView view(&window);
                view.setGeometry(viewGeometry);
                QImage picture(view.size(), QImage::Format_RGB32);
                view.picture = &picture;
                primitives->replay(picture);
                window.show();
                view.repaint();
            });
        closeWithoutSaving(Windows::Get<frmPianta>(), f);
        Windows::ReleaseAll();
    }
    paired.report(state);
}
BENCHMARK(OpenLayerFirstTimeToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The layer made current, in metres, as the browser makes the layer it opens.
clsLayer& makeCurrent(clsLayer& layer)
{
    for (int16_t i = 1; i <= edificio->nLayer; ++i)
        if (edificio->layer(i) == &layer)
            edificio->setLayerIdx(i);
    edificio->setUMSelectedLayer(2);
    return *edificio->curLayer;
}

// A layer of drawn rooms (state.range(0) of them, made once, before the timing) opened in the
// plan window that showed it before, up to the window's first paint. Floor: the layer's rows
// read through the SQLite C API with prepared statements, its drawing files read through one
// buffer (the outlines of the rooms taken from the tables' records as they come) and the
// outlines painted by one QPainter on a picture of the view's size (its background, in the view's transform and the rooms' colour), shown in a
// plain window of the plan window's size. The ratio is the median of the pairs' own ratios,
// with ratio_q1 and ratio_q3.
void OpenDrawnRoomsLayerToFirstPaint(benchmark::State& state)
{
    BenchFolder& f = folder();
    clsLayer& layer = makeCurrent(f.drawnRoomsLayer(int(state.range(0))));
    frmPianta& plan = Windows::Get<frmPianta>();
    const QString base = f.base(layer);
    // How often the view paints its picture, whole or a layer, before the first paint shows it.
    int redraws = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&plan.vistaGrafica(), &grvocx::view::GrvocxView::AfterRedraw, [&] { ++redraws; });
    openAndPaint(plan, layer, base);
    QObject::disconnect(counting);
    grvocx::view::GrvocxView& shown = plan.vistaGrafica();
    const auto primitives = recordView(shown);
    const grvocx::ViewTransform t = shown.engine().viewTransform();
    const QTransform toPicture(t.scale, 0, 0, -t.scale, t.left - t.window.minX * t.scale,
                               t.top + t.window.maxY * t.scale);
    const grvocx::Rgb rgb = shown.engine().backgroundColor();
    const QColor background(rgb.r, rgb.g, rgb.b);
    const QColor outline = grvocx::view::paintColor(shown.engine(), clsGRAVIK::oColLoc, false);
    const int roomsOpened = layer.nLocali();
    QWidget window;
    window.resize(plan.size());
    PlainView view(&window);
    view.setGeometry(shown.geometry());
    closeWithoutSaving(plan, f);

    // The layer's own files: another layer's code may begin with this one's.
    QStringList tableFiles, indexFiles;
    for (const char* suffix : clsGRAVIK::fileSuffixes()) {
        if (QFileInfo::exists(base + suffix + ".dbf"))
            tableFiles << base + suffix + ".dbf";
        if (QFileInfo::exists(base + suffix + ".ndx"))
            indexFiles << base + suffix + ".ndx";
    }
    bench::RawRows raw(f.dir.path() + QStringLiteral("/Progetti/Progetti.mdb"));
    QImage picture(view.size(), QImage::Format_RGB32);
    view.picture = &picture;
    size_t rows = 0, outlines = 0, bytes = 0;
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state, [&] { openAndPaint(plan, layer, base); },
            [&] {
                rows = bench::readLayerRows(raw, layer);
                std::vector<QPolygonF> found;
                bytes = readFiles(indexFiles);
                for (const QString& table : tableFiles) {
                    bench::Outlines more = bench::polygonOutlines(table);
                    bytes += more.bytes;
                    found.insert(found.end(), std::make_move_iterator(more.rings.begin()),
                                 std::make_move_iterator(more.rings.end()));
                }
                outlines = found.size();
                bench::paintOutlines(picture, found, background, outline, toPicture);
                window.show();
                view.repaint();
            });
        closeWithoutSaving(plan, f);
        window.hide();
    }
    paired.reportPairRatios(state);
    state.counters["rooms"] = roomsOpened;
    state.counters["view_redraws"] = redraws;
    state.counters["floor_rows"] = double(rows);
    state.counters["floor_outlines"] = double(outlines);
    state.counters["floor_file_bytes"] = double(bytes);
    state.counters["view_primitives"] = double(primitives->primitives());
}

// Clicks with the layer open: the user is scripted (the unit dialog confirms, questions are
// answered No), each click is followed by the window's repaint.
class OpenPlan
{
  public:
    OpenPlan() : f_(folder()), layer_(benchLayer()), plan_(Windows::Get<frmPianta>())
    {
        modals_.On(QStringLiteral("frmUI"), [](forms::Form&) {
            buffer->TipoTerminale = 1;
            esitoDialogo = QStringLiteral("Conferma");
        });
        openAndPaint(plan_, layer_, f_.base(layer_));
    }
    ~OpenPlan() { closeWithoutSaving(plan_, f_); }
    void click(double x, double y)
    {
        plan_.MouseClick(1, x, y);
        plan_.vistaGrafica().repaint();
        plan_.vistaGrafica().paintPending();
    }
    frmPianta& plan() { return plan_; }
    clsLayer& layer() { return layer_; }
    forms::testing::ScriptedMessageBoxes& messages() { return messages_; }

  private:
    forms::testing::ScriptedMessageBoxes messages_;
    forms::testing::ScriptedModalRunner modals_;
    BenchFolder& f_;
    clsLayer& layer_;
    frmPianta& plan_;
};

// Removes the unit just placed, so that every click places one on a free spot.
void removeCurrentUnit(clsLayer& layer)
{
    if (!layer.curui)
        return;
    layer.CAD->IDSelected = layer.curui->IDGrafico;
    layer.CAD->layerSelected = clsGRAVIK::oLayerBlocchi;
    layer.eliminaEntity();
}

// The floor does the part of the click a plain program would do: the unit kept in a plain list,
// its drawing (its block and its label, recorded once from the view's renderer) painted on a
// picture of the view's, and a plain widget of the view's size repainted. The unit dialog and
// the placing rules have no plain counterpart: the floor leaves them out, so the ratio shows
// what they and the engine add.
void ClickInsertUnit(benchmark::State& state)
{
    OpenPlan open;
    // One slot is freed: the layer's 2,000 slots are full.
    open.layer().curui = &open.layer().ui(open.layer().nUI());
    removeCurrentUnit(open.layer());
    open.plan().cmdIcon_Click(2); // insertUI
    // One unit placed, untimed: what its drawing is, for the floor.
    open.click(5, 5);
    grvocx::view::GrvocxView& shown = open.plan().vistaGrafica();
    const std::string id = open.layer().curui ? open.layer().curui->IDGrafico.toStdString() : std::string();
    const bench::PainterFloor unitDrawing(shown.size(), [&](QPainter& p) {
        grvocx::view::Renderer renderer;
        for (int layer : {clsGRAVIK::oLayerBlocchi, clsGRAVIK::oLayerEtichette})
            renderer.paintEntity(p, shown.engine(), layer, id, std::nullopt, shown.engine().viewTransform(),
                                 {});
    });
    removeCurrentUnit(open.layer());
    open.messages().Clear();
    QImage picture = shown.picture().copy();
    PlainView view;
    view.resize(shown.size());
    view.picture = &picture;
    view.show();
    QApplication::processEvents(); // shown on screen, as the plan is
    struct PlainUnit {
        QPointF at;
        QString code;
    };
    std::vector<PlainUnit> units;
    int64_t placed = 0;
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state, [&] { open.click(5, 5); },
            [&] {
                units.push_back({QPointF(5, 5), QStringLiteral("FC-200")});
                unitDrawing.replay(picture);
                view.repaint();
            });
        placed += open.layer().curui ? 1 : 0;
        removeCurrentUnit(open.layer());
        open.messages().Clear();
        units.pop_back();
    }
    paired.report(state);
    // Every click placed its unit.
    state.counters["placed"] = benchmark::Counter(static_cast<double>(placed) / state.iterations());
    state.counters["floor_primitives"] = double(unitDrawing.primitives());
}
BENCHMARK(ClickInsertUnit)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The index of the point nearest to (x, y), by a plain loop over all; -1 when there are none.
int nearest(const std::vector<QPointF>& points, double x, double y)
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < points.size(); ++i) {
        const double dx = points[i].x() - x, dy = points[i].y() - y, d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

// The floor of the pick: every unit's place tested in a plain loop for the nearest, and a plain
// widget of the view's size repainted with the view's picture.
void ClickPickToDelete(benchmark::State& state)
{
    OpenPlan open;
    open.plan().cmdIcon_Click(1); // Delete: pick with highlight, then the question
    std::vector<QPointF> units;
    for (int u = 1; u <= open.layer().nUI(); ++u)
        units.emplace_back(open.layer().ui(u).X, open.layer().ui(u).Y);
    const QImage& picture = open.plan().vistaGrafica().picture();
    PlainView view;
    view.resize(open.plan().vistaGrafica().size());
    view.picture = &picture;
    view.show();
    QApplication::processEvents(); // shown on screen, as the plan is
    int k = 0, picked = 0;
    bench::Paired paired;
    for (auto _ : state) {
        open.messages().Answer(forms::msg::No);
        const int unit = k++ % 2000;
        const double x = (unit % 50) * 10.0, y = (unit / 50) * 10.0;
        paired.run(
            state, [&] { open.click(x, y); },
            [&] {
                picked = nearest(units, x, y);
                view.repaint();
            });
        open.messages().Clear();
    }
    paired.report(state);
    benchmark::DoNotOptimize(picked);
    state.counters["floor_paints"] = double(view.paints);
}
BENCHMARK(ClickPickToDelete)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A left click on a widget at a pixel, as the user's hand gives it.
void clickAt(QWidget& widget, QPointF pixel)
{
    QMouseEvent press(QEvent::MouseButtonPress, pixel, widget.mapToGlobal(pixel), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pixel, widget.mapToGlobal(pixel), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// A room drawn and deleted in the plan window on a layer of state.range(0) drawn rooms, as the
// user does it: Rooms > Draw, a click on the view for the first corner and the other three given
// as points (the corners the user clicks), the room closed, measured and saved with its row;
// then Delete, a click on the room (the pick, highlighted), Yes to the question, the room's row
// and outline removed together; each ending with the view's repaint. The room lies in the
// border left of the rooms, as large on screen at every layer size. Floor: the same clicks on a
// plain window (room_clicks_floor.h). Prints the CPU time of each (draw_cpu_ms, delete_cpu_ms
// and the floor's, floor_draw_cpu_ms, floor_delete_cpu_ms), median_ms and floor_ms (wall time
// of the two, CPU time being what the user's machine spends), ratio (of the CPU medians).
void RoomDrawnAndDeletedByClicks(benchmark::State& state)
{
    BenchFolder& f = folder();
    clsLayer& layer = makeCurrent(f.drawnRoomsLayer(int(state.range(0))));
    frmPianta& plan = Windows::Get<frmPianta>();
    const QString base = f.base(layer);
    forms::testing::ScriptedMessageBoxes messages;
    openAndPaint(plan, layer, base);
    grvocx::view::GrvocxView& view = plan.vistaGrafica();
    grvocx::Grvocx& engine = view.engine();
    grvocx::ScriptedPointInput corners;
    engine.setPointInput(&corners);

    // The room: a square in the border left of the rooms, its side a third of the border.
    const grvocx::Box window = engine.viewWindow(), drawn = engine.DrawingExtents();
    const double border = drawn.minX - window.minX;
    const double side = std::floor(border / 3 * 2) / 2; // on the snap
    const double x = std::floor((window.minX + border / 3) * 2) / 2, y = std::floor(drawn.minY * 2) / 2;
    const int roomsBefore = layer.nLocali();

    // The floor's rooms, table and picture, as the plan's.
    const grvocx::ViewTransform t = engine.viewTransform();
    const QTransform toPicture(t.scale, 0, 0, -t.scale, t.left - t.window.minX * t.scale,
                               t.top + t.window.maxY * t.scale);
    const grvocx::Rgb rgb = engine.backgroundColor();
    const QString tableCopy = f.dir.path() + QStringLiteral("/Progetti/floor_rooms.dbf");
    QFile::remove(tableCopy);
    QFile::copy(base + clsGRAVIK::kSuffixLoc + QStringLiteral(".dbf"), tableCopy);
    bench::RoomsTable table(tableCopy);
    const uint32_t perRoom = table.records / uint32_t(std::max(roomsBefore, 1));
    std::vector<char> roomRecords(size_t(perRoom) * table.recordLength);
    if (perRoom == 0 || ::pread(table.fd, roomRecords.data(), roomRecords.size(), table.at(0)) !=
                            ssize_t(roomRecords.size())) {
        state.SkipWithError("the rooms table holds no room");
        return;
    }
    bench::RawRows raw(f.dir.path() + QStringLiteral("/Progetti/Progetti.mdb"));
    bench::PlainRoomsWindow floor(
        bench::polygonOutlines(base + clsGRAVIK::kSuffixLoc + QStringLiteral(".dbf")).rings, toPicture,
        QColor(rgb.r, rgb.g, rgb.b), grvocx::view::paintColor(engine, clsGRAVIK::oColLoc, false), raw,
        layer.codProgetto.toUtf8(), layer.NomeLayer.toUtf8(), table, std::move(roomRecords));
    floor.resize(view.size());
    floor.paintAll();
    floor.show();
    QApplication::processEvents(); // shown on screen, as the plan is

    const QPointF corner = view.toDevice({x, y}), centre = view.toDevice({x + side / 2, y + side / 2});
    const QPointF floorCorner = toPicture.map(QPointF(x, y)),
                  floorCentre = toPicture.map(QPointF(x + side / 2, y + side / 2));
    std::vector<double> draws, deletes, floorDraws, floorDeletes;
    bool done = true;
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state,
            [&] {
                draws.push_back(bench::cpuSeconds([&] {
                    plan.mnLocali_Click(1); // Rooms > Draw
                    corners.point(x + side, y);
                    corners.point(x + side, y + side);
                    corners.point(x, y + side);
                    clickAt(view, corner);
                    view.repaint();
                    view.paintPending();
                }));
                done = done && layer.nLocali() == roomsBefore + 1;
                messages.Answer(forms::msg::Yes);
                deletes.push_back(bench::cpuSeconds([&] {
                    plan.cmdIcon_Click(1); // Delete
                    clickAt(view, centre);
                    view.repaint();
                    view.paintPending();
                }));
                done = done && layer.nLocali() == roomsBefore;
            },
            [&] {
                floorDraws.push_back(bench::cpuSeconds([&] {
                    floor.drawNext(side);
                    clickAt(floor, floorCorner);
                }));
                floorDeletes.push_back(bench::cpuSeconds([&] {
                    floor.deleteNext();
                    clickAt(floor, floorCentre);
                }));
            });
        messages.Clear();
    }
    engine.setPointInput(nullptr);
    closeWithoutSaving(plan, f);
    if (!done || floor.rooms() != size_t(roomsBefore))
        state.SkipWithError("a room was not drawn and deleted");
    paired.report(state);
    const double cpu = bench::median(draws) + bench::median(deletes);
    const double floorCpu = bench::median(floorDraws) + bench::median(floorDeletes);
    state.counters["draw_cpu_ms"] = bench::median(draws) * 1e3;
    state.counters["delete_cpu_ms"] = bench::median(deletes) * 1e3;
    state.counters["floor_draw_cpu_ms"] = bench::median(floorDraws) * 1e3;
    state.counters["floor_delete_cpu_ms"] = bench::median(floorDeletes) * 1e3;
    state.counters["ratio"] = floorCpu > 0 ? cpu / floorCpu : 0;
    state.counters["rooms"] = roomsBefore;
}
BENCHMARK(RoomDrawnAndDeletedByClicks)
    ->ArgName("rooms")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Pairs enough at each size for the quartiles of their ratios.
    for (const auto& [rooms, pairs] : {std::pair{1000, 20}, {10000, 12}, {100000, 6}})
        benchmark::RegisterBenchmark("OpenDrawnRoomsLayerToFirstPaint", OpenDrawnRoomsLayerToFirstPaint)
            ->Arg(rooms)
            ->Iterations(pairs)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    // The windows and the services go while the application object still exists.
    Windows::ReleaseAll();
    bench::benchFolder.reset();
    benchmark::Shutdown();
    return 0;
}
