// Import project of two layers of 500, 1,000 and 2,000 units each (half of them with fan-coil
// data) into a project database that already holds 20 other projects of the same size
// (IMPORT_BENCH_OTHERS for another number), beside its peer: the same import into a project
// database that holds no other project, so that the ratio shows whether the import's work grows
// with the database. Each is the whole import as the import window runs it, its layers opened
// on a drawing engine, every unit inserted as a block, every row written in one transaction,
// the drawing files flushed. The imported project is taken away again between iterations,
// untimed. Reports the time per unit (us_per_unit), so that a growth worse than linear shows
// across the sizes, and the rows the database returned (rows_read).
#include "paired_timing.h"
#include "qt_bench_main.h"

#include "core/clsEdificio.h"
#include "core/import/ImportaProgetto.h"
#include "core/import/clsAggiornamentoDatabase.h"
#include "core/import/tests/source_folder.h"
#include "core/modPrincipale.h"
#include "core/tests/copy_tree.h"
#include "dao/dao.h"
#include "dao/query.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

const QString kCode = QStringLiteral("VR01");

int othersWanted()
{
    const int n = qEnvironmentVariableIntValue("IMPORT_BENCH_OTHERS");
    return n > 0 ? n : 20;
}

// An application folder whose project database holds `others` other projects, each with as
// many unit, room and layer rows as the imported one, and a drawing engine to import on.
class Target
{
  public:
    Target(int others, int units)
    {
        test_support::copyTree(QStringLiteral(TESMOCAD_APP_DIR), app_.path());
        db_ = dao::OpenDatabase(app_.filePath(QStringLiteral("Progetti/Progetti.mdb")));
        dao::Transaction fill(*db_);
        for (int p = 0; p < others; ++p) {
            const QString code = QStringLiteral("OTHER%1").arg(p);
            db_->Execute(QStringLiteral("INSERT INTO Progetti (codProgetto) VALUES (?)"), {code});
            db_->Execute(
                QStringLiteral("INSERT INTO Layers (codProgetto, codLayer) VALUES (?, 'PT'), (?, 'P1')"),
                {code, code});
            db_->Execute(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO UInterne (codProgetto, codLayer, IDComponente, X, Y) "
                               "SELECT ?, CASE WHEN i % 2 THEN 'PT' ELSE 'P1' END, 'E' || i, i, i FROM n"),
                {2 * units, code});
            db_->Execute(QStringLiteral("INSERT INTO Locali (codProgetto, codLayer, codLocale) "
                                        "VALUES (?, 'PT', 'L-PT'), (?, 'P1', 'L-P1')"),
                         {code, code});
        }
        fill.Commit();
        engine_.setViewport(1600, 900);
        cad_.schema = &engine_;
    }
    ~Target() { engine_.NewDrawing(); }

    QString folder() const { return app_.path(); }
    dao::Database& db() { return *db_; }

    // The import as the window runs it; false when it did not go through.
    bool import(const QString& sourceFolder)
    {
        ImportaProgetto importer(sourceFolder, app_.path() + QLatin1Char('/'), cad_, copier_);
        return importer.Importa(kCode) == ImportaProgetto::Esito::Importato;
    }
    // Takes the imported project away again, files and rows.
    void undo()
    {
        engine_.NewDrawing();
        auto layers =
            db_->OpenRecordset(QStringLiteral("SELECT ID FROM Layers WHERE codProgetto = ?"), {kCode});
        for (; !layers->EOF_(); layers->MoveNext()) {
            const QString base =
                QStringLiteral("L%1").arg(layers->Value(0).toLongLong(), 7, 10, QLatin1Char('0'));
            for (const QString& f :
                 QDir(app_.filePath(QStringLiteral("Progetti"))).entryList({base + QLatin1Char('*')}))
                QFile::remove(app_.filePath(QStringLiteral("Progetti/") + f));
        }
        layers->Close();
        dao::Transaction undo(*db_);
        for (const char* table : {"Progetti", "Layers", "UInterne", "Locali"})
            db_->Execute(QStringLiteral("DELETE FROM %1 WHERE codProgetto = ?").arg(QLatin1String(table)),
                         {kCode});
        undo.Commit();
    }

  private:
    QTemporaryDir app_;
    std::shared_ptr<dao::Database> db_;
    grvocx::Grvocx engine_;
    clsGRAVIK cad_;
    clsAggiornamentoDatabase copier_;
};

