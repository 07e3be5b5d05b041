// The printed bill of materials of a 2,000-unit layer: the report work tables rebuilt from
// the totals queries, then the report laid out and written to a PDF file.
#include "layer_bench_fixture.h"

#include "core/AppSettings.h"
#include "core/clsTraduzioni.h"
#include "output/bom/PuntaDatabase.h"
#include "output/bom/ReportDistinta.h"
#include "output/bom/clsPrint_Tesmo.h"
#include "report/document.h"
#include "report/output.h"
#include "report/report.h"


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

void BillOfMaterialsToPdf(benchmark::State& state)
{
    BenchFolder& f = plantFolder();
    const QString pdf = f.dir.filePath(QStringLiteral("report.pdf"));
    int pages = 0;
    for (auto _ : state) {
        clsPrint_Tesmo bom;
        bom.Traduzioni = traduzioni.get();
        bom.path = percorsoApp;
        bom.codProgetto = QStringLiteral("P1");
        bom.codLayer = bench::kTemplate;
        bom.OpenDb();
        bom.CreaStampa();
        bom.CloseDb();

        auto report = CreaReportDistinta();
        PuntaDatabase(*report, percorsoApp, AppSettings::ProjectsPassword());
        report->SetParameter(QStringLiteral("codProgetto"), QStringLiteral("P1"));
        report->SetParameter(QStringLiteral("codLayer"), bench::kTemplate);
        report::Document document(*report);
        if (!report::WritePdf(document, pdf))
            state.SkipWithError("the PDF file could not be written");
        pages = document.PageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BillOfMaterialsToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnFolder(argc, argv);
}
