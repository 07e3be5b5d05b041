// The drawing view on the plan sheet of 10,000 entities: a full repaint of the fitted sheet
// into a picture of a screen's size, a pan or zoom step as the user makes it (the view paints
// everything again), and the sheet plotted to a PDF page.
#include "plan_sheet.h"
#include "grvocx/view/paper_output.h"
#include "grvocx/view/renderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <benchmark/benchmark.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace grvocx;
using bench::kLayers;
using bench::Sheet;

namespace
{

void paintAll(view::Renderer& r, QImage& image, const ViewTransform& t, bool devicePrimitives = false)
{
    QPainter p(&image);
    r.paintBackground(p, Sheet::get().engine, image.rect());
    view::RenderOptions o;
    o.devicePrimitives = devicePrimitives;
    for (int layer : kLayers)
        r.paintLayer(p, Sheet::get().engine, layer, t, o);
}

// Arguments: picture width and height; 1 to draw lines, outlines and arcs through the clipped
// device primitives (as paper does) instead of the painter's own batches.
void BM_RepaintFittedSheet(benchmark::State& state)
{
    Grvocx& e = Sheet::get().engine;
    QImage image(state.range(0), state.range(1), QImage::Format_RGB32);
    view::Renderer r;
    const ViewTransform t = placeWindow(e.DrawingExtents(), 0, 0, image.width(), image.height());
    const bool primitives = state.range(2) != 0;
    paintAll(r, image, t, primitives); // prepared once, as the view keeps it
    for (auto _ : state)
        paintAll(r, image, t, primitives);
}
BENCHMARK(BM_RepaintFittedSheet)
    ->Args({1600, 1000, 0})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond);

// One wheel notch in, then out again, about a point off the centre; and a pan by 40 pixels.
void BM_ZoomOrPanStep(benchmark::State& state)
{
    Grvocx& e = Sheet::get().engine;
    QImage image(1920, 1080, QImage::Format_RGB32);
    view::Renderer r;
    const Box all = fitWindow(e.DrawingExtents(), image.width(), image.height());
    const Point at{all.minX + (all.maxX - all.minX) * 0.3, all.minY + (all.maxY - all.minY) * 0.6};
    Box window = all;
    int step = 0;
    paintAll(r, image, placeWindow(window, 0, 0, image.width(), image.height()));
    for (auto _ : state) {
        const double unit = (window.maxX - window.minX) / image.width();
        switch (step++ % 3) {
        case 0:
            window = zoomAbout(window, at, 1.25);
            break;
        case 1:
            window = panWindow(window, 40 * unit, 0);
            break;
        default:
            window = zoomAbout(panWindow(window, -40 * unit, 0), at, 0.8);
            break;
        }
        paintAll(r, image, placeWindow(window, 0, 0, image.width(), image.height()));
    }
}
BENCHMARK(BM_ZoomOrPanStep)->Unit(benchmark::kMillisecond);

void BM_PlotSheetToPdfPage(benchmark::State& state)
{
    Grvocx& e = Sheet::get().engine;
    const std::string file = (fs::temp_directory_path() / "grvview-bench.pdf").string();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        printer.setPageOrientation(QPageLayout::Landscape);
        view::PaperOutput out(printer, view::DeviceUnits::Millimetres);
        e.SetOutputDC(out.handle());
        e.UsePenWidths(1);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        e.PlotWindow(0, 0, e.GetDeviceSize(4, 4), e.GetDeviceSize(4, 3), x1, y1, x2, y2, 1);
        if (!out.end())
            state.SkipWithError("the PDF was not written");
        e.SetOutputDC(0);
    }
    std::error_code ec;
    fs::remove(file, ec);
}
BENCHMARK(BM_PlotSheetToPdfPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
