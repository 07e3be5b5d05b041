// One row saved by its key when its table holds 50,000 rows (ROWS_BENCH_ROWS for another
// size) of many projects: a room, a unit, a network, each as the program saves one (the
// table opened, its primary key set, the row sought, edited, written, its ID read back),
// beside its floor: the same row read and written through the SQLite C API with statements
// prepared once.
#include "paired_timing.h"

#include "dao/dao.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>
#include <stdexcept>

namespace
{

struct Table {
    const char* name;
    const char* text;   // a text column the save writes
    const char* number; // a number column the save writes
};
const Table kTables[] = {
    {"Locali", "Descrizione", "sup"}, {"UInterne", "IDLocale", "X"}, {"RetiCB", "Name", "LungRete"}};

long rowsWanted()
{
    const long n = qEnvironmentVariableIntValue("ROWS_BENCH_ROWS");
    return n > 0 ? n : 50000;
}

void exec(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(text + ": " + sql.substr(0, 200));
    }
}

// The projects database with its tables full of rows of 50 projects.
class Fixture
{
  public:
    static Fixture& get()
    {
        static Fixture fixture;
        return fixture;
    }
    QString path() const { return dir_.filePath(QStringLiteral("Progetti.mdb")); }
    long rows() const { return rows_; }

  private:
    Fixture() : rows_(rowsWanted())
    {
        QFile schema(QStringLiteral(TESMOCAD_PROJECTS_SCHEMA));
        if (!schema.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the projects schema");
        sqlite3* db = nullptr;
        sqlite3_open(path().toUtf8().constData(), &db);
        exec(db, schema.readAll().toStdString());
        for (const Table& t : kTables)
            exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(rows_) + ") INSERT INTO " + t.name +
                         " (codProgetto, codLayer) SELECT 'P' || (i % 50), 'L' || (i % 7) FROM n");
        sqlite3_close(db);
    }
    QTemporaryDir dir_;
    long rows_;
};

// The floor: the row read by its key and written back, statements prepared once.
class Floor
{
  public:
    Floor(const QString& path, const Table& t)
    {
        sqlite3_open(path.toUtf8().constData(), &db_);
        exec(db_, "PRAGMA synchronous=NORMAL"); // as the program's connection commits
        const std::string read = std::string("SELECT * FROM ") + t.name + " WHERE ID = ?";
        const std::string write =
            std::string("UPDATE ") + t.name + " SET " + t.text + " = ?, " + t.number + " = ? WHERE ID = ?";
        sqlite3_prepare_v2(db_, read.c_str(), -1, &read_, nullptr);
        sqlite3_prepare_v2(db_, write.c_str(), -1, &write_, nullptr);
    }
    ~Floor()
    {
        sqlite3_finalize(read_);
        sqlite3_finalize(write_);
        sqlite3_close(db_);
    }
    void save(long id, double value)
    {
        sqlite3_bind_int64(read_, 1, id);
        if (sqlite3_step(read_) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(read_, 0));
        sqlite3_reset(read_);
        sqlite3_bind_text(write_, 1, "floor", -1, SQLITE_STATIC);
        sqlite3_bind_double(write_, 2, value);
        sqlite3_bind_int64(write_, 3, id);
        sqlite3_step(write_);
        sqlite3_reset(write_);
    }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
    sqlite3_stmt* write_ = nullptr;
};

void BM_SaveOneRowByKey(benchmark::State& state)
{
    const Table& t = kTables[state.range(0)];
    Fixture& fixture = Fixture::get();
    auto db = dao::OpenDatabase(fixture.path());
    Floor floor(fixture.path(), t);
    std::mt19937 rng(7);
    bench::Paired paired;
    double value = 0;
    for (auto _ : state) {
        const long id = 1 + static_cast<long>(rng() % static_cast<unsigned long>(fixture.rows()));
        value += 1;
        paired.run(
            state,
            [&] {
                auto table = db->OpenTable(QString::fromLatin1(t.name));
                table->SetIndex(QStringLiteral("PrimaryKey"));
                table->Seek(QStringLiteral("="), {qlonglong(id)});
                if (table->NoMatch())
                    table->AddNew();
                else
                    table->Edit();
                table->SetValue(QString::fromLatin1(t.text), QStringLiteral("saved"));
                table->SetValue(QString::fromLatin1(t.number), value);
                table->Update();
                benchmark::DoNotOptimize(table->Value(QStringLiteral("ID")).toLongLong());
                table->Close();
            },
            [&] { floor.save(id, value); });
    }
    paired.report(state);
    state.counters["rows"] = static_cast<double>(fixture.rows());
    state.SetLabel(t.name);
}

} // namespace

BENCHMARK(BM_SaveOneRowByKey)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
