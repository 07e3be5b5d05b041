// Plotting: exact scales on a picture of known resolution, the whole drawing fitted to a PDF
// page, the header text and frame, pen widths on paper, outputs that fail, and the drawing a
// plan sheet's plot hands to a page.
#include "primitive_log.h"
#include "view_support.h"

#include "grvocx/sample_sheet.h"
#include "grvocx/view/paper_output.h"

#include <QFile>
#include <QPrinter>

#include <cmath>
#include <fstream>
#include <sstream>

namespace grvocx::view::test
{
namespace
{

constexpr double kDpi = 300;
constexpr double kDotsPerMetre = kDpi / 0.0254;

class grvviewPlot : public EngineTest
{
  protected:
    void SetUp() override
    {
        openLayer(1, "lines");
        engine.SetLayerPen("0", 1, 1);
        engine.AddLine("L1", 0, 0, 10, 0); // 10 m
        engine.AddLine("L2", 0, 0, 0, 4);
        page = QImage(2480, 3508, QImage::Format_RGB32); // A4 at 300 dpi
        page.setDotsPerMeterX(std::lround(kDotsPerMetre));
        page.setDotsPerMeterY(std::lround(kDotsPerMetre));
        page.fill(Qt::white);
    }
    // Pixels of ink along a row.
    std::pair<int, int> inkAlongRow(int y) const
    {
        int first = -1, last = -1;
        for (int x = 0; x < page.width(); ++x)
            if (!isWhite(page.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
    QImage page;
};

TEST_F(grvviewPlot, AtOneToAHundredTenMetresMeasureTenCentimetres)
{
    PaperOutput out(page, DeviceUnits::Pixels);
    engine.SetOutputDC(out.handle());
    EXPECT_NEAR(engine.GetDeviceSize(4, 3), 2480, 1e-9);
    EXPECT_NEAR(engine.GetDeviceSize(4, 4), 3508, 1e-9);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    engine.PlotAtScale(100, 50, x1, y1, x2, y2, 1000, 100); // drawing units in metres
    ASSERT_TRUE(out.end());
    EXPECT_DOUBLE_EQ(x2 - x1, 10);
    // The 10 m line lies on the window's bottom edge: 4 m = 40 mm below the top at 100.
    const int row = static_cast<int>(std::lround(100 + 40 * kDpi / 25.4));
    auto [first, last] = inkAlongRow(row - 1);
    if (first < 0)
        std::tie(first, last) = inkAlongRow(row);
    ASSERT_GE(first, 0);
    const double measuredMm = (last - first + 1) * 25.4 / kDpi;
    EXPECT_NEAR(measuredMm, 100, 0.3);
    EXPECT_NEAR(first, 50, 1);
    double x = 10, y = 0;
    engine.WorldToDevice(x, y); // with the plot's transform
    EXPECT_NEAR(x, 50 + 100 * kDpi / 25.4, 1e-6);
    EXPECT_NEAR(y, 100 + 40 * kDpi / 25.4, 1e-6);
}

TEST_F(grvviewPlot, LineTypesAreSteppedInDevicePixelsOnPaper)
{
    openLayer(2, "bus");
    engine.SetLayerPen("0", 1, 1002); // dashed: dashes and gaps of 3 mm
    engine.AddLine("B1", 0, 2, 10, 2);
    engine.AddLine("B2", 5, 3, 1e12, 3); // far away: clipped before it reaches the device
    PaperOutput out(page, DeviceUnits::Pixels);
    engine.SetOutputDC(out.handle());
    double x1 = 0, y1 = 0, x2 = 10, y2 = 4;
    engine.PlotAtScale(100, 50, x1, y1, x2, y2, 1000, 100);
    ASSERT_TRUE(out.end());
    // y = 2 m lies 20 mm below the window's top edge at y = 4 m.
    const int row = static_cast<int>(100 + 20 * kDpi / 25.4);
    std::vector<int> runs; // lengths of ink and of white, alternating, from the first ink
    for (int dy : {0, 1}) {
        runs.clear();
        bool ink = false;
        for (int x = 40; x < page.width(); ++x) {
            const bool here = !isWhite(page.pixel(x, row + dy));
            if (runs.empty() && !here)
                continue;
            if (runs.empty() || here != ink)
                runs.push_back(0);
            ink = here;
            ++runs.back();
        }
        if (runs.size() > 4)
            break;
    }
    ASSERT_GT(runs.size(), 10u);
    const double unitPx = std::round(1.5 * kDpi / 25.4); // a dash is two units
    for (size_t i = 0; i + 2 < runs.size(); ++i)
        EXPECT_NEAR(runs[i], 2 * unitPx, 2) << i;
    // The far line runs to the window's right edge (100 mm from 50) and stops there.
    const int farRow = static_cast<int>(100 + 10 * kDpi / 25.4);
    const int rightEdge = static_cast<int>(50 + 100 * kDpi / 25.4);
    auto inkBetween = [&](int from, int to) {
        int n = 0;
        for (int dy : {-1, 0, 1})
            for (int x = from; x < to; ++x)
                n += !isWhite(page.pixel(x, farRow + dy));
        return n;
    };
    EXPECT_GT(inkBetween(rightEdge - 100, rightEdge), 30);
    EXPECT_EQ(inkBetween(rightEdge + 40, page.width()), 0);
}

TEST_F(grvviewPlot, TheWholeDrawingFitsTheRectangle)
{
    PaperOutput out(page, DeviceUnits::Pixels);
    engine.SetOutputDC(out.handle());
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // all zero: the whole drawing
    engine.PlotWindow(0, 0, 1000, 2000, x1, y1, x2, y2, 1);
    ASSERT_TRUE(out.end());
    // 10 x 4 in a 2000 x 1000 rectangle: 200 pixels a unit, the window grows to 10 x 5.
    EXPECT_DOUBLE_EQ(x2 - x1, 10);
    EXPECT_DOUBLE_EQ(y2 - y1, 5);
    auto [first, last] = inkAlongRow(899);
    if (first < 0)
        std::tie(first, last) = inkAlongRow(900);
    EXPECT_NEAR(first, 0, 1);
    EXPECT_NEAR(last, 2000, 2);
    EXPECT_EQ(engine.GetLastPen() + 1, 2000);
}

TEST_F(grvviewPlot, PenWidthsShowOnPaper)
{
    const struct {
        bool use;
        double width; // tenths of a millimetre
        double expectedPx;
    } cases[] = {{false, 7, 1}, {true, 1, 0.1 * kDpi / 25.4}, {true, 7, 0.7 * kDpi / 25.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        page.fill(Qt::white);
        PaperOutput out(page, DeviceUnits::Pixels);
        engine.SetOutputDC(out.handle());
        engine.SetPenWidth(1, c.width);
        engine.UsePenWidths(c.use ? 1 : 0);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        engine.PlotAtScale(100, 100, x1, y1, x2, y2, 1000, 100);
        ASSERT_TRUE(out.end());
        const int column = 100 + 500; // across the 10 m line, half-way
        int thick = 0;
        for (int y = 0; y < page.height(); ++y)
            thick += !isWhite(page.pixel(column, y));
        EXPECT_NEAR(thick, std::max(1.0, c.expectedPx), 2.5);
    }
}

TEST_F(grvviewPlot, AFittedPdfPageWithHeaderAndFrame)
{
    const std::string file = (dir.path() / "plan.pdf").string();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    PaperOutput out(printer, DeviceUnits::Millimetres);
    engine.SetOutputDC(out.handle());
    const double w = engine.GetDeviceSize(4, 3), h = engine.GetDeviceSize(4, 4);
    EXPECT_GT(w, 150); // millimetres of an A4 or Letter page less margins
    EXPECT_GT(h, 200);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    engine.PlotWindow(21, 0, h, w, x1, y1, x2, y2, 1);
    engine.SetDeviceFont("Sans Serif", 20, 0, 1 + 4);
    engine.DrawDeviceText(1, 5, "Ground floor");
    engine.DrawDeviceFrame(-9, 0, 11, engine.GetLastPen() + 1, 0);
    ASSERT_TRUE(out.end()) << out.errorText().toStdString();
    QFile pdf(QString::fromStdString(file));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray content = pdf.readAll();
    EXPECT_TRUE(content.startsWith("%PDF"));
    EXPECT_GT(content.size(), 1000);
}

TEST_F(grvviewPlot, FailuresAreReportedNotPrintedEmpty)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // No output chosen, an unknown handle, no screen output.
    EXPECT_THROW(engine.PlotWindow(0, 0, 10, 10, x1, y1, x2, y2, 1), GrvocxError);
    EXPECT_THROW(engine.SetOutputDC(987654), GrvocxError);
    engine.SetScreenOutput(1);
    EXPECT_THROW(engine.GetDeviceSize(4, 3), GrvocxError);
    engine.SetScreenOutput(0);

    // A printer whose file cannot be written: begin fails, and so does every plot on it.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir.path() / "no-such-folder" / "x.pdf").string()));
    PaperOutput out(printer, DeviceUnits::Millimetres);
    EXPECT_FALSE(out.begin());
    EXPECT_FALSE(out.errorText().isEmpty());
    engine.SetOutputDC(out.handle());
    EXPECT_THROW(engine.PlotWindow(0, 0, 10, 10, x1, y1, x2, y2, 1), GrvocxError);
    EXPECT_THROW(engine.DrawDeviceText(0, 0, "header"), GrvocxError);
    EXPECT_THROW(engine.GetDeviceSize(4, 5), GrvocxError);

    // An output that went away is no longer reachable by its handle.
    int32_t handle = 0;
    {
        PaperOutput gone(page, DeviceUnits::Pixels);
        handle = gone.handle();
    }
    EXPECT_EQ(outputFromHandle(handle), nullptr);
}

TEST_F(grvviewPlot, TheScreenOutputIsFinishedWhenSwitchedOff)
{
    const std::string file = (dir.path() / "screen.pdf").string();
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    PaperOutput screen(printer, DeviceUnits::Millimetres);
    engine.setScreenOutput(&screen);
    engine.SetScreenOutput(1);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    engine.PlotWindow(0, 0, engine.GetDeviceSize(4, 4), engine.GetDeviceSize(4, 3), x1, y1, x2, y2, 1);
    EXPECT_TRUE(screen.active());
    engine.SetScreenOutput(0);
    EXPECT_FALSE(screen.active());
    EXPECT_GT(QFile(QString::fromStdString(file)).size(), 500);
}

// Lines of two logs are the same when their words are, numbers within a millionth (a last
// digit may differ between builds).
bool sameLine(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string u, v;
    while (x >> u) {
        if (!(y >> v))
            return false;
        if (u == v)
            continue;
        char* endU = nullptr;
        char* endV = nullptr;
        const double p = std::strtod(u.c_str(), &endU), q = std::strtod(v.c_str(), &endV);
        if (*endU || *endV || std::abs(p - q) > 1e-6 * std::max({1.0, std::abs(p), std::abs(q)}))
            return false;
    }
    return !(y >> v);
}

// A plan sheet (units with their texts and accessories, dashed network lines, a room, labels
// aligned several ways) plotted whole and through a window that cuts through units and lines,
// as a PDF page gets it: every primitive with the pen, brush, transform, font and clip in
// effect. The log was taken from the plot as it was first built; making the plot cheaper must
// not change what the page shows.
TEST_F(grvviewPlot, APlanSheetPlotsTheSameDrawing)
{
    engine.NewDrawing();
    buildSampleSheet(engine, dir.base("sheet"), blockLibrary(), SampleSize{4, 3, 1, 2});
    usePlanPens(engine);
    engine.SetPenWidth(3, 5);
    engine.SetCurrentLayer(plan_layer::Labels);
    engine.AddText("C1", 3, 2, "CM", 0.5, 1, 0, "Centred");
    engine.AddText("R1", 3, 1, "RT", 0.4, 0.8, 30, "Right");
    const Box all = engine.DrawingExtents();
    const Box windows[] = {{0, 0, 0, 0}, // the whole drawing
                           {all.minX + (all.maxX - all.minX) * 0.3, all.minY + (all.maxY - all.minY) * 0.2,
                            all.minX + (all.maxX - all.minX) * 0.6, all.minY + (all.maxY - all.minY) * 0.7}};
    std::vector<std::string> log;
    for (const Box& w : windows) {
        PrimitiveLog page(QSize(3508, 2480), 300); // A4 across
        PaperOutput out(page, DeviceUnits::Millimetres);
        engine.SetOutputDC(out.handle());
        engine.UsePenWidths(1);
        double x1 = w.minX, y1 = w.minY, x2 = w.maxX, y2 = w.maxY;
        engine.PlotWindow(10, 10, engine.GetDeviceSize(4, 4) - 10, engine.GetDeviceSize(4, 3) - 10, x1, y1,
                          x2, y2, 1);
        ASSERT_TRUE(out.end());
        engine.SetOutputDC(0);
        log.push_back("page");
        log.insert(log.end(), page.lines().begin(), page.lines().end());
    }
    const std::string kept = std::string(GRVVIEW_TEST_DATA) + "/plot_log.txt";
    std::ifstream in(kept);
    ASSERT_TRUE(in) << kept;
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);)
        expected.push_back(line);
    ASSERT_GT(expected.size(), 50u);
    for (size_t i = 0; i < std::min(log.size(), expected.size()); ++i)
        ASSERT_TRUE(sameLine(log[i], expected[i]))
            << "primitive " << i << "\n is   " << log[i] << "\n was  " << expected[i];
    EXPECT_EQ(log.size(), expected.size());
}

} // namespace
} // namespace grvocx::view::test
