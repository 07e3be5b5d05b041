// Import project of two layers of 500, 1,000 and 2,000 units each (half of them with fan-coil
// data) into a project database that already holds 20 other projects of the same size
// (IMPORT_BENCH_OTHERS for another number), beside its floor (floor_ms, ratio): the source's
// rows of the project read through the SQLite C API, the rows the import leaves written into
// the same database with statements prepared once, in one transaction, and the bytes of the
// drawing files it leaves written by the C library; and beside its peer (peer_ms, peer_ratio):
// the same import into a project database that holds no other project, which shows whether the
// import's work grows with the database. All three take turns first. Each is the whole import as the import window runs it, its layers opened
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
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
    QString sourceDatabase() const { return source_->DatabasePath(); }
    Target& full() { return full_; }
    Target& empty() { return empty_; }

  private:
    Target full_;
    Target empty_;
    QTemporaryDir sourceDir_;
    std::unique_ptr<SourceFolder> source_;
};

// The tables an import writes, in the order it writes them.
const char* const kWritten[] = {"Progetti", "Layers", "UInterne", "Locali"};
// The source tables an import reads the project from.
const char* const kRead[] = {"Progetti", "Layers", "Terminali", "Uinterne", "UEsterne", "Locali"};
const char* const kFloorCode = "VR01FLOOR";

sqlite3* openDb(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("the floor cannot open " + path.toStdString());
    return db;
}

// The floor of an import: the rows one import left in the target, and the bytes of the drawing
// files it left, taken once; then written again by the plainest means under a code of their own.
class ImportFloor
{
  public:
    // Takes what the import of kCode left in `target` (rows and files) and the source database.
    ImportFloor(Target& target, const QString& sourceDb) : source_(openDb(sourceDb))
    {
        db_ = openDb(target.folder() + QStringLiteral("/Progetti/Progetti.mdb"));
        exec("PRAGMA synchronous=NORMAL");
        for (const char* table : kWritten) {
            Table t{table, {}, {}, nullptr};
            sqlite3_stmt* rows =
                prepare(db_, std::string("SELECT * FROM ") + table + " WHERE codProgetto = ?");
            sqlite3_bind_text(rows, 1, code_.constData(), int(code_.size()), SQLITE_STATIC);
            const int n = sqlite3_column_count(rows);
            std::string names, marks;
            for (int i = 0; i < n; ++i)
                if (std::string(sqlite3_column_name(rows, i)) != "ID") {
                    t.columns.push_back(i);
                    names += (names.empty() ? "" : ", ") + std::string(sqlite3_column_name(rows, i));
                    marks += marks.empty() ? "?" : ", ?";
                }
            while (sqlite3_step(rows) == SQLITE_ROW) {
                std::vector<sqlite3_value*> row;
                for (int i : t.columns)
                    row.push_back(sqlite3_value_dup(sqlite3_column_value(rows, i)));
                t.rows.push_back(std::move(row));
            }
            sqlite3_finalize(rows);
            t.insert =
                prepare(db_, std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + marks + ")");
            codeColumn(t, table);
            tables_.push_back(std::move(t));
        }
        for (const char* table : kRead) {
            sqlite3_stmt* st = prepare(source_, std::string("SELECT * FROM ") + table +
                                                    " WHERE CodProgetto = ? ORDER BY rowid");
            reads_.push_back(st);
        }
        auto layers =
            target.db().OpenRecordset(QStringLiteral("SELECT ID FROM Layers WHERE codProgetto = ?"), {kCode});
        const QDir folder(target.folder() + QStringLiteral("/Progetti"));
        for (; !layers->EOF_(); layers->MoveNext()) {
            const QString base =
                QStringLiteral("L%1").arg(layers->Value(0).toLongLong(), 7, 10, QLatin1Char('0'));
            for (const QString& name : folder.entryList({base + QLatin1Char('*')}, QDir::Files)) {
                QFile file(folder.filePath(name));
                file.open(QIODevice::ReadOnly);
                files_.emplace_back(
                    QFile::encodeName(folder.filePath(QStringLiteral("floor-") + name)).toStdString(),
                    file.readAll());
            }
        }
    }
    ~ImportFloor()
    {
        for (Table& t : tables_) {
            for (auto& row : t.rows)
                for (sqlite3_value* v : row)
                    sqlite3_value_free(v);
            sqlite3_finalize(t.insert);
        }
        for (sqlite3_stmt* st : reads_)
            sqlite3_finalize(st);
        sqlite3_close_v2(db_);
        sqlite3_close_v2(source_);
        for (const auto& [path, bytes] : files_)
            std::remove(path.c_str());
    }
    ImportFloor(const ImportFloor&) = delete;
    ImportFloor& operator=(const ImportFloor&) = delete;

