// Grid engine timings at the sizes a value grid meets: 100,000 and 1,000,000 rows of 20
// columns, each beside its floor (floor_ms, ratio). Repaints and scrolls of a full-HD view:
// the same QPainter calls replayed with nothing in front of them (painter_floor.h); a
// QTableView painting the same cells beside its own calls replayed. Layout, hit tests, rows
// deleted and inserted, a block's format: the same rows kept the plainest way, a vector of
// heights with their running tops, column edges and a format index per cell
// (plain_grid_floor.h).
#include "gridengine/mergable_grid_manager.h"
#include "painter_floor.h"
#include "paired_timing.h"
#include "plain_grid_floor.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

using namespace gridengine;

namespace
{

// Every paint, layout and floor in this file uses this full-HD size, so the engine's view, the
// QTableView and the recorded floors all cover the same 1920 by 1080 area.
const QSize kScreen(1920, 1080);
constexpr int kColumns = 20;

// ru_maxrss is the process's peak, so later iterations can only report the same or a larger
// figure; the division by 1024 assumes the kilobyte unit Linux uses.
void reportMemory(benchmark::State& state)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024;
}

// Column c of row r: numbers, texts and dates in turn.
void FillRow(CGridManager& grid, int r)
{
    // Column 0 is skipped here and filled last with the row number; the others cycle by c % 3, so
    // row 10 gets 10 * 1.25 + 3 = 15.5 in column 3, the text in column 4 and a date in column 5.
    for (int c = 1; c < kColumns; ++c) {
        CCellData* cell = grid.GetCellForWrite(r, c, false);
        switch (c % 3) {
        case 0:
            cell->SetDouble(r * 1.25 + c);
            break;
        case 1:
            cell->SetString(u"Fan coil unit");
            break;
        default:
            cell->SetDate(kCellDate, 45000.0 + r % 365);
            break;
        }
    }
    grid.GetCellForWrite(r, 0, false)->SetInt(r);
}

std::unique_ptr<CMergableGridManager> MakeGrid(int rows, bool filled)
{
    // Every column is set to 100 pixels, which ColumnEdges and the hit test floor rely on; the
    // layout is done here at screen size, so no benchmark times the first layout of a filled grid.
    auto grid = std::make_unique<CMergableGridManager>();
    grid->SetGridSize(rows, kColumns, 1, 1, true);
    for (int c = 0; c < kColumns; ++c)
        grid->SetColWidthPixels(c, 100, true);
    // Rows start at 1, so row 0 is never filled.
    if (filled)
        for (int r = 1; r < rows; ++r)
            FillRow(*grid, r);
    grid->UpdateLayout(false, kScreen.width(), kScreen.height(), true);
    return grid;
}

CMergableGridManager& Grid100k()
{
    // Built once on first use and shared by the 100k benchmarks; formats set by
    // BM_SetBlockFormat100k stay on it for the rest of the run.
    static auto grid = MakeGrid(100000, true);
    return *grid;
}

void PaintInto(CMergableGridManager& grid, QPainter& painter)
{
    // The DC wraps the caller's painter and is deleted after each paint, so its creation is part
    // of every timed repaint.
    const HDC dc = uilib::CreatePainterDC(painter);
    grid.PaintGrid(dc, RECT{0, 0, kScreen.width(), kScreen.height()}, nullptr);
    uilib::DeleteDC(dc);
}

void PaintInto(CMergableGridManager& grid, QImage& image)
{
    // The painter begins on the image here and ends when this function returns, so each timed
    // repaint includes opening and closing the painter.
    QPainter p(&image);
    PaintInto(grid, p);
}

void BM_Repaint(benchmark::State& state)
{
    CMergableGridManager& grid = Grid100k();
    // Scrolled before the floor is recorded, so the floor replays exactly the screen the engine
    // paints: arg 0 for the top, 50000 for the middle.
    grid.SetRowScrollPos(int(state.range(0)), 0);
    QImage image(kScreen, QImage::Format_RGB32);
    // The floor records one paint's QPainter calls when it is constructed; replay draws only those
    // calls, with no grid work in front of them.
    const bench::PainterFloor floor(kScreen, [&](QPainter& p) { PaintInto(grid, p); });
    bench::Paired timing;
    for (auto _ : state)
        timing.run(
            state, [&] { PaintInto(grid, image); }, [&] { floor.replay(image); });
    timing.report(state);
    state.counters["primitives"] = double(floor.primitives());
}

