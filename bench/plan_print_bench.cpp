// Plan printing on the 10,000-entity sheet: the whole drawing at 1 : 100 in metres printed to
// a PDF page (the job as the print dialog runs it, pens from the pen table), and the preview
// picture of that page. Each beside its floor: the same primitives, recorded once from the
// plot, drawn again by a plain QPainter loop on the same kind of page or picture.
#include "painter_floor.h"
#include "paired_timing.h"
#include "plan_sheet.h"

#include "output/printing/PenTable.h"
#include "output/printing/PlanPrintJob.h"
#include "output/printing/PlotPlan.h"

#include "grvocx/view/paper_output.h"

#include <QApplication>
#include <QPageSize>
#include <QPrinter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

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

// The page on a PDF file as the print dialog's printer has it.
std::unique_ptr<QPrinter> pdfPrinter(const std::string& file, const QPageSize& page)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file));
    printer->setPageSize(page);
    return printer;
}

// The plan plotted on a device as printPlan and previewPicture plot it, for the floor's
// recording.
void plotOn(grvocx::Grvocx& e, QPaintDevice& device, grvocx::view::DeviceUnits units)
{
    grvocx::view::PaperOutput out(device, units);
    plotPlan(e, out, out.handle(), atOneToAHundred(), {0, 0, 0, 0});
    out.end();
}

// Floor: the page's primitives drawn by a plain QPainter on a new PDF printer of the same
// page, texts shaped as they are drawn (a print draws each text once).
void BM_PrintSheetAtOneToAHundredToPdf(benchmark::State& state)
{
    grvocx::Grvocx& e = bench::Sheet::get().engine;
    penTable().setWidthMm(3, 0.35);
    const std::string file = (std::filesystem::temp_directory_path() / "plan-print-bench.pdf").string();
    const std::string floorFile = (std::filesystem::temp_directory_path() / "plan-print-floor.pdf").string();
    const QPageSize page = sheetPage();
    state.counters["page_w_mm"] = page.size(QPageSize::Millimeter).width();
    const bench::PainterFloor floor(*pdfPrinter(floorFile, page), [&](QPaintDevice& device) {
        plotOn(e, device, grvocx::view::DeviceUnits::Millimetres);
    });
    bench::Paired timing;
    for (auto _ : state) {
        timing.run(
            state,
            [&] {
                auto printer = pdfPrinter(file, page);
                const QString error = printPlan(e, *printer, atOneToAHundred(), {0, 0, 0, 0});
                if (!error.isEmpty())
                    state.SkipWithError(error.toStdString().c_str());
            },
            [&] { floor.replay(*pdfPrinter(floorFile, page)); });
    }
    timing.report(state);
    state.counters["primitives"] = static_cast<double>(floor.primitives());
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(floorFile, ec);
}
BENCHMARK(BM_PrintSheetAtOneToAHundredToPdf)->UseManualTime()->Unit(benchmark::kMillisecond);

// A white picture of the preview's size and resolution, as previewPicture makes it.
QImage previewCanvas(QSizeF pageMm, int heightPx)
{
    const int dpi = std::max(1, static_cast<int>(std::lround(heightPx * 25.4 / pageMm.height())));
    QImage picture(std::max(1, static_cast<int>(std::lround(heightPx * pageMm.width() / pageMm.height()))),
                   heightPx, QImage::Format_RGB32);
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    picture.fill(Qt::white);
    return picture;
}

// Floor: a white picture of the same size and resolution, the preview's primitives drawn on it
// by a plain QPainter, texts shaped as they are drawn.
void BM_PreviewSheetAtOneToAHundred(benchmark::State& state)
{
    grvocx::Grvocx& e = bench::Sheet::get().engine;
    const QSizeF page = sheetPage().size(QPageSize::Millimeter);
    const int heightPx = 640;
    const bench::PainterFloor floor(previewCanvas(page, heightPx), [&](QPaintDevice& device) {
        plotOn(e, device, grvocx::view::DeviceUnits::Pixels);
    });
    bench::Paired timing;
    for (auto _ : state) {
        timing.run(
            state,
            [&] {
                benchmark::DoNotOptimize(previewPicture(e, page, heightPx, atOneToAHundred(), {0, 0, 0, 0}));
            },
            [&] {
                QImage picture = previewCanvas(page, heightPx);
                floor.replay(picture);
                benchmark::DoNotOptimize(picture);
            });
    }
    timing.report(state);
    state.counters["primitives"] = static_cast<double>(floor.primitives());
}
BENCHMARK(BM_PreviewSheetAtOneToAHundred)->UseManualTime()->Unit(benchmark::kMillisecond);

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
