// Grid control timings, hosted and active in a full-HD container window offscreen: filling a
// new grid's 100,000 x 20 cells through the control's interface by vtable and by
// IDispatch::Invoke, each beside its floor in the same run (a QTableView of the same size over
// a model of the same rows and columns doing the same, table_view_floor.h). Then a grid made
// 1,000,000 rows long by Rows (with the face style) and by ResizeGrid with the face style and
// each side effect, beside the lazy path (ResizeGrid without face style or side effect) in the
// same run; grid_MB is what the heap holds for the grid afterwards. Then the heights and widths
// of such a grid fitted to its cells, beside making it; the same over that grid's cells all
// deferred with no client to answer them. Last, what runs a call out once a cell or once a
// screen: deferred cells read and fitted while a client answers, and a scroll to a new screen
// painted from a value model over 100,000 deferred rows, each beside the same grid window
// asking the same client the same way with no guard and painting with no paint ahead, and
// beside the table doing the same (two_floors_timing.h).
#include "gridcontrol/cell_value_conversion.h"
#include "gridcontrol/event_arguments.h"
#include "gridcontrol/grid_shape_members.h"
#include "gridcontrol/quarzel_grid_control.h"
#include "paired_timing.h"
#include "qt_bench_main.h"
#include "self_timed_pairs.h"
#include "table_view_floor.h"
#include "two_floors_timing.h"

#include "com/connection_point.h"
#include "com/events.h"
#include "com/module.h"
#include "gridwindow/grid_window.h"
#include "uilib/control/control_host.h"

#include <QApplication>

#include <memory>

namespace
{
com::ModuleBase benchModule;
}
com::ModuleBase& com::ThisModule()
{
    return benchModule;
}

namespace
{
using namespace gridcontrol;

constexpr LONG kRows = 100000;
constexpr LONG kColumns = 20;

// Answers every cell at once with a number.
class InstantModel final : public IGridValueModel
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IUnknown::iid && iid != IGridValueModel::iid)
            return *object = nullptr, E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetGridValue(LONG row, LONG col, VARIANT* value) override
    {
        ++reads;
        value->vt = VT_I4;
        value->lVal = row * 100 + col;
        return S_OK;
    }
    long reads = 0;
};

struct HostedControl {
    HostedControl()
    {
        host.resize(1920, 1080);
        host.show();
        CComPtr<IUnknown> made;
        CreateQuarzelGridControl(nullptr, IUnknown::iid, made.out());
        host.AttachControl(made);
        control = host.Control<IQuarzelGridControl>();
        control->ResizeGrid(kRows + 1, kColumns + 1, 1, 1, VARIANT_TRUE, qgse_SetNone);
        QApplication::processEvents();
    }
    ~HostedControl()
    {
        control.Release();
        host.ReleaseControl();
    }
    CQuarzelGridControl& Impl() { return *static_cast<CQuarzelGridControl*>(control.get()); }
    // A table of the same rows, columns and sizes.
    std::unique_ptr<bench::TableViewFloor> Floor()
    {
        const auto& grid = Impl().Grid();
        return std::make_unique<bench::TableViewFloor>(kRows + 1, kColumns + 1, QSize(1920, 1080),
                                                       grid.GetRowHeightPixels(1, true),
                                                       grid.GetColWidthPixels(1, true));
    }

    uilib::ControlHost host;
    CComPtr<IQuarzelGridControl> control;
};

// The floor of setting cells: the same values put into the table's model, which tells the
// view of each.
void SetCellsOfFloor(bench::TableViewFloor& floor)
{
    bench::LazyCells& model = floor.Model();
    for (LONG row = 1; row <= kRows; ++row)
        for (LONG col = 1; col <= kColumns; ++col)
            model.setData(model.index(row, col), row + col, Qt::EditRole);
}

// Each iteration fills a grid and a table as new: refilling would find every cell made and
// holding a number of the same type already.
void StartAnew(HostedControl& hosted, bench::TableViewFloor& floor)
{
    hosted.control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone);
    hosted.control->ResizeGrid(kRows + 1, kColumns + 1, 1, 1, VARIANT_TRUE, qgse_SetNone);
    floor.Model().Forget();
    QApplication::processEvents();
}

