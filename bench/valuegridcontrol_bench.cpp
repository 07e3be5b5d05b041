// The value-grid control as a user meets it: hosted in a 1600 x 900 window offscreen over
// Anagrid's grid control, every step timed with the repaint it causes, beside its floor in
// the same iterations (floor_ms; ratio: the median of the pairs' ratios, ratio_q1 and ratio_q3
// its quartiles): a plain QTableView of the same size over a Qt model of the same values doing
// the same step (value_grid_floor.h).
//  - Sql/FirstScreen: a 1,000,000 x 20 query (VALUEGRIDCONTROL_BENCH_ROWS rows) handed to the
//    control and its first screen painted, beside the view over the query read 100 rows at a
//    time as it needs them (Qt's fetchMore);
//  - Sql/PageDown: one Page Down with its repaint, the steps that read the next batch
//    included, beside the same key in that view;
//  - Sql/CtrlEnd: Ctrl+End (every row read, the last record selected) and its repaint, beside
//    the SQLite C API stepping the same query into the same VARIANTs, both kept until after
//    the timing, with the heap the grid holds afterwards over the heap those VARIANTs take
//    (memory_ratio);
//  - Sql/CopyAll: Ctrl+A and Ctrl+C of the whole query, beside the floor reading every row
//    and putting the text of every cell on the clipboard; memory_ratio the peak memory the
//    copy adds over the heap of the floor's values;
//  - Dummy/Put: a placeholder grid of 1,000,000 x 10 handed over and painted;
//  - Dummy/PageDown, Dummy/CtrlEnd: a scroll step and the jump to the end, each repainted;
//  - Copy: Ctrl+C of all 50,000 x 20 values of a placeholder grid, beside the text of the
//    same values put on the clipboard.
#include "paired_timing.h"
#include "qt_bench_main.h"
#include "self_timed_pairs.h"

#include "dao/sqliterowset/sqlite_rowset.h"
#include "sqlite_rows_fixture.h"
#include "value_grid_floor.h"

#include "valuegridcontrol/value_grid_control_interfaces.h"
#include "valuegrids/dummy_value_grid.h"

#include "ruzo_zedu/valuegridimpl/value_grid_on_irowset.h"
#include "uilib/control/control_host.h"
#include "uilib/message_window.h"