// The same cells in a QTableView, painted into the same picture.
class Cells : public QAbstractTableModel
{
  public:
    // 100,000 rows of 20 columns, the same size as Grid100k.
    int rowCount(const QModelIndex&) const override { return 100000; }
    int columnCount(const QModelIndex&) const override { return kColumns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Numbers, in columns where c % 3 is 0, are right-aligned like numeric cells; everything
        // else is left-aligned.
        if (role == Qt::TextAlignmentRole)
            return index.column() % 3 == 0 ? int(Qt::AlignRight | Qt::AlignVCenter)
                                           : int(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const int r = index.row(), c = index.column();
        // These branches mirror FillRow: the row number in column 0, r * 1.25 + c with two
        // decimals, the fixed text, and a date counted in days from 1899-12-30 with the same day
        // count FillRow stores.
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
    // Rows of 18 pixels and columns of 100 pixels, set on the headers.
    view.verticalHeader()->setDefaultSectionSize(18);
    view.horizontalHeader()->setDefaultSectionSize(100);
    QImage image(kScreen, QImage::Format_RGB32);
    // Rendered once before the floor is recorded and before timing, so the view's first render,
    // with its layout work, falls outside the timed pairs.
    view.render(&image);
    const bench::PainterFloor floor(kScreen, [&](QPainter& p) { view.render(&p); });
    bench::Paired timing;
    for (auto _ : state)
        timing.run(
            state, [&] { view.render(&image); }, [&] { floor.replay(image); });
    timing.report(state);
}

// The engine's row height in pixels, as its plain floor keeps it.
int RowPixels(const CMergableGridManager& grid)
{
    // Row 1 is asked rather than row 0, since row 0 is never filled and may be laid out
    // differently.
    return grid.GetRowHeightPixels(1, true);
}

// Column edges of the grid as laid out: 20 columns of 100 pixels.
std::vector<int> ColumnEdges()
{
    // 21 edges, from 0 to 2000, bound the 20 columns; an x of 147 falls between edges 100 and 200,
    // in column 1.
    std::vector<int> edges(kColumns + 1);
    for (int c = 0; c <= kColumns; ++c)
        edges[size_t(c)] = c * 100;
    return edges;
}

void BM_Layout100k(benchmark::State& state)
{
    const int height = RowPixels(Grid100k());
    bench::Paired timing;
    for (auto _ : state)
        timing.run(
            state,
            [&] {
                // A new, empty grid in each pair, so the timing covers sizing and the first layout
                // of 100,000 rows.
                CMergableGridManager grid;
                grid.SetGridSize(100000, kColumns, 1, 1, false);
                grid.UpdateLayout(false, kScreen.width(), kScreen.height(), true);
                benchmark::DoNotOptimize(grid.VisibleRowsFrom(0));
                benchmark::DoNotOptimize(grid.RowsHeight(0, grid.RowCount()));
            },
            [&] {
                // The plain rows use the engine's own row height, taken from Grid100k, so both
                // sides lay out the same total height.
                const bench::PlainRows rows(100000, height);
                benchmark::DoNotOptimize(rows.visibleFrom(0, kScreen.height()));
                benchmark::DoNotOptimize(rows.total());
            });
    timing.report(state);
}

// 1,000,000 rows whose cells are filled when first shown; floor: a place for each row, empty
// until its cells are filled (the rows share the default height).
void BM_SetGridSize1MDeferred(benchmark::State& state)
{
    bench::Paired timing;
    for (auto _ : state) {
        // The grid and the vector are made outside the timed lambdas, so only the sizing to
        // 1,000,000 rows is timed.
        CMergableGridManager grid;
        std::vector<void*> rows;
        timing.run(
            state,
            [&] {
                // Marked deferred before sizing, so the rows are made without filling their cells.
                grid.DefaultCell().SetDeferred();
                grid.SetGridSize(1000000, kColumns, 1, 1, false);
                benchmark::DoNotOptimize(grid.RowCount());
            },
            [&] {
                rows.resize(1000000);
                benchmark::DoNotOptimize(rows.data());
            });
        // Called while both million-row structures are still alive, so the peak includes them.
        reportMemory(state);
        // Both freed outside the timing.
        grid.SetGridSize(0, 0, 0, 0, false);
        rows = {};
    }
    timing.report(state);
}

CMergableGridManager& Grid1M()
{
    static auto grid = [] {
        // Left unfilled, with a default cell value of 7, so every shown cell has something to
        // draw; shared by the scroll, hit test and insert benchmarks.
        auto g = MakeGrid(1000000, false);
        g->DefaultCell().SetInt(7);
        return g;
    }();
    return *grid;
}

// One row, or one page of rows, down and the view painted again; floor: the screen's QPainter
// calls replayed.
void BM_Scroll1M(benchmark::State& state)
{
    CMergableGridManager& grid = Grid1M();
    // Arg 1 steps a page: the rows that fit in 1080 pixels less 2, so consecutive screens overlap;
    // arg 0 steps one row.
    const int step = state.range(0) ? grid.RowsPerHeight(kScreen.height()) - 2 : 1;
    QImage image(kScreen, QImage::Format_RGB32);
    int position = 500000;
    grid.SetRowScrollPos(position, 0);
    const bench::PainterFloor floor(kScreen, [&](QPainter& p) { PaintInto(grid, p); });
    bench::Paired timing;
    for (auto _ : state)
        timing.run(
            state,
            [&] {
                // Wrapping back to row 500000 past 990000 keeps the view away from the grid's end,
                // so every screen is full; the floor keeps replaying the screen recorded at row
                // 500000.
                position = grid.ScrollRowsBy(position, step);
                if (position > 990000)
                    position = 500000;
                grid.SetRowScrollPos(position, 0);
                benchmark::DoNotOptimize(grid.VisibleRowsFrom(position));
                PaintInto(grid, image);
            },
            [&] { floor.replay(image); });
    timing.report(state);
}

// 1,000 hits a batch (its time in the row), each beside the same hits found by a binary search
// over the plain rows' tops and the column edges.
void BM_HitTest(benchmark::State& state)
{
    CMergableGridManager& grid = Grid1M();
    // The view sits at row 500000 and each batch makes 1,000 hits.
    constexpr int kFirst = 500000, kHits = 1000;
    grid.SetRowScrollPos(kFirst, 0);
    const bench::PlainRows rows(grid.RowCount(), RowPixels(grid));
    const std::vector<int> edges = ColumnEdges();
    const int kind = int(state.range(0));
    int i = 0;
    bench::Paired timing;
    for (auto _ : state) {
        // Each batch takes the next 1,000 values of k, so the points change from batch to batch.
        const int from = i;
        i += kHits;
        timing.run(
            state,
            [&] {
                for (int k = from; k < from + kHits; ++k) {
                    // x stays within 50 to 1849 and y within 30 to 1029, inside the screen; for k
                    // = 1, x is 147 and y is 83.
                    const int x = 50 + (k * 97) % 1800, y = 30 + (k * 53) % 1000;
                    int pane, row, column;
                    switch (kind) {
                    case 0:
                        benchmark::DoNotOptimize(grid.HitTestRow(y, 0, &pane));
                        break;
                    case 1:
                        benchmark::DoNotOptimize(grid.HitTestCol(x, 0, &pane));
                        break;
                    default:
                        benchmark::DoNotOptimize(grid.CellFromPoint(POINT{x, y}, row, column, 0, 0, nullptr,
                                                                    nullptr, nullptr, nullptr));
                    }
                }
            },
            [&] {
                for (int k = from; k < from + kHits; ++k) {
                    const int x = 50 + (k * 97) % 1800, y = 30 + (k * 53) % 1000;
                    // Kind 0 looks up rows only, kind 1 columns only, and kind 2 both, matching
                    // what the engine's call finds for each kind.
                    if (kind != 1)
                        benchmark::DoNotOptimize(rows.rowAt(kFirst, y));
                    if (kind != 0)
                        benchmark::DoNotOptimize(bench::columnAt(edges, x));
                }
            });
    }
    timing.report(state);
}

void BM_DeleteRows50kOf100k(benchmark::State& state)
{
    bench::Paired timing;
    for (auto _ : state) {
        // A new grid and plain rows are built in each iteration, before the pair runs, so every
        // pair deletes from a full 100,000 rows.
        auto grid = MakeGrid(100000, false);
        bench::PlainRows rows(100000, RowPixels(*grid));
        timing.run(
            state, [&] { grid->DeleteRows(25000, 50000); }, [&] { rows.erase(25000, 50000); });
    }
    timing.report(state);
}

void BM_InsertRows1kAtTopOf1M(benchmark::State& state)
{
    CMergableGridManager& grid = Grid1M();
    bench::PlainRows rows(grid.RowCount(), RowPixels(grid));
    bench::Paired timing;
    for (auto _ : state) {
        timing.run(
            state, [&] { grid.InsertRows(1, 1000); }, [&] { rows.insert(1, 1000, RowPixels(grid)); });
        // The inserted rows are removed outside the timing, so the shared grid and the plain rows
        // go back to the same row count for the next pair and for later benchmarks.
        grid.DeleteRows(1, 1000);
        rows.erase(1, 1000);
    }
    timing.report(state);
}

// A background colour over every cell but the fixed ones; floor: the format index of those
// cells set, the format looked up once.
void BM_SetBlockFormat100k(benchmark::State& state)
{
    CMergableGridManager& grid = Grid100k();
    bench::PlainFormats formats(grid.RowCount(), kColumns);
    const size_t before = FormatPool().Count();
    int n = 0;
    bench::Paired timing;
    for (auto _ : state) {
        CFormatDescriptor look;
        // The blue part cycles through 200 to 249, so the first 50 iterations use colours not yet
        // seen; new_pool_entries shows how many formats the pool gained.
        look.BackgroundColor = uilib::RGB(250, 250, 200 + (n++ % 50));
        timing.run(
            state,
            [&] { grid.SetBlockFormat(1, 1, grid.RowCount() - 1, kColumns - 1, look, qgfm_BackgroundColor); },
            [&] {
                formats.setBlock(1, 1, grid.RowCount() - 1, kColumns - 1, uint32_t(look.BackgroundColor));
            });
    }
    timing.report(state);
    state.counters["new_pool_entries"] = double(FormatPool().Count()) - double(before);
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display this falls back to the offscreen platform, unless the environment already
    // names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application has to exist before any widget or painter, including QTableView and the
    // static grids.
    QApplication app(argc, argv);
    // BM_Repaint and BM_Scroll1M are each registered twice with different args; BM_HitTest is
    // registered three times and its arg picks rows, columns or cells.
    benchmark::RegisterBenchmark("BM_Repaint/top", BM_Repaint)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Repaint/middle", BM_Repaint)
        ->Arg(50000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RepaintPeerQTableView", BM_RepaintPeerQTableView)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Layout100k", BM_Layout100k)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SetGridSize1MDeferred", BM_SetGridSize1MDeferred)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Scroll1M/row", BM_Scroll1M)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Scroll1M/page", BM_Scroll1M)
        ->Arg(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // The hit tests report in microseconds, since a batch of 1,000 hits is short.
    benchmark::RegisterBenchmark("BM_HitTestRow", BM_HitTest)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_HitTestCol", BM_HitTest)
        ->Arg(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CellFromPoint", BM_HitTest)
        ->Arg(2)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_DeleteRows50kOf100k", BM_DeleteRows50kOf100k)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_InsertRows1kAtTopOf1M", BM_InsertRows1kAtTopOf1M)
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SetBlockFormat100k", BM_SetBlockFormat100k)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    // Registration has to come first; Initialize then applies command-line options such as filters
    // to the registered benchmarks.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
