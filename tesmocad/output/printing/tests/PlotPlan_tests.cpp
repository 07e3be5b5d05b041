// The plan on paper as the job prints it and as the preview shows it: exact scales on layers
// of every unit, the header band with its frame above the drawing, pen widths from the pen
// table, the preview's proportions, and the windows and outputs that cannot be printed.
#include "output/printing/PenTable.h"
#include "output/printing/PlanPrintJob.h"
#include "output/printing/PlanPrintSettings.h"
#include "output/printing/PlotPlan.h"
#include "output/printing/PrinterDialog.h"
#include "pdf_page.h"

#include "grvocx/tests/test_support.h"

#include <QFile>
#include <QPageSize>
#include <QPrinter>

using namespace printing_test;

namespace
{

constexpr double kPxPerMm = kPdfDpi / 25.4;

class PlotPlanTest : public grvocx::test::EngineTest
{
  protected:
    void SetUp() override
    {
        openLayer(1, "plan");
        engine.SetLayerPen("0", 7, 1); // white on screen, black on paper
        penTable().reset();
    }
    void TearDown() override { penTable().reset(); }

    QString pdfPath(const char* name) const { return QString::fromStdString(dir.base(name)); }

    // A PDF printer on an A4 portrait page.
    std::unique_ptr<QPrinter> pdfPrinter(const QString& file) const
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(QPageLayout::Portrait);
        return printer;
    }

    // Prints and reads the page back.
    QImage printed(const PlanPrintChoices& choices, const grvocx::Box& window = {0, 0, 0, 0},
                   const char* name = "page.pdf")
    {
        auto printer = pdfPrinter(pdfPath(name));
        const QString error = printPlan(engine, *printer, choices, window);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        QImage page = renderPdf(pdfPath(name));
        EXPECT_FALSE(page.isNull()) << "pdftoppm could not render the page";
        return page;
    }
};

// Ten metres drawn in the layer's unit, printed at 1 : 100: ten centimetres on paper.
struct UnitCase {
    const char* name;
    double unitMm;    // millimetres of one drawing unit
    double tenMetres; // ten metres in drawing units
};