// 100,000 rows of 20 values each, by the interface's vtable.
void BM_SetCellValueByVtable(benchmark::State& state)
{
    HostedControl hosted;
    VARIANT value{};
    value.vt = VT_I4;
    const auto floor = hosted.Floor();
    bench::Paired timing;
    for (auto _ : state) {
        StartAnew(hosted, *floor);
        timing.run(
            state,
            [&] {
                for (LONG row = 1; row <= kRows; ++row)
                    for (LONG col = 1; col <= kColumns; ++col) {
                        value.lVal = row + col;
                        hosted.control->SetCellValue(row, col, value);
                    }
                QApplication::processEvents(); // the repaint the calls asked for
            },
            [&] {
                SetCellsOfFloor(*floor);
                QApplication::processEvents();
            });
    }
    timing.report(state);
}
BENCHMARK(BM_SetCellValueByVtable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same through IDispatch::Invoke, as a late-bound client calls it.
void BM_SetCellValueByInvoke(benchmark::State& state)
{
    HostedControl hosted;
    VARIANT arguments[3] = {};
    for (VARIANT& a : arguments)
        a.vt = VT_I4;
    DISPPARAMS params{arguments, nullptr, 3, 0};
    const auto floor = hosted.Floor();
    bench::Paired timing;
    for (auto _ : state) {
        StartAnew(hosted, *floor);
        timing.run(
            state,
            [&] {
                for (LONG row = 1; row <= kRows; ++row)
                    for (LONG col = 1; col <= kColumns; ++col) {
                        // Arguments last first.
                        arguments[2].lVal = row;
                        arguments[1].lVal = col;
                        arguments[0].lVal = row + col;
                        hosted.control->Invoke(DISPID_QG_SET_CELL_VALUE, IID{}, 0, DISPATCH_METHOD, &params,
                                               nullptr, nullptr, nullptr);
                    }
                QApplication::processEvents();
            },
            [&] {
                SetCellsOfFloor(*floor);
                QApplication::processEvents();
            });
    }
    timing.report(state);
}
BENCHMARK(BM_SetCellValueByInvoke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A grid made 1,000,000 rows by 20 from one row: by Rows (always with the face style), or by
// ResizeGrid with the face style and a side effect; beside ResizeGrid without either, the
// lazy path, in the same run. The cells are never written: the look and the values the
// operation gives equal the default cell's, or are shared by the rows.
constexpr LONG kLongRows = 1000000;

void BM_MillionRows(benchmark::State& state, bool byRows, QGResizeSideEffect effect)
{
    HostedControl hosted;
    // Emptied first, so that no iteration finds the rows' arrays of the one before; then one
    // row of all columns for Rows, one cell for ResizeGrid (whose new block then has rows
    // and columns).
    const auto start = [&] {
        hosted.control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone);
        hosted.control->ResizeGrid(1, byRows ? kColumns : 1, 1, 1, VARIANT_TRUE, qgse_SetNone);
    };
    bench::SelfTimedPairs timing;
    double programMB = 0, floorMB = 0;
    const auto measured = [&](double& megabytes, auto&& make) {
        start();
        // Emptying the grid freed the other side's million rows: given back before timing.
        bench::releaseFreedMemory();
        const double before = bench::HeapInUseMB();
        const double seconds = bench::seconds(make);
        megabytes = bench::HeapInUseMB() - before;
        return seconds;
    };
    const auto program = [&] {
        return measured(programMB, [&] {
            if (byRows)
                hosted.control->put_Rows(kLongRows);
            else
                hosted.control->ResizeGrid(kLongRows, kColumns, 1, 1, VARIANT_TRUE, effect);
        });
    };
    const auto floor = [&] {
        return measured(floorMB, [&] {
            hosted.control->ResizeGrid(kLongRows, kColumns, 1, 1, VARIANT_FALSE, qgse_SetNone);
        });
    };
    for (auto _ : state)
        timing.run(state, program, floor);
    timing.report(state);
    state.counters["grid_MB"] = programMB;
    state.counters["lazy_grid_MB"] = floorMB;
}
BENCHMARK_CAPTURE(BM_MillionRows, Rows, true, qgse_SetNone)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_MillionRows, ResizeGridFace, false, qgse_SetNone)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_MillionRows, ResizeGridFaceNewNull, false, qgse_SetNewNull)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_MillionRows, ResizeGridFaceNewDeferred, false, qgse_SetNewDeferred)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_MillionRows, ResizeGridFaceAllNull, false, qgse_SetAllNull)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_MillionRows, ResizeGridFaceAllDeferred, false, qgse_SetAllDeferred)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Heights and widths fitted to the cells of a 1,000,000 x 20 grid made by ResizeGrid, whose
// rows read as shared cells: all rows, all columns, one column; beside making that same grid
// (the lazy ResizeGrid) in the same run. fit_MB is what the heap holds more after fitting,
// lazy_grid_MB what the grid itself holds. Deferred: the grid's cells are then made deferred
// (ResizeGrid with the face style and every cell deferred), untimed, and no client answers.
enum class Fit { Heights, Widths, OneColumn };

