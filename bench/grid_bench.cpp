// Grid engine timings. Repaints of a full-HD view run beside the floor (the same QPainter
// calls replayed with nothing in front of them, painter_floor.h) and beside a QTableView
// painting the same cells; the other figures are the engine's own operations at the sizes
// a value grid meets: 100,000 and 1,000,000 rows of 20 columns.
#include "mergable_grid_manager.h"
#include "paired_timing.h"
#include "painter_floor.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

using namespace gridengine;

namespace {

const QSize kScreen(1920, 1080);
constexpr int kColumns = 20;

void reportMemory(benchmark::State& state)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024;
}

// Column c of row r: numbers, texts and dates in turn.
void FillRow(CGridManager& grid, int r)
{
    for (int c = 1; c < kColumns; ++c) {
        CCellData* cell = grid.GetCellForWrite(r, c, false);
        switch (c % 3) {
        case 0: cell->SetDouble(r * 1.25 + c); break;
        case 1: cell->SetString(u"Fan coil unit"); break;
        default: cell->SetDate(kCellDate, 45000.0 + r % 365); break;
        }
    }
    grid.GetCellForWrite(r, 0, false)->SetInt(r);
}

std::unique_ptr<CMergableGridManager> MakeGrid(int rows, bool filled)
{
    auto grid = std::make_unique<CMergableGridManager>();
    grid->SetGridSize(rows, kColumns, 1, 1, true);
    for (int c = 0; c < kColumns; ++c)
        grid->SetColWidthPixels(c, 100, true);
    if (filled)
        for (int r = 1; r < rows; ++r)
            FillRow(*grid, r);
    grid->UpdateLayout(false, kScreen.width(), kScreen.height(), true);
    return grid;
}

CMergableGridManager& Grid100k()
{
    static auto grid = MakeGrid(100000, true);
    return *grid;
}

void PaintInto(CMergableGridManager& grid, QPainter& painter)
{
    const HDC dc = uilib::CreatePainterDC(painter);
    grid.PaintGrid(dc, RECT{0, 0, kScreen.width(), kScreen.height()}, nullptr);
    uilib::DeleteDC(dc);
}

void BM_Repaint(benchmark::State& state)
{
    CMergableGridManager& grid = Grid100k();
    grid.SetRowScrollPos(int(state.range(0)), 0);
    QImage image(kScreen, QImage::Format_RGB32);
    const bench::PainterFloor floor(kScreen, [&](QPainter& p) { PaintInto(grid, p); });
    bench::Paired timing;
    for (auto _ : state)
        timing.run(
            state,
            [&] {
                QPainter p(&image);
                PaintInto(grid, p);
            },
            [&] { floor.replay(image); });
    timing.report(state);
    state.counters["primitives"] = double(floor.primitives());
}

// The same cells in a QTableView, painted into the same picture.
class Cells : public QAbstractTableModel
{
  public:
    int rowCount(const QModelIndex&) const override { return 100000; }
    int columnCount(const QModelIndex&) const override { return kColumns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return index.column() % 3 == 0 ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const int r = index.row(), c = index.column();
        if (c == 0)
            return r;
        if (c % 3 == 0)
            return QLocale().toString(r * 1.25 + c, 'f', 2);
        if (c % 3 == 1)
            return QStringLiteral("Fan coil unit");
        return QLocale().toString(QDate(1899, 12, 30).addDays(45000 + r % 365), QLocale::ShortFormat);
    }
};

void BM_RepaintPeerQTableView(benchmark::State& state)
{
    Cells model;
    QTableView view;
    view.setModel(&model);
    view.resize(kScreen);
    view.verticalHeader()->setDefaultSectionSize(18);
    view.horizontalHeader()->setDefaultSectionSize(100);
    QImage image(kScreen, QImage::Format_RGB32);
    view.render(&image);
    for (auto _ : state)
        view.render(&image);
}

void BM_Layout100k(benchmark::State& state)
{
    for (auto _ : state) {
        CMergableGridManager grid;
        grid.SetGridSize(100000, kColumns, 1, 1, false);
        grid.UpdateLayout(false, kScreen.width(), kScreen.height(), true);
        benchmark::DoNotOptimize(grid.VisibleRowsFrom(0));
        benchmark::DoNotOptimize(grid.RowsHeight(0, grid.RowCount()));
    }
}