#include "com/library.h"
#include "com/module.h"
#include "com/runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace
{
com::ModuleBase benchModule;

constexpr int kSqlColumns = 20;
const QSize kHostSize(1600, 900);

int sqlRows()
{
    static const int rows = [] {
        const char* text = std::getenv("VALUEGRIDCONTROL_BENCH_ROWS");
        const int asked = text ? std::atoi(text) : 0;
        return asked > 0 ? asked : 1000000;
    }();
    return rows;
}

SqliteRowsFixture& fixture()
{
    static SqliteRowsFixture made("valuegridcontrol-bench", sqlRows(), kSqlColumns, COINIT_APARTMENTTHREADED,
                                  {SQLITE_ROWSET_MODULE, ANAGRID_MODULE, DATADEF_MODULE});
    return made;
}

CComPtr<ISAValueGrid> sqlGrid()
{
    CComPtr<ISQLiteRowset> rowset;
    CoCreateInstance(CLSID_SQLiteRowset, nullptr, CLSCTX_INPROC_SERVER, ISQLiteRowset::iid, rowset.out());
    if (!rowset || rowset->Open(CComBSTR(fixture().database), CComBSTR(u"SELECT * FROM Rows")) != S_OK)
        std::abort();
    CComPtr<ISAValueGridOnIRowset> owner;
    CreateValueGridOnIRowset(nullptr, ISAValueGridOnIRowset::iid, owner.out());
    owner->put_Rowset(rowset);
    CComPtr<ISAValueGrid> grid;
    owner.QueryInterface(grid);
    return grid;
}

CComPtr<ISAValueGrid> dummyGrid(LONG rows, LONG columns)
{
    CComPtr<ISAValueGrid> grid;
    CoCreateInstance(CLSID_DummyValueGrid, nullptr, CLSCTX_INPROC_SERVER, ISAValueGrid::iid, grid.out());
    CComPtr<IDummyValueGridOptions> options;
    grid.QueryInterface(options);
    options->SetRowCount(rows);
    options->SetColumnCount(columns);
    if (options->Construct() != S_OK)
        std::abort();
    return grid;
}

// The control hosted and shown; its grid window takes the keys.
struct Hosted {
    uilib::ControlHost host;
    CComPtr<ISAValueGridControl> control;
    QWidget* gridWindow = nullptr;
    Hosted()
    {
        fixture();
        host.resize(kHostSize);
        host.show();
        if (host.CreateControl(u"QuarzelReports10.CommonControl.ValueGridControl.1") != S_OK)
            std::abort();
        control = host.Control<ISAValueGridControl>();
        for (auto* widget : host.ControlWindow()->findChildren<uilib::MessageWidget*>())
            gridWindow = widget;
        QApplication::processEvents();
    }
    ~Hosted()
    {
        control->put_ValueGrid(nullptr);
        control.Release();
        host.ReleaseControl();
    }
    void paint() { host.repaint(); }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(gridWindow, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
        QApplication::sendEvent(gridWindow, &release);
        QApplication::processEvents();
    }
};

std::unique_ptr<QAbstractTableModel> sqlRowsOfFloor()
{
    return std::make_unique<bench::FetchingRows>(fixture().database, kSqlColumns);
}

// One key, to the control and its repaint beside the same key to the floor's view.
void keyBoth(bench::Paired& timing, benchmark::State& state, Hosted& hosted, bench::ValueTableFloor& floor,
             int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    timing.run(
        state,
        [&] {
            hosted.key(key, modifiers);
            hosted.paint();
        },
        [&] { floor.Key(key, modifiers); });
}

void SqlFirstScreen(benchmark::State& state)
{
    Hosted hosted;
    bench::ValueTableFloor floor(kHostSize);
    bench::Paired timing;
    for (auto _ : state) {
        timing.run(
            state,
            [&] {
                hosted.control->put_ValueGrid(sqlGrid());
                hosted.paint();
            },
            [&] { floor.Put(sqlRowsOfFloor()); });
        hosted.control->put_ValueGrid(nullptr);
        floor.Put(nullptr);
    }
    timing.reportPairRatios(state);
}
BENCHMARK(SqlFirstScreen)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

// Pages through the first rows again and again: every page past the rows read reads a batch.
void SqlPageDown(benchmark::State& state)
{
    Hosted hosted;
    bench::ValueTableFloor floor(kHostSize);
    const auto start = [&] {
        hosted.control->put_ValueGrid(sqlGrid());
        hosted.paint();
        floor.Put(sqlRowsOfFloor());
    };
    start();
    bench::Paired timing;
    int pages = 0;
    for (auto _ : state) {
        if (++pages % 200 == 0)
            start();
        keyBoth(timing, state, hosted, floor, Qt::Key_PageDown);
    }
    timing.reportPairRatios(state);
}
BENCHMARK(SqlPageDown)->UseManualTime()->Unit(benchmark::kMillisecond);

// The heap in use, for what the grid holds.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// One side of a pair that keeps what it read until after its timing: made ready, timed,
// probed and released, all but the timed step untimed.
struct KeepingSide {
    std::function<void()> before, timed, after, release;
};

// Seconds of a side's timed step; it is made ready before and released after, untimed, so that
// the other side starts from the same heap (it would otherwise find this side's rows still held
// and take fresh pages where this one reused freed ones).
double timedKeeping(const KeepingSide& side)
{
    if (side.before)
        side.before();
    const double seconds = bench::seconds(side.timed);
    if (side.after)
        side.after();
    side.release();
    return seconds;
}

void SqlCtrlEnd(benchmark::State& state)
{
    Hosted hosted;
    bench::SelfTimedPairs timing;
    double memoryRatio = 0;
    const size_t values = HeapOfRowsWithCApi(fixture().database, kSqlColumns);
    size_t before = 0, held = 0;
    const KeepingSide program{[&] {
                                  hosted.control->put_ValueGrid(sqlGrid());
                                  hosted.paint();
                                  before = heapInUse();
                              },
                              [&] {
                                  hosted.key(Qt::Key_End, Qt::ControlModifier);
                                  hosted.paint();
                              },
                              [&] { held = heapInUse() - before; },
                              [&] { hosted.control->put_ValueGrid(nullptr); }};
    // The floor: every row read with the C API into the values the grid holds.
    FloorRows floorRows;
    const KeepingSide floor{{},
                            [&] { FloorReader(fixture().database, kSqlColumns).Read(floorRows); },
                            {},
                            [&] { ClearFloorRows(floorRows); }};
    for (auto _ : state) {
        timing.run(
            state, [&] { return timedKeeping(program); }, [&] { return timedKeeping(floor); });
        memoryRatio = values ? double(held) / double(values) : 0;
    }
    timing.paired().reportPairRatios(state);
    state.counters["memory_ratio"] = memoryRatio;
}
BENCHMARK(SqlCtrlEnd)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The floor of copying every row: the rows read with the C API, the text of every cell put
// on the clipboard; the rows kept, as the grid keeps them, until after the timing.
std::unique_ptr<bench::FetchingRows> copyAllWithCApi()
{
    auto rows = std::make_unique<bench::FetchingRows>(fixture().database, kSqlColumns);
    while (rows->canFetchMore({}))
        rows->fetchMore({});
    bench::CopyModelText(*rows);
    return rows;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), as bytes.
size_t statusBytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0)
            return size_t(std::atoll(line.c_str() + name.size() + 1)) * 1024;
    return 0;
}