void BM_FitMillionRows(benchmark::State& state, Fit fit, bool deferred)
{
    HostedControl hosted;
    bench::Paired timing;
    double fitMB = 0, gridMB = 0;
    const VARIANT missing{};
    for (auto _ : state) {
        hosted.control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone);
        hosted.control->ResizeGrid(1, 1, 1, 1, VARIANT_TRUE, qgse_SetNone);
        // The grid just emptied is the one this floor made last time: its memory goes back
        // before each timing, as in bench::Paired.
        bench::releaseFreedMemory();
        double before = bench::HeapInUseMB();
        const double floor = bench::seconds(
            [&] { hosted.control->ResizeGrid(kLongRows, kColumns, 1, 1, VARIANT_FALSE, qgse_SetNone); });
        if (deferred)
            hosted.control->ResizeGrid(kLongRows, kColumns, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred);
        gridMB = bench::HeapInUseMB() - before;
        bench::releaseFreedMemory();
        before = bench::HeapInUseMB();
        const double program = bench::seconds([&] {
            switch (fit) {
            case Fit::Heights:
                hosted.control->RecalcHeights(0, kLongRows, missing);
                break;
            case Fit::Widths:
                hosted.control->RecalcWidths(0, kColumns, missing, missing);
                break;
            case Fit::OneColumn:
                hosted.control->RecalcWidths(3, 1, missing, missing);
                break;
            }
        });
        fitMB = bench::HeapInUseMB() - before;
        timing.add(state, program, floor);
    }
    timing.report(state);
    state.counters["fit_MB"] = fitMB;
    state.counters["lazy_grid_MB"] = gridMB;
}
BENCHMARK_CAPTURE(BM_FitMillionRows, RecalcHeights, Fit::Heights, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FitMillionRows, RecalcHeightsDeferred, Fit::Heights, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FitMillionRows, RecalcWidths, Fit::Widths, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FitMillionRows, RecalcWidthsDeferred, Fit::Widths, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FitMillionRows, RecalcWidthsOneColumn, Fit::OneColumn, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FitMillionRows, RecalcWidthsOneColumnDeferred, Fit::OneColumn, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// ---- The guard of the control's call outs where it runs once a cell: each deferred cell read
// calls its client out of the control inside a uilib::CallOut. Beside each, a grid of the same
// engine whose deferred cells ask the same client the same way with no guard (UnguardedGrid).

// Answers RequestDeferredValue with a number, as a late-bound client's handler does, or with
// nothing yet (the cell stays deferred); every other event succeeds untouched.
class NumberSink final : public IDispatch
{
  public:
    explicit NumberSink(bool answers = true) : answers_(answers) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IUnknown::iid && iid != IDispatch::iid && iid != DIID__QuarzelGridEvents)
            return *object = nullptr, E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (id != EVENTID_QG_REQUESTDEFERREDVALUE || params->cArgs != 3 || !answers_)
            return S_OK;
        // Arguments come last first: row, column, the value by reference.
        VARIANT& value = *params->rgvarg[0].pvarVal;
        value.vt = VT_I4;
        value.lVal = params->rgvarg[2].intVal * 100 + params->rgvarg[1].intVal;
        return S_OK;
    }

  private:
    bool answers_;
};

