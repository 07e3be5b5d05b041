// Plan printing on the 10,000-entity sheet: the whole drawing at 1 : 100 in metres printed to
// a PDF page (the job as the print dialog runs it, pens from the pen table), and the preview
// picture of that page.
#include "plan_sheet.h"

#include "output/printing/PenTable.h"
#include "output/printing/PlanPrintJob.h"

#include <QApplication>
#include <QPageSize>
#include <QPrinter>
#include <benchmark/benchmark.h>

namespace
{

PlanPrintChoices atOneToAHundred()
{
    PlanPrintChoices c;
    c.fit = PageFit::AtScale;
    c.scale = 100;
    c.unitMm = 1000;
    c.header = HeaderLine{"Piano terra", "Arial", 20, true, false, false, true};
    return c;
}

// A page the whole sheet fits on at 1 : 100.
QPageSize sheetPage()
{
    const grvocx::Box all = bench::Sheet::get().engine.DrawingExtents();
    const double w = (all.maxX - all.minX) * 10 + 40, h = (all.maxY - all.minY) * 10 + 80;
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter);
}

void BM_PrintSheetAtOneToAHundredToPdf(benchmark::State& state)
{
    grvocx::Grvocx& e = bench::Sheet::get().engine;
    penTable().setWidthMm(3, 0.35);
    const std::string file = (std::filesystem::temp_directory_path() / "plan-print-bench.pdf").string();
    const QPageSize page = sheetPage();
    state.counters["page_w_mm"] = page.size(QPageSize::Millimeter).width();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        printer.setPageSize(page);
        const QString error = printPlan(e, printer, atOneToAHundred(), {0, 0, 0, 0});
        if (!error.isEmpty())
            state.SkipWithError(error.toStdString().c_str());
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
}
BENCHMARK(BM_PrintSheetAtOneToAHundredToPdf)->Unit(benchmark::kMillisecond);

void BM_PreviewSheetAtOneToAHundred(benchmark::State& state)
{
    grvocx::Grvocx& e = bench::Sheet::get().engine;
    const QSizeF page = sheetPage().size(QPageSize::Millimeter);
    for (auto _ : state)
        benchmark::DoNotOptimize(previewPicture(e, page, 640, atOneToAHundred(), {0, 0, 0, 0}));
}
BENCHMARK(BM_PreviewSheetAtOneToAHundred)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
