// The plan window on a layer of 2,000 indoor units, 300 networks and 500 rooms (the fixture of
// layer_bench_fixture.h): opening the layer up to the window's first paint, and one click in an
// insert mode and in a pick mode, each with the redraw it causes.
#include "layer_bench_fixture.h"

#include "core/Windows.h"
#include "forms/testing.h"
#include "grvocx/view/grvocx_view.h"
#include "plan/window/frmPianta.h"

#include <QApplication>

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
}

void closeWithoutSaving(frmPianta& plan, BenchFolder& f)
{
    plan.ScaricaSenzaSalvare();
    plan.RilasciaAdattatore(*edificio->CAD);
    edificio->CAD->schema = &f.engine;
}

void OpenLayerToFirstPaint(benchmark::State& state)
{
    BenchFolder& f = folder();
    clsLayer& layer = benchLayer();
    frmPianta& plan = Windows::Get<frmPianta>();
    for (auto _ : state) {
        openAndPaint(plan, layer, f.base(layer));
        state.PauseTiming();
        closeWithoutSaving(plan, f);
        state.ResumeTiming();
    }
    state.counters["units"] = layer.nUI();
}
BENCHMARK(OpenLayerToFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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

void ClickInsertUnit(benchmark::State& state)
{
    OpenPlan open;
    // One slot is freed: the layer's 2,000 slots are full.
    open.layer().curui = &open.layer().ui(open.layer().nUI());
    removeCurrentUnit(open.layer());
    open.plan().cmdIcon_Click(2); // insertUI
    int64_t placed = 0;
    for (auto _ : state) {
        open.click(5, 5);
        state.PauseTiming();
        placed += open.layer().curui ? 1 : 0;
        removeCurrentUnit(open.layer());
        open.messages().Clear();
        state.ResumeTiming();
    }
    // Every click placed its unit.
    state.counters["placed"] = benchmark::Counter(static_cast<double>(placed) / state.iterations());
}
BENCHMARK(ClickInsertUnit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void ClickPickToDelete(benchmark::State& state)
{
    OpenPlan open;
    open.plan().cmdIcon_Click(1); // Delete: pick with highlight, then the question
    int k = 0;
    for (auto _ : state) {
        open.messages().Answer(forms::msg::No);
        const int unit = k++ % 2000;
        open.click((unit % 50) * 10.0, (unit / 50) * 10.0);
        state.PauseTiming();
        open.messages().Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(ClickPickToDelete)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The windows and the services go while the application object still exists.
    Windows::ReleaseAll();
    bench::benchFolder.reset();
    benchmark::Shutdown();
    return 0;
}
