// The printed bill of materials of a 2,000-unit layer: the report work tables rebuilt from
// the totals queries, then the report laid out and written to a PDF file. Beside its floor:
// the same tables rebuilt and read through the SQLite C API (bom_floor.h), and the report's
// pages, recorded once, drawn by a plain QPainter on a PDF of the same page size.
#include "bom_floor.h"
#include "layer_bench_fixture.h"
#include "painter_floor.h"
#include "paired_timing.h"

#include "core/AppSettings.h"
#include "core/clsTraduzioni.h"
#include "output/bom/PuntaDatabase.h"
#include "output/bom/ReportDistinta.h"
#include "output/bom/clsPrint_Tesmo.h"
#include "report/document.h"
#include "report/output.h"
#include "report/report.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <memory>

#include <benchmark/benchmark.h>

namespace
{

using bench::BenchFolder;

// The bench layer with the accessories a real plant has: serial cards, user interfaces,
// valve boards, probes and a few super masters.
BenchFolder& plantFolder()
{
    static bool equipped = false;
    BenchFolder& f = bench::folder();
    if (!equipped) {
        edificio->dbProgetti().Execute(QStringLiteral(
            "UPDATE UInterne SET SerialCard = 2 + (ID % 2), Interface = 1 + (ID % 3), SV = ID % 3, "
            "NumeroSonde = 1 + (ID % 3), SuperMaster = CASE WHEN ID % 250 = 0 THEN ID % 4 ELSE -1 END"));
        equipped = true;
    }
    return f;
}

// The bill-of-materials report on the bench folder's databases, for the bench layer.
std::unique_ptr<report::Report> benchReport()
{
    auto report = CreaReportDistinta();
    PuntaDatabase(*report, percorsoApp, AppSettings::ProjectsPassword());
    report->SetParameter(QStringLiteral("codProgetto"), QStringLiteral("P1"));
    report->SetParameter(QStringLiteral("codLayer"), bench::kTemplate);
    return report;
}

// The program's work: the tables rebuilt, the report laid out and written to pdf; its pages.
int billOfMaterials(benchmark::State& state, const QString& pdf)
{
    clsPrint_Tesmo bom;
    bom.Traduzioni = traduzioni.get();
    bom.path = percorsoApp;
    bom.codProgetto = QStringLiteral("P1");
    bom.codLayer = bench::kTemplate;
    bom.OpenDb();
    bom.CreaStampa();
    bom.CloseDb();

    const auto report = benchReport();
    report::Document document(*report);
    if (!report::WritePdf(document, pdf))
        state.SkipWithError("the PDF file could not be written");
    return document.PageCount();
}

// A PDF writer as the report's PDF output sets one up for the report.
std::unique_ptr<QPdfWriter> reportPdf(const QString& file, const report::Report& report)
{
    auto writer = std::make_unique<QPdfWriter>(file);
    writer->setResolution(300);
    writer->setPageLayout(
        QPageLayout(report.PageSize, report.Orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer->setTitle(report.Title);
    writer->setCreator(QStringLiteral("tesmocad"));
    return writer;
}

// The report's primitives, every page's, recorded once from the laid-out report. They are
// replayed on one page: a recording holds no page breaks, and a few page objects less only
// makes the floor faster. Images (the logo) are not recorded, which also only speeds it up.
std::unique_ptr<bench::PainterFloor> recordPages(const QString& file)
{
    const auto report = benchReport();
    report::Document document(*report);
    const auto like = reportPdf(file, *report);
    const double pxPerMm = like->resolution() / 25.4;
    return std::make_unique<bench::PainterFloor>(*like, [&](QPaintDevice& device) {
        QPainter painter(&device);
        for (int page = 0; page < document.PageCount(); ++page)
            document.PaintPage(painter, page, pxPerMm);
    });
}

void BillOfMaterialsToPdf(benchmark::State& state)
{
    BenchFolder& f = plantFolder();
    const QString pdf = f.dir.filePath(QStringLiteral("report.pdf"));
    const QString floorPdf = f.dir.filePath(QStringLiteral("floor.pdf"));
    billOfMaterials(state, pdf); // the work tables filled, for the recording of the pages
    const auto pages = recordPages(floorPdf);
    const auto layout = CreaReportDistinta();
    bench::BomFloor floor(percorsoApp, QStringLiteral("P1"), bench::kTemplate, traduzioni->linguaVideo);
    bench::Paired timing;
    int pageCount = 0;
    for (auto _ : state) {
        timing.run(
            state, [&] { pageCount = billOfMaterials(state, pdf); },
            [&] {
                floor.rebuildWorkTables();
                floor.readReportTables();
                pages->replay(*reportPdf(floorPdf, *layout));
            });
    }
    timing.report(state);
    state.counters["pages"] = pageCount;
    state.counters["primitives"] = static_cast<double>(pages->primitives());
}
BENCHMARK(BillOfMaterialsToPdf)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnFolder(argc, argv);
}
