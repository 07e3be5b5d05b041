// Start-up to the start page shown, and translating a window of 30 controls, on the
// offscreen platform against the built application folder.
#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/frmStart.h"
#include "core/modPrincipale.h"
#include "forms/form.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

const QString kAppFolder = QStringLiteral(TESMOCAD_APP_DIR);

void StartupToStartPage(benchmark::State& state)
{
    for (auto _ : state) {
        Main(kAppFolder);
        QCoreApplication::processEvents();
        state.PauseTiming();
        Windows::ReleaseAll();
        RilasciaGlobali();
        state.ResumeTiming();
    }
}
BENCHMARK(StartupToStartPage)->Unit(benchmark::kMillisecond);

void TranslateWindowOf30Controls(benchmark::State& state)
{
    AvviaServizi(kAppFolder);
    forms::Form window(QStringLiteral("frmStart"), 12000, 9045);
    const forms::ControlKind kinds[] = {forms::ControlKind::Label, forms::ControlKind::CommandButton,
                                        forms::ControlKind::Frame, forms::ControlKind::CheckBox,
                                        forms::ControlKind::TextBox};
    for (int i = 0; i < 30; ++i) {
        forms::Control& c = window.Add(kinds[i % 5], QStringLiteral("c%1").arg(i));
        c.DataField = c.Tag = QStringLiteral("d%1").arg(i % 9);
        if (kinds[i % 5] == forms::ControlKind::CommandButton)
            c.SetCaption(QStringLiteral("Button"));
    }
    for (auto _ : state) {
        traduzioni->linguaVideo = static_cast<int16_t>(1 - traduzioni->linguaVideo);
        benchmark::DoNotOptimize(traduzioni->Traduzioni(window));
    }
    RilasciaGlobali();
}
BENCHMARK(TranslateWindowOf30Controls)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