// What the floor's connection point belongs to: nothing to keep alive.
class PointOwner final : public IConnectionPointContainer
{
  public:
    HRESULT QueryInterface(REFIID, void** object) override { return *object = nullptr, E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID, IConnectionPoint**) override { return E_NOTIMPL; }
};

// The control's grid window before the guard: the same engine, window and hooks, its deferred
// cells asked of the model (held for the call, as the control holds it) or else of the sinks
// of a connection point by the control's own event, and the answer stored by the column's
// format as the control stores it. The calls the control makes of its client, with no guard
// around them. Read through a virtual call, as a client reads the control.
class UnguardedWindow final : public gridengine::CGridWindow
{
  public:
    UnguardedWindow() : sinks_(owner_, DIID__QuarzelGridEvents) {}
    void Answer(IGridValueModel* model) { model_ = model; }
    void Answer(NumberSink& sink)
    {
        DWORD cookie = 0;
        sinks_.Advise(&sink, &cookie);
    }
    virtual HRESULT GetCellValue(LONG row, LONG col, VARIANT* value)
    {
        return GetGridCellValue(Grid(), row, col, value);
    }
    bool ResolveDeferredValue(int row, int column, gridengine::CCellData& cell) override
    {
        const CComPtr<IGridValueModel> model = model_;
        VARIANT value;
        VariantInit(&value);
        if (model) {
            model->GetGridValue(row, column, &value);
        } else {
            VARIANT arguments[] = {IntArgument(row), IntArgument(column),
                                   ReferenceArgument(VT_VARIANT, value)};
            com::FireEvent(sinks_, EVENTID_QG_REQUESTDEFERREDVALUE, arguments);
        }
        if (value.vt == VT_EMPTY)
            return false;
        VariantToCellValue(value, GetColumnFormat(column), cell);
        VariantClear(&value);
        return true;
    }
    bool AnswersDeferredValues() const override { return model_ || !sinks_.Sinks().empty(); }

  private:
    PointOwner owner_;
    com::BasicConnectionPoint<com::ObjectRoot> sinks_;
    CComPtr<IGridValueModel> model_;
};

enum class Client { Model, Sink };

// The control answered by `client`, and the unguarded window by the same.
void AnswerBoth(HostedControl& hosted, UnguardedWindow& floor, Client client, InstantModel& model,
                NumberSink& sink)
{
    if (client == Client::Model) {
        hosted.control->put_GridValueModel(&model);
        floor.Answer(&model);
        return;
    }
    CComPtr<IConnectionPointContainer> points;
    CComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    hosted.control.QueryInterface(points);
    points->FindConnectionPoint(DIID__QuarzelGridEvents, &point);
    point->Advise(&sink, &cookie);
    floor.Answer(sink);
}

// Both grids made anew with every cell deferred.
void DeferAll(HostedControl& hosted, UnguardedWindow& floor, LONG rows, LONG columns)
{
    hosted.control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone);
    hosted.control->ResizeGrid(rows, columns, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred);
    ResizeGridShape(floor.Grid(), 0, 0, 0, 0, false, qgse_SetNone);
    ResizeGridShape(floor.Grid(), rows, columns, 1, 1, true, qgse_SetAllDeferred);
    bench::releaseFreedMemory();
}

// GetCellValue of 200,000 deferred cells (10,000 rows of 20), each asked of the client as it
// is read, beside the same of the unguarded window and the same cells read through the table's
// model, which makes each value as it is asked. The rows have cells of their own (a first
// read, untimed, made them), made deferred again before each iteration: a read is the ask, its
// answer stored and handed back. ns_per_read, floor_ns_per_read and table_ns_per_read: the
// medians over one read.
constexpr LONG kReadRows = 10000;