void SqlCopyAll(benchmark::State& state)
{
    Hosted hosted;
    bench::SelfTimedPairs timing;
    double memoryRatio = 0;
    const size_t values = HeapOfRowsWithCApi(fixture().database, kSqlColumns);
    {
        // Both copy the same text.
        hosted.control->put_ValueGrid(sqlGrid());
        hosted.key(Qt::Key_A, Qt::ControlModifier);
        hosted.key(Qt::Key_C, Qt::ControlModifier);
        bench::FetchingRows rows(fixture().database, kSqlColumns);
        while (rows.canFetchMore({}))
            rows.fetchMore({});
        const bool same = QApplication::clipboard()->text() == bench::CopyText(rows);
        hosted.control->put_ValueGrid(nullptr);
        QApplication::clipboard()->clear();
        if (!same) {
            state.SkipWithError("the floor copies another text than the control");
            return;
        }
    }
    // The peak the copy reaches (read to the end, text made and handed over) above the
    // memory before it, over the heap of the floor's VARIANTs; the largest of the iterations.
    size_t before = 0, peak = 0;
    const KeepingSide program{[&] {
                                  hosted.control->put_ValueGrid(sqlGrid());
                                  hosted.paint();
                                  std::ofstream("/proc/self/clear_refs") << "5";
                                  before = statusBytes("VmRSS");
                              },
                              [&] {
                                  hosted.key(Qt::Key_A, Qt::ControlModifier);
                                  hosted.key(Qt::Key_C, Qt::ControlModifier);
                              },
                              [&] { peak = statusBytes("VmHWM"); },
                              [&] {
                                  hosted.control->put_ValueGrid(nullptr);
                                  QApplication::clipboard()->clear();
                              }};
    std::unique_ptr<bench::FetchingRows> copied;
    const KeepingSide floor{{},
                            [&] { copied = copyAllWithCApi(); },
                            {},
                            [&] {
                                copied.reset();
                                QApplication::clipboard()->clear();
                            }};
    for (auto _ : state) {
        timing.run(
            state, [&] { return timedKeeping(program); }, [&] { return timedKeeping(floor); });
        if (values && peak > before)
            memoryRatio = std::max(memoryRatio, double(peak - before) / double(values));
    }
    timing.paired().reportPairRatios(state);
    state.counters["memory_ratio"] = memoryRatio;
}
BENCHMARK(SqlCopyAll)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

std::unique_ptr<QAbstractTableModel> productCells(int rows, int columns)
{
    return std::make_unique<bench::ProductCells>(rows, columns);
}

// Each pair starts with a control that holds no grid beside a view that has never held a
// model: a view keeps the room of its header's sections after its model goes (a million
// rows' worth), so a view reused from the pair before would show the grid without paying for
// it, as no user's first put of a grid does.
void DummyPut(benchmark::State& state)
{
    Hosted hosted;
    CComPtr<ISAValueGrid> grid = dummyGrid(1000000, 10);
    bench::Paired timing;
    for (auto _ : state) {
        auto cells = productCells(1000000, 10);
        std::optional<bench::ValueTableFloor> floor(std::in_place, kHostSize);
        timing.run(
            state,
            [&] {
                hosted.control->put_ValueGrid(grid);
                hosted.paint();
            },
            [&] { floor->Put(std::move(cells)); });
        hosted.control->put_ValueGrid(nullptr);
        floor.reset();
    }
    timing.reportPairRatios(state);
}
BENCHMARK(DummyPut)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

void DummyPageDown(benchmark::State& state)
{
    Hosted hosted;
    hosted.control->put_ValueGrid(dummyGrid(1000000, 10));
    hosted.paint();
    bench::ValueTableFloor floor(kHostSize);
    floor.Put(productCells(1000000, 10));
    bench::Paired timing;
    for (auto _ : state) {
        keyBoth(timing, state, hosted, floor, Qt::Key_PageDown);
    }
    timing.reportPairRatios(state);
}
BENCHMARK(DummyPageDown)->UseManualTime()->Unit(benchmark::kMillisecond);

void DummyCtrlEnd(benchmark::State& state)
{
    Hosted hosted;
    hosted.control->put_ValueGrid(dummyGrid(1000000, 10));
    hosted.paint();
    bench::ValueTableFloor floor(kHostSize);
    floor.Put(productCells(1000000, 10));
    bench::Paired timing;
    bool atEnd = false;
    for (auto _ : state) {
        const int key = atEnd ? Qt::Key_Home : Qt::Key_End;
        keyBoth(timing, state, hosted, floor, key, Qt::ControlModifier);
        atEnd = !atEnd;
    }
    timing.reportPairRatios(state);
}
BENCHMARK(DummyCtrlEnd)->UseManualTime()->Unit(benchmark::kMillisecond);

void Copy(benchmark::State& state)
{
    Hosted hosted;
    hosted.control->put_ValueGrid(dummyGrid(50000, 20));
    hosted.control->SelectAll();
    hosted.paint();
    const auto cells = productCells(50000, 20);
    // Both copy the same text.
    hosted.key(Qt::Key_C, Qt::ControlModifier);
    if (QApplication::clipboard()->text() != bench::CopyText(*cells)) {
        state.SkipWithError("the floor copies another text than the control");
        return;
    }
    bench::Paired timing;
    for (auto _ : state)
        timing.run(
            state, [&] { hosted.key(Qt::Key_C, Qt::ControlModifier); },
            [&] { bench::CopyModelText(*cells); });
    timing.reportPairRatios(state);
}
BENCHMARK(Copy)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

com::ModuleBase& com::ThisModule()
{
    return benchModule;
}

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}
