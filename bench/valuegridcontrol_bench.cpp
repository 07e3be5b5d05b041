// The value-grid control as a user meets it: hosted in a 1600 x 900 window offscreen over
// Anagrid's grid control, every step timed with the repaint it causes.
//  - Sql/FirstScreen: a 1,000,000 x 20 query (VALUEGRIDCONTROL_BENCH_ROWS rows) handed to the
//    control and its first screen painted;
//  - Sql/PageDown: one Page Down with its repaint, the steps that read the next batch included;
//  - Sql/CtrlEnd: Ctrl+End (every row read, the last record selected) and its repaint, beside
//    the SQLite C API stepping the same query into VARIANTs (floor_ms, ratio), with the heap
//    the grid holds afterwards over the heap those VARIANTs take (memory_ratio);
//  - Sql/CopyAll: Ctrl+A and Ctrl+C of the whole query, beside the same floor; memory_ratio
//    the peak memory the copy adds over the heap of the floor's values;
//  - Dummy/Put: a placeholder grid of 1,000,000 x 10 handed over and painted;
//  - Dummy/PageDown, Dummy/CtrlEnd: a scroll step and the jump to the end, each repainted;
//  - Copy: Ctrl+C of all 50,000 x 20 values of a placeholder grid.
#include "paired_timing.h"
#include "qt_bench_main.h"

#include "sqlite_rows_fixture.h"
#include "sqlite_rowset.h"

#include "dummy_value_grid.h"
#include "value_grid_control_interfaces.h"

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
#include <string>

namespace
{
com::ModuleBase benchModule;

constexpr int kSqlColumns = 20;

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
        host.resize(1600, 900);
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

void SqlFirstScreen(benchmark::State& state)
{
    Hosted hosted;
    for (auto _ : state) {
        hosted.control->put_ValueGrid(sqlGrid());
        hosted.paint();
        state.PauseTiming();
        hosted.control->put_ValueGrid(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(SqlFirstScreen)->Unit(benchmark::kMillisecond);

// Pages through the first rows again and again: every page past the rows read reads a batch.
void SqlPageDown(benchmark::State& state)
{
    Hosted hosted;
    hosted.control->put_ValueGrid(sqlGrid());
    hosted.paint();
    int pages = 0;
    for (auto _ : state) {
        if (++pages % 200 == 0) {
            state.PauseTiming();
            hosted.control->put_ValueGrid(sqlGrid());
            hosted.paint();
            state.ResumeTiming();
        }
        hosted.key(Qt::Key_PageDown);
        hosted.paint();
    }
}
BENCHMARK(SqlPageDown)->Unit(benchmark::kMillisecond);

// The heap in use, for what the grid holds.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// The floor of reading every row.
void readAllWithCApi()
{
    ReadRowsWithCApi(fixture().database, kSqlColumns);
}

void SqlCtrlEnd(benchmark::State& state)
{
    Hosted hosted;
    bench::Paired timing;
    double memoryRatio = 0;
    const size_t values = HeapOfRowsWithCApi(fixture().database, kSqlColumns);
    for (auto _ : state) {
        hosted.control->put_ValueGrid(sqlGrid());
        hosted.paint();
        size_t before = 0, held = 0;
        timing.runProbed(
            state, [&] { before = heapInUse(); },
            [&] {
                hosted.key(Qt::Key_End, Qt::ControlModifier);
                hosted.paint();
            },
            [&] { held = heapInUse() - before; }, readAllWithCApi);
        memoryRatio = values ? double(held) / double(values) : 0;
        hosted.control->put_ValueGrid(nullptr);
    }
    timing.report(state);
    state.counters["memory_ratio"] = memoryRatio;
}
BENCHMARK(SqlCtrlEnd)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
    bench::Paired timing;
    double memoryRatio = 0;
    const size_t values = HeapOfRowsWithCApi(fixture().database, kSqlColumns);
    for (auto _ : state) {
        hosted.control->put_ValueGrid(sqlGrid());
        hosted.paint();
        // The peak the copy reaches (read to the end, text made and handed over) above the
        // memory before it, over the heap of the floor's VARIANTs; the largest of the
        // iterations (memory the floor left to the heap lowers it when the floor ran first).
        size_t before = 0, peak = 0;
        timing.runProbed(
            state,
            [&] {
                std::ofstream("/proc/self/clear_refs") << "5";
                before = statusBytes("VmRSS");
            },
            [&] {
                hosted.key(Qt::Key_A, Qt::ControlModifier);
                hosted.key(Qt::Key_C, Qt::ControlModifier);
            },
            [&] { peak = statusBytes("VmHWM"); }, readAllWithCApi);
        if (values && peak > before)
            memoryRatio = std::max(memoryRatio, double(peak - before) / double(values));
        hosted.control->put_ValueGrid(nullptr);
        QApplication::clipboard()->clear();
    }
    timing.report(state);
    state.counters["memory_ratio"] = memoryRatio;
}
BENCHMARK(SqlCopyAll)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void DummyPut(benchmark::State& state)
{
    Hosted hosted;
    CComPtr<ISAValueGrid> grid = dummyGrid(1000000, 10);
    for (auto _ : state) {
        hosted.control->put_ValueGrid(grid);
        hosted.paint();
        state.PauseTiming();
        hosted.control->put_ValueGrid(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(DummyPut)->Unit(benchmark::kMillisecond);

void DummyPageDown(benchmark::State& state)
{
    Hosted hosted;
    hosted.control->put_ValueGrid(dummyGrid(1000000, 10));
    hosted.paint();
    for (auto _ : state) {
        hosted.key(Qt::Key_PageDown);
        hosted.paint();
    }
}
BENCHMARK(DummyPageDown)->Unit(benchmark::kMillisecond);

void DummyCtrlEnd(benchmark::State& state)
{
    Hosted hosted;
    hosted.control->put_ValueGrid(dummyGrid(1000000, 10));
    hosted.paint();
    bool atEnd = false;
    for (auto _ : state) {
        hosted.key(atEnd ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
        hosted.paint();
        atEnd = !atEnd;
    }
}
BENCHMARK(DummyCtrlEnd)->Unit(benchmark::kMillisecond);

void Copy(benchmark::State& state)
{
    Hosted hosted;
    hosted.control->put_ValueGrid(dummyGrid(50000, 20));
    hosted.control->SelectAll();
    hosted.paint();
    for (auto _ : state)
        hosted.key(Qt::Key_C, Qt::ControlModifier);
}
BENCHMARK(Copy)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

com::ModuleBase& com::ThisModule()
{
    return benchModule;
}

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}