void BM_DeferredRead(benchmark::State& state, Client client)
{
    HostedControl hosted;
    InstantModel model;
    NumberSink sink;
    UnguardedWindow floor;
    floor.resize(1920, 1080);
    AnswerBoth(hosted, floor, client, model, sink);
    const auto readAll = [](auto&& read) {
        VARIANT value;
        for (LONG row = 1; row <= kReadRows; ++row)
            for (LONG col = 1; col <= kColumns; ++col) {
                read(row, col, &value);
                VariantClear(&value);
            }
    };
    IQuarzelGridControl& control = *hosted.control;
    const auto program = [&] { readAll([&](LONG r, LONG c, VARIANT* v) { control.GetCellValue(r, c, v); }); };
    const auto unguarded = [&] { readAll([&](LONG r, LONG c, VARIANT* v) { floor.GetCellValue(r, c, v); }); };
    bench::TableViewFloor table(kReadRows + 1, kColumns + 1, QSize(1920, 1080), 20, 100);
    table.Model().AnswerNumbers();
    const auto tableReads = [&] {
        for (LONG row = 1; row <= kReadRows; ++row)
            for (LONG col = 1; col <= kColumns; ++col)
                benchmark::DoNotOptimize(table.Read(row, col));
    };
    DeferAll(hosted, floor, kReadRows + 1, kColumns + 1);
    program();
    unguarded();
    bench::BesideTwoFloors timing;
    for (auto _ : state) {
        control.InvalidateBlock(1, 1, kReadRows, kColumns, qgia_SetDeferredNoRedraw);
        floor.Grid().SetBlockDeferred(1, 1, kReadRows, kColumns);
        timing.run(state, program, unguarded, tableReads);
    }
    timing.report(state);
    constexpr double reads = double(kReadRows) * kColumns;
    state.counters["ns_per_read"] = state.counters["median_ms"].value * 1e6 / reads;
    state.counters["floor_ns_per_read"] = state.counters["floor_ms"].value * 1e6 / reads;
    state.counters["table_ns_per_read"] = state.counters["table_ms"].value * 1e6 / reads;
    hosted.control->put_GridValueModel(nullptr);
}
BENCHMARK_CAPTURE(BM_DeferredRead, Model, Client::Model)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(41);
BENCHMARK_CAPTURE(BM_DeferredRead, Sink, Client::Sink)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(41);

// A 1,000,000 x 20 grid of deferred cells fitted while a sink listens that has no values yet
// (the cells stay deferred, so every row is asked and still reads as the shared one): the
// heights of all rows (20,000,000 cells asked), the width of one column (1,000,000), beside
// the same fit of the unguarded window and the table's fit of the same rows or column, its
// model answering no value either. Each grid is emptied before the next side runs.
void BM_FitDeferredWithSink(benchmark::State& state, Fit fit)
{
    HostedControl hosted;
    InstantModel model;
    NumberSink sink(false);
    UnguardedWindow floor;
    AnswerBoth(hosted, floor, Client::Sink, model, sink);
    const VARIANT missing{};
    bench::TableViewFloor table(kLongRows, kColumns, QSize(1920, 1080), 20, 100);
    table.Model().AnswerNothing();
    bench::BesideTwoFloors timing;
    for (auto _ : state) {
        DeferAll(hosted, floor, kLongRows, kColumns);
        const double program = bench::seconds([&] {
            if (fit == Fit::Heights)
                hosted.control->RecalcHeights(0, kLongRows, missing);
            else
                hosted.control->RecalcWidths(3, 1, missing, missing);
        });
        hosted.control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone);
        bench::releaseFreedMemory();
        const double unguarded = bench::seconds([&] {
            gridengine::CGridWindowManager& grid = floor.Grid();
            const bool changed = fit == Fit::Heights ? grid.RecalcHeights(0, kLongRows, true)
                                                     : grid.RecalcWidths(3, 1, 1440, 2147483647);
            if (changed)
                grid.RecalcLayout();
        });
        ResizeGridShape(floor.Grid(), 0, 0, 0, 0, false, qgse_SetNone);
        const double tabled = bench::secondsOnReleasedHeap([&] {
            if (fit == Fit::Heights)
                table.FitRows();
            else
                table.FitColumn(3);
        });
        timing.add(state, program, unguarded, tabled);
    }
    timing.report(state);
}
BENCHMARK_CAPTURE(BM_FitDeferredWithSink, RecalcHeights, Fit::Heights)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_FitDeferredWithSink, RecalcWidthsOneColumn, Fit::OneColumn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

