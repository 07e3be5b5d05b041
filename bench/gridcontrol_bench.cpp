// Grid control timings, hosted and active in a full-HD container window offscreen: one
// screen painted from a value model over 100,000 deferred rows, and filling 100,000 x 20
// cells through the control's interface by vtable and by IDispatch::Invoke.
#include "qt_bench_main.h"
#include "quarzel_grid_control.h"

#include "com/module.h"
#include "uilib/control/control_host.h"

#include <QApplication>

#include <memory>

namespace
{
com::ModuleBase benchModule;
}
com::ModuleBase& com::ThisModule() { return benchModule; }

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
        value->vt = VT_I4;
        value->lVal = row * 100 + col;
        return S_OK;
    }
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

    uilib::ControlHost host;
    CComPtr<IQuarzelGridControl> control;
};

// One paint of a screen whose cells are all still deferred: each time the next screen of
// rows, never shown before.
void BM_ScreenFromModel(benchmark::State& state)
{
    HostedControl hosted;
    InstantModel model;
    hosted.control->put_Options(qgo_DefaultDeferred);
    hosted.control->ResizeGrid(kRows + 1, kColumns + 1, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred);
    hosted.control->put_GridValueModel(&model);
    LONG screen = 0;
    hosted.control->get_VisibleRowCount(&screen);
    LONG first = 1;
    for (auto _ : state) {
        state.PauseTiming();
        hosted.control->SetScrolledRows(first);
        first += screen;
        state.ResumeTiming();
        hosted.Impl().GridWindow().repaint();
    }
    hosted.control->put_GridValueModel(nullptr);
}
BENCHMARK(BM_ScreenFromModel)->Unit(benchmark::kMillisecond)->Iterations(200);

// 100,000 rows of 20 values each, by the interface's vtable.
void BM_SetCellValueByVtable(benchmark::State& state)
{
    HostedControl hosted;
    VARIANT value{};
    value.vt = VT_I4;
    for (auto _ : state)
        for (LONG row = 1; row <= kRows; ++row)
            for (LONG col = 1; col <= kColumns; ++col) {
                value.lVal = row + col;
                hosted.control->SetCellValue(row, col, value);
            }
}
BENCHMARK(BM_SetCellValueByVtable)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same through IDispatch::Invoke, as a late-bound client calls it.
void BM_SetCellValueByInvoke(benchmark::State& state)
{
    HostedControl hosted;
    VARIANT arguments[3] = {};
    for (VARIANT& a : arguments)
        a.vt = VT_I4;
    DISPPARAMS params{arguments, nullptr, 3, 0};
    for (auto _ : state)
        for (LONG row = 1; row <= kRows; ++row)
            for (LONG col = 1; col <= kColumns; ++col) {
                // Arguments last first.
                arguments[2].lVal = row;
                arguments[1].lVal = col;
                arguments[0].lVal = row + col;
                hosted.control->Invoke(DISPID_QG_SET_CELL_VALUE, IID{}, 0, DISPATCH_METHOD, &params, nullptr,
                                       nullptr, nullptr);
            }
}
BENCHMARK(BM_SetCellValueByInvoke)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return bench::runWithQt<QApplication>(argc, argv); }