void PrintTo(const UnitCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlotPlanScaleTest : public PlotPlanTest, public ::testing::WithParamInterface<UnitCase>
{
};

TEST_P(PlotPlanScaleTest, TenMetresAtOneToAHundredMeasureTenCentimetres)
{
    const UnitCase& c = GetParam();
    engine.AddLine("L", 0, 0, c.tenMetres, 0);
    engine.AddLine("M", 0, 0, 0, c.tenMetres / 4); // gives the window a height
    PlanPrintChoices choices;
    choices.fit = PageFit::AtScale;
    choices.scale = 100;
    choices.unitMm = c.unitMm;
    const QImage page = printed(choices);
    ASSERT_FALSE(page.isNull());
    const QRect ink = inkBounds(page);
    EXPECT_NEAR(ink.width() / kPxPerMm, 100, 0.5);
    EXPECT_NEAR(ink.height() / kPxPerMm, 25, 0.5);
    // Centred on the page (the printable area is centred on an A4 sheet).
    EXPECT_NEAR(ink.center().x() / kPxPerMm, 210 / 2.0, 3);
}

INSTANTIATE_TEST_SUITE_P(, PlotPlanScaleTest,
                         ::testing::Values(UnitCase{"Metres", 1000, 10}, UnitCase{"Centimetres", 10, 1000},
                                           UnitCase{"Millimetres", 1, 10000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotPlanTest, WholeSheetWithAFramedHeaderPutsTheDrawingBelowTheBand)
{
    // A square outline: its top edge shows where the drawing starts.
    engine.AddLine("A", 0, 0, 10, 0);
    engine.AddLine("B", 10, 0, 10, 10);
    engine.AddLine("C", 10, 10, 0, 10);
    engine.AddLine("D", 0, 10, 0, 0);
    PlanPrintChoices choices;
    choices.fit = PageFit::WholeSheet;
    choices.header = HeaderLine{"TEST", "Arial", 20, false, false, false, true};
    const char* file = "header.pdf";
    const QImage page = printed(choices, {0, 0, 0, 0}, file);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(pdfText(pdfPath(file)).contains(QStringLiteral("TEST")));

    // The frame: the first row of ink runs across the page, as does the band's bottom edge.
    const QRect all = inkBounds(page);
    const double line = 20 * 25.4 / 72 * kPxPerMm; // the header's font height
    auto rowInk = [&](int y) {
        int n = 0;
        for (int x = 0; x < page.width(); ++x)
            n += inked(page.pixel(x, y));
        return n;
    };
    const int frameTop = all.top();
    EXPECT_GT(rowInk(frameTop + 1), page.width() / 2);
    const int frameBottom = frameTop + static_cast<int>(std::lround(1.5 * line));
    int across = 0;
    for (int y = frameBottom - 3; y <= frameBottom + 3; ++y)
        across = std::max(across, rowInk(y));
    EXPECT_GT(across, page.width() / 2);
    // The text inside the frame, the drawing only below the band.
    EXPECT_GT(inkBounds(page, QRect(0, frameTop + 4, page.width(), frameBottom - frameTop - 8)).height(), 0);
    const QRect below = inkBounds(page, QRect(0, frameBottom + 4, page.width(), page.height()));
    EXPECT_GE(below.top(), frameTop + 1.75 * line - 3);
    // The drawing is square and as wide as fits below the band.
    EXPECT_NEAR(below.width(), below.height(), 4);
}

TEST_F(PlotPlanTest, APenOfThePenTablePrintsAndPreviewsAtItsWidth)
{
    engine.SetLayerPen("0", 3, 1);
    engine.AddLine("V", 0, 0, 0, 10);
    engine.AddLine("H", 0, 0, 5, 0);
    penTable().setWidthMm(3, 0.5);
    PlanPrintChoices choices;
    choices.fit = PageFit::AtScale;
    choices.scale = 100;
    choices.unitMm = 1000;

    const QImage page = printed(choices);
    ASSERT_FALSE(page.isNull());
    const QRect ink = inkBounds(page);
    EXPECT_NEAR(strokeWidthAcrossRow(page, ink.center().y()) / kPxPerMm, 0.5, 0.1);

    const QSizeF a4(190, 277);
    const QImage preview = previewPicture(engine, a4, 1400, choices, {0, 0, 0, 0});
    const double pxPerMm = preview.logicalDpiX() / 25.4;
    const QRect seen = inkBounds(preview);
    EXPECT_NEAR(strokeWidthAcrossRow(preview, seen.center().y()) / pxPerMm, 0.5, 0.15);
    // The same page in small: ten centimetres of line at 1 : 100.
    EXPECT_NEAR(seen.height() / pxPerMm, 100, 1);

    penTable().setWidthMm(3, std::nullopt); // as drawn: the thinnest pen
    const QImage thin = previewPicture(engine, a4, 1400, choices, {0, 0, 0, 0});
    EXPECT_LT(strokeWidthAcrossRow(thin, seen.center().y()), 1.5);
}

TEST_F(PlotPlanTest, ThePreviewHasThePagesProportions)
{
    engine.AddLine("L", 0, 0, 10, 5);
    for (QSizeF page : {QSizeF(190, 277), QSizeF(277, 190), QSizeF(400, 100)}) {
        SCOPED_TRACE(page.width());
        const QImage preview = previewPicture(engine, page, 700, {}, {0, 0, 0, 0});
        EXPECT_NEAR(preview.height(), 700, 4);
        EXPECT_NEAR(static_cast<double>(preview.height()) / preview.width(), page.height() / page.width(),
                    0.01);
        EXPECT_FALSE(inkBounds(preview).isEmpty());
    }
}

TEST_F(PlotPlanTest, WindowsAndChoicesThatCannotBePrintedAreRefusedBeforeTheDocument)
{
    engine.AddLine("L", 0, 0, 10, 5);
    const struct {
        const char* what;
        grvocx::Box window;
        PageFit fit;
        double scale, unitMm, reduction;
    } cases[] = {
        {"no width", {3, 0, 3, 5}, PageFit::WholeSheet, 100, 1000, 2},
        {"no height", {0, 2, 10, 2}, PageFit::AtScale, 100, 1000, 2},
        {"scale 0", {0, 0, 0, 0}, PageFit::AtScale, 0, 1000, 2},
        {"scale below 0", {0, 0, 0, 0}, PageFit::AtScale, -5, 1000, 2},
        {"no unit", {0, 0, 0, 0}, PageFit::AtScale, 100, 0, 2},
        {"reduction below 1", {0, 0, 0, 0}, PageFit::Reduced, 100, 1000, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlanPrintChoices choices;
        choices.fit = c.fit, choices.scale = c.scale, choices.unitMm = c.unitMm,
        choices.reduction = c.reduction;
        const QString file = pdfPath("refused.pdf");
        auto printer = pdfPrinter(file);
        EXPECT_FALSE(printPlan(engine, *printer, choices, c.window).isEmpty());
        EXPECT_THROW(previewPicture(engine, {190, 277}, 300, choices, c.window), PlanPrintError);
        EXPECT_EQ(engine.outputMode(), 0);
    }
    // Scale 1 : 0.5 is a scale.
    PlanPrintChoices half;
    half.fit = PageFit::AtScale, half.scale = 0.5;
    EXPECT_NO_THROW(previewPicture(engine, {190, 277}, 300, half, {0, 0, 0, 0}));
}

TEST_F(PlotPlanTest, AnEmptyDrawingAndAPrinterThatFailsGiveAMessage)
{
    auto printer = pdfPrinter(pdfPath("empty.pdf"));
    EXPECT_FALSE(printPlan(engine, *printer, {}, {0, 0, 0, 0}).isEmpty());
    EXPECT_FALSE(QFile::exists(pdfPath("empty.pdf")));

    engine.AddLine("L", 0, 0, 10, 5);
    auto broken = pdfPrinter(pdfPath("no-such-folder/x.pdf"));
    EXPECT_FALSE(printPlan(engine, *broken, {}, {0, 0, 0, 0}).isEmpty());
    // The engine is left without an output either way.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_THROW(engine.PlotWindow(0, 0, 10, 10, x1, y1, x2, y2, 1), grvocx::GrvocxError);
}

TEST_F(PlotPlanTest, APickedWindowIsKeptOnlyWhenBothCornersWereGiven)
{
    PlanPrintSettings settings;
    user.point(1, 2);
    user.cancel();
    EXPECT_FALSE(pickPrintWindow(engine, settings).has_value());
    EXPECT_FALSE(settings.finestraScelta);
    EXPECT_EQ(settings.stampaX1, 0);

    user.point(1, 2);
    user.point(1, 9); // no width: given back to be refused, not kept
    EXPECT_TRUE(pickPrintWindow(engine, settings).has_value());
    EXPECT_FALSE(settings.finestraScelta);

    user.point(1, 2);
    user.point(7, 9);
    EXPECT_TRUE(pickPrintWindow(engine, settings).has_value());
    EXPECT_TRUE(settings.finestraScelta);
    EXPECT_EQ(settings.stampaX2, 7);
    EXPECT_EQ(settings.stampaY2, 9);
    // The second corner is asked with a rectangle from the first.
    const auto& asked = user.requests();
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[3].prompt, kPromptSecondCorner);
    ASSERT_TRUE(asked[3].base.has_value());
    EXPECT_EQ(asked[3].base->x, 1);
    EXPECT_EQ(asked[3].band, grvocx::RubberBand::Rectangle);
}

TEST_F(PlotPlanTest, ACancelledPrinterDialogKeepsThePrinterChosenBefore)
{
    PlanPrintSettings settings;
    ScriptedPrinterDialog dialog;
    dialog.cancel();
    EXPECT_FALSE(ensurePrinter(settings, nullptr));
    EXPECT_FALSE(settings.stampante);

    dialog.pdf(pdfPath("first.pdf"));
    EXPECT_TRUE(ensurePrinter(settings, nullptr));
    ASSERT_TRUE(settings.stampante);
    EXPECT_TRUE(ensurePrinter(settings, nullptr)); // chosen: no dialog
    EXPECT_EQ(dialog.shown(), 2);

    dialog.cancel();
    EXPECT_FALSE(choosePrinter(settings, nullptr));
    ASSERT_TRUE(settings.stampante);
    EXPECT_EQ(settings.stampante->outputFileName(), pdfPath("first.pdf"));
}

} // namespace