// The unguarded window shown as the control's window is: in a top-level of the host's size,
// at the same place and of the same size, its rows and columns as high and wide.
class ShownUnguarded
{
  public:
    explicit ShownUnguarded(HostedControl& hosted)
    {
        const QWidget& shown = hosted.Impl().GridWindow();
        top_.resize(hosted.host.size());
        window_.setParent(&top_);
        window_.setGeometry(QRect(shown.mapTo(shown.window(), QPoint(0, 0)), shown.size()));
        top_.show();
        QApplication::processEvents();
    }
    UnguardedWindow& Window() { return window_; }
    // Made like the control's grid: its size, every cell deferred, the same heights and widths.
    void ShapeAs(HostedControl& hosted, LONG rows, LONG columns)
    {
        const gridengine::CGridWindowManager& control = hosted.Impl().Grid();
        gridengine::CGridWindowManager& grid = window_.Grid();
        ResizeGridShape(grid, rows, columns, 1, 1, true, qgse_SetAllDeferred);
        for (LONG row = 0; row < rows; ++row)
            if (const int height = control.GetRowHeightPixels(row, true);
                height != grid.GetRowHeightPixels(row, true))
                grid.SetRowHeightPixels(row, height, true);
        for (LONG col = 0; col < columns; ++col)
            if (const int width = control.GetColWidthPixels(col, true);
                width != grid.GetColWidthPixels(col, true))
                grid.SetColWidthPixels(col, width, true);
        grid.RecalcLayout();
        window_.ScrollRowsTo(0, 0, true);
        QApplication::processEvents();
    }

  private:
    QWidget top_;
    UnguardedWindow window_;
};

// A scroll to the next screen of rows, never shown before, and its paint: cells all still
// deferred, asked of the model. Beside it the same step of the window before paint ahead (the
// unguarded window, which paints in Qt's one pass whatever it calls out) asking the same
// model, and the table's scroll with the same numbers. SetScrolledRows paints the new screen
// before it returns, as a scroll bar's step does, and so does the unguarded window's scroll;
// the table's scroll leaves its paint to the event loop, and its repaint paints it. Each side
// paints once.
void BM_ScreenFromModel(benchmark::State& state)
{
    HostedControl hosted;
    InstantModel model;
    hosted.control->put_Options(qgo_DefaultDeferred);
    hosted.control->ResizeGrid(kRows + 1, kColumns + 1, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred);
    hosted.control->put_GridValueModel(&model);
    LONG screen = 0;
    hosted.control->get_VisibleRowCount(&screen);
    ShownUnguarded unguarded(hosted);
    unguarded.Window().Answer(&model);
    unguarded.ShapeAs(hosted, kRows + 1, kColumns + 1);
    const auto table = hosted.Floor();
    table->Model().AnswerNumbers();
    bench::BesideTwoFloors timing;
    // Every side shows the first screen already.
    LONG first = 1 + screen;
    // A side's step must paint the screen it brought: every cell of it read once, the columns
    // wholly shown at least (the control also asks those the paint shows in part).
    const int shownColumns =
        hosted.Impl().GridWindow().ClientRect().right / hosted.Impl().Grid().GetColWidthPixels(1, true) - 1;
    const auto painted = [&](auto&& step) {
        const long before = model.reads;
        step();
        return model.reads - before >= long(screen) * shownColumns;
    };
    bool controlPainted = true, unguardedPainted = true;
    for (auto _ : state) {
        timing.run(
            state, [&] { controlPainted = painted([&] { hosted.control->SetScrolledRows(first); }); },
            [&] { unguardedPainted = painted([&] { unguarded.Window().ScrollRowsTo(first, 0, true); }); },
            [&] { table->ScreenFrom(first); });
        if (!controlPainted || !unguardedPainted) {
            state.SkipWithError(controlPainted ? "the unguarded window's scroll painted no new screen"
                                               : "the control's scroll painted no new screen");
            break;
        }
        first += screen;
    }
    timing.report(state);
    hosted.control->put_GridValueModel(nullptr);
}
BENCHMARK(BM_ScreenFromModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}