void BM_SetGridSize1MDeferred(benchmark::State& state)
{
    for (auto _ : state) {
        CMergableGridManager grid;
        grid.DefaultCell().SetDeferred();
        grid.SetGridSize(1000000, kColumns, 1, 1, false);
        benchmark::DoNotOptimize(grid.RowCount());
        state.PauseTiming();
        reportMemory(state);
        grid.SetGridSize(0, 0, 0, 0, false);
        state.ResumeTiming();
    }
}

CMergableGridManager& Grid1M()
{
    static auto grid = [] {
        auto g = MakeGrid(1000000, false);
        g->DefaultCell().SetInt(7);
        return g;
    }();
    return *grid;
}

// One row, or one page of rows, down and the view painted again.
void BM_Scroll1M(benchmark::State& state)
{
    CMergableGridManager& grid = Grid1M();
    const int step = state.range(0) ? grid.RowsPerHeight(kScreen.height()) - 2 : 1;
    QImage image(kScreen, QImage::Format_RGB32);
    int position = 500000;
    for (auto _ : state) {
        position = grid.ScrollRowsBy(position, step);
        if (position > 990000)
            position = 500000;
        grid.SetRowScrollPos(position, 0);
        benchmark::DoNotOptimize(grid.VisibleRowsFrom(position));
        QPainter p(&image);
        PaintInto(grid, p);
    }
}

void BM_HitTest(benchmark::State& state)
{
    CMergableGridManager& grid = Grid1M();
    grid.SetRowScrollPos(500000, 0);
    int i = 0;
    for (auto _ : state) {
        const int x = 50 + (i * 97) % 1800, y = 30 + (i * 53) % 1000;
        ++i;
        int pane, row, column;
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(grid.HitTestRow(y, 0, &pane)); break;
        case 1: benchmark::DoNotOptimize(grid.HitTestCol(x, 0, &pane)); break;
        default: benchmark::DoNotOptimize(grid.CellFromPoint(POINT{x, y}, row, column, 0, 0, nullptr, nullptr, nullptr, nullptr));
        }
    }
}

void BM_DeleteRows50kOf100k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = MakeGrid(100000, false);
        state.ResumeTiming();
        grid->DeleteRows(25000, 50000);
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}

void BM_InsertRows1kAtTopOf1M(benchmark::State& state)
{
    CMergableGridManager& grid = Grid1M();
    for (auto _ : state) {
        grid.InsertRows(1, 1000);
        state.PauseTiming();
        grid.DeleteRows(1, 1000);
        state.ResumeTiming();
    }
}

void BM_SetBlockFormat100k(benchmark::State& state)
{
    CMergableGridManager& grid = Grid100k();
    const size_t before = FormatPool().Count();
    int n = 0;
    for (auto _ : state) {
        CFormatDescriptor look;
        look.BackgroundColor = uilib::RGB(250, 250, 200 + (n++ % 50));
        grid.SetBlockFormat(1, 1, grid.RowCount() - 1, kColumns - 1, look, qgfm_BackgroundColor);
    }
    state.counters["new_pool_entries"] = double(FormatPool().Count()) - double(before);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_Repaint/top", BM_Repaint)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Repaint/middle", BM_Repaint)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RepaintPeerQTableView", BM_RepaintPeerQTableView)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Layout100k", BM_Layout100k)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SetGridSize1MDeferred", BM_SetGridSize1MDeferred)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Scroll1M/row", BM_Scroll1M)->Arg(0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Scroll1M/page", BM_Scroll1M)->Arg(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HitTestRow", BM_HitTest)->Arg(0)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_HitTestCol", BM_HitTest)->Arg(1)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CellFromPoint", BM_HitTest)->Arg(2)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_DeleteRows50kOf100k", BM_DeleteRows50kOf100k)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_InsertRows1kAtTopOf1M", BM_InsertRows1kAtTopOf1M)->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SetBlockFormat100k", BM_SetBlockFormat100k)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