// A source folder whose project VR01 has `units` terminals on each of its two layers, and the
// two targets: a full database and an empty one. The program's services run on the full one.
class Fixture
{
  public:
    explicit Fixture(int units) : full_(othersWanted(), units), empty_(0, units)
    {
        AvviaServizi(full_.folder());
        source_ = std::make_unique<SourceFolder>(sourceDir_.path() + QStringLiteral("/Progetti"));
        dao::Database& source = source_->db();
        dao::Transaction fill(source);
        source.Execute(QStringLiteral("DELETE FROM Terminali"));
        source.Execute(QStringLiteral("DELETE FROM Uinterne"));
        for (const char* layer : {"PT", "P1"}) {
            auto add = source.Prepare(QStringLiteral(
                "INSERT INTO Terminali (codProgetto, codLayer, IDTerminale, X, Y, IDLocale, Gruppo, Potenza) "
                "VALUES (?, ?, ?, ?, ?, 'L-1', 'G1', 2.5)"));
            auto fanCoil = source.Prepare(QStringLiteral(
                "INSERT INTO Uinterne (codProgetto, codLayer, IdComponente, X, Y, Modello, Pf, Pt, DescFc) "
                "VALUES (?, ?, ?, 0, 0, 'FC-200', 2.1, 3.5, 'Cassetta')"));
            for (int k = 0; k < units; ++k) {
                const QString id = QStringLiteral("T%1").arg(k);
                add.bind(1, kCode);
                add.bind(2, QString::fromLatin1(layer));
                add.bind(3, id);
                add.bind(4, double(k % 50) * 10);
                add.bind(5, double(k / 50) * 10);
                add.run();
                if (k % 2 == 0) {
                    fanCoil.bind(1, kCode);
                    fanCoil.bind(2, QString::fromLatin1(layer));
                    fanCoil.bind(3, id);
                    fanCoil.run();
                }
            }
        }
        fill.Commit();
    }
    ~Fixture()
    {
        source_.reset();
        RilasciaGlobali(); // the lock of the application folder goes before the folder
    }

    QString source() const { return source_->Path(); }
    Target& full() { return full_; }
    Target& empty() { return empty_; }

  private:
    Target full_;
    Target empty_;
    QTemporaryDir sourceDir_;
    std::unique_ptr<SourceFolder> source_;
};

void BM_ImportProject(benchmark::State& state)
{
    const int units = static_cast<int>(state.range(0));
    Fixture fixture(units);
    bench::Paired paired;
    qint64 rows = 0;
    bool failed = false;
    for (auto _ : state) {
        const qint64 before = fixture.full().db().Counts().rowsReturned;
        paired.run(
            state, [&] { failed = failed || !fixture.full().import(fixture.source()); },
            [&] { failed = failed || !fixture.empty().import(fixture.source()); });
        if (failed) {
            state.SkipWithError("the import failed");
            break;
        }
        rows += fixture.full().db().Counts().rowsReturned - before;
        state.PauseTiming();
        fixture.full().undo();
        fixture.empty().undo();
        state.ResumeTiming();
    }
    paired.report(state);
    const double iterations = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["us_per_unit"] = state.counters["median_ms"] * 1e3 / (2 * units);
    state.counters["rows_read"] = static_cast<double>(rows) / iterations;
    state.counters["other_projects"] = othersWanted();
}

} // namespace

BENCHMARK(BM_ImportProject)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}