    // The import's work the plainest way; the values read from the source.
    size_t run()
    {
        size_t values = 0;
        for (sqlite3_stmt* st : reads_) {
            sqlite3_bind_text(st, 1, code_.constData(), int(code_.size()), SQLITE_STATIC);
            const int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < n; ++i)
                    values +=
                        sqlite3_column_type(st, i) == SQLITE_TEXT ? size_t(sqlite3_column_bytes(st, i)) : 1;
            sqlite3_reset(st);
        }
        exec("BEGIN IMMEDIATE");
        for (Table& t : tables_)
            for (const auto& row : t.rows) {
                for (size_t k = 0; k < row.size(); ++k)
                    if (int(k) == t.code)
                        sqlite3_bind_text(t.insert, int(k) + 1, kFloorCode, -1, SQLITE_STATIC);
                    else
                        sqlite3_bind_value(t.insert, int(k) + 1, row[k]);
                if (sqlite3_step(t.insert) != SQLITE_DONE)
                    throw std::runtime_error(sqlite3_errmsg(db_));
                sqlite3_reset(t.insert);
            }
        exec("COMMIT");
        for (const auto& [path, bytes] : files_) {
            std::FILE* out = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
            std::fclose(out);
        }
        return values;
    }
    // Takes the floor's rows away again.
    void undo()
    {
        for (const char* table : kWritten)
            exec((std::string("DELETE FROM ") + table + " WHERE codProgetto = '" + kFloorCode + "'").c_str());
    }
    size_t rowsWritten() const
    {
        size_t n = 0;
        for (const Table& t : tables_)
            n += t.rows.size();
        return n;
    }

  private:
    struct Table {
        const char* name;
        std::vector<int> columns;
        std::vector<std::vector<sqlite3_value*>> rows;
        sqlite3_stmt* insert;
        int code = -1; // the index of codProgetto among the columns written
    };
    void codeColumn(Table& t, const char* table)
    {
        sqlite3_stmt* names = prepare(db_, std::string("SELECT * FROM ") + table + " LIMIT 0");
        for (size_t k = 0; k < t.columns.size(); ++k)
            if (sqlite3_stricmp(sqlite3_column_name(names, t.columns[k]), "codProgetto") == 0)
                t.code = int(k);
        sqlite3_finalize(names);
    }
    static sqlite3_stmt* prepare(sqlite3* db, const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        return st;
    }
    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

    const QByteArray code_ = kCode.toUtf8();
    sqlite3* source_ = nullptr;
    sqlite3* db_ = nullptr;
    std::vector<Table> tables_;
    std::vector<sqlite3_stmt*> reads_;
    std::vector<std::pair<std::string, QByteArray>> files_;
};

void BM_ImportProject(benchmark::State& state)
{
    const int units = static_cast<int>(state.range(0));
    Fixture fixture(units);
    // One import, untimed, shows what an import leaves: the floor's rows and files.
    if (!fixture.full().import(fixture.source())) {
        state.SkipWithError("the import failed");
        return;
    }
    ImportFloor floor(fixture.full(), fixture.sourceDatabase());
    fixture.full().undo();
    bench::Paired paired;
    std::vector<double> peer;
    qint64 rows = 0;
    bool failed = false;
    for (auto _ : state) {
        const qint64 before = fixture.full().db().Counts().rowsReturned;
        double p = 0, f = 0, e = 0;
        // Each run starts on a heap with no freed memory kept: the peer is the same import,
        // and in two of three turns it runs just before the program (see paired_timing.h).
        const auto program = [&] {
            bench::releaseFreedMemory();
            p = bench::seconds([&] { failed = !fixture.full().import(fixture.source()) || failed; });
        };
        const auto plain = [&] {
            bench::releaseFreedMemory();
            f = bench::seconds([&] { benchmark::DoNotOptimize(floor.run()); });
        };
        const auto empty = [&] {
            bench::releaseFreedMemory();
            e = bench::seconds([&] { failed = !fixture.empty().import(fixture.source()) || failed; });
        };
        switch (peer.size() % 3) {
        case 0:
            program(), plain(), empty();
            break;
        case 1:
            plain(), empty(), program();
            break;
        default:
            empty(), program(), plain();
        }
        paired.add(state, p, f);
        peer.push_back(e);
        if (failed) {
            state.SkipWithError("the import failed");
            break;
        }
        rows += fixture.full().db().Counts().rowsReturned - before;
        fixture.full().undo();
        fixture.empty().undo();
        floor.undo();
    }
    paired.report(state);
    state.counters["peer_ms"] = bench::median(peer) * 1e3;
    state.counters["peer_ratio"] =
        state.counters["median_ms"] / std::max(state.counters["peer_ms"].value, 1e-9);
    state.counters["floor_rows_written"] = static_cast<double>(floor.rowsWritten());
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
