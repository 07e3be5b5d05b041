// The repository's store at size: 100 folders of 1,000 documents (100,000 objects), found
// by CUID and by name in a folder; a folder of 10,000 documents listed; a 100 MB document
// stored and fetched, each beside copying the same file with the file system (the floor).
// peak_rss_MB shows that memory stays flat while 100 MB pass.
//
// The finds and the list are timed as a client asks for them, through the info store's Query
// (its text parsed, the rows selected, the list of objects made), beside their floor: the
// objects' rows selected by the same condition through the SQLite C API on a connection of
// its own, the statement prepared for each lookup as a client without a statement cache would.
#include "paired_timing.h"

#include "repository/info_objects.h"
#include "repository/session.h"
#include "repository/store/sqlite_store.h"

#include "com/module.h"
#include "com/ptr.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace repository;

namespace
{

com::ModuleBase benchModule;

struct Fixture {
    fs::path base;
    std::unique_ptr<SqliteStore> store;
    Principal who{"bench", false};
    // The info store a logon session serves, on a connection of its own to the same store.
    CComPtr<IInfoStore> infoStore;
    std::string someCuid;
    uint32_t middleFolder = 0;
    uint32_t bigFolder = 0;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "repobench.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        base = pattern;
        SqliteStore::Create(base / "repo", {});
        store = std::make_unique<SqliteStore>(base / "repo");
        std::vector<ObjectChange> folders;
        for (int f = 0; f < 100; ++f)
            folders.push_back(ObjectChange{
                .name = "Folder " + std::to_string(f), .parentId = rootId, .progId = folderKind});
        const auto made = store->Commit(who, folders);
        for (size_t f = 0; f < made.size(); ++f) {
            std::vector<ObjectChange> documents;
            for (int d = 0; d < 1000; ++d)
                documents.push_back(ObjectChange{
                    .name = "Report " + std::to_string(d), .parentId = made[f].id, .progId = reportKind});
            const auto stored = store->Commit(who, documents);
            if (f == 50) {
                middleFolder = made[f].id;
                someCuid = stored[500].cuid;
            }
        }
        bigFolder =
            store->Commit(who, {ObjectChange{.name = "Big", .parentId = rootId, .progId = folderKind}})[0].id;
        std::vector<ObjectChange> documents;
        for (int d = 0; d < 10000; ++d)
            documents.push_back(ObjectChange{
                .name = "Doc " + std::to_string(d), .parentId = bigFolder, .progId = reportKind});
        store->Commit(who, documents);
        auto connection =
            std::make_shared<Connection>(std::make_unique<SqliteStore>(base / "repo"), who, LCID(0));
        if (FAILED(MakeObject<CInfoStore>(&infoStore, connection)))
            std::abort();
    }
    ~Fixture()
    {
        infoStore.Release();
        fs::remove_all(base);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void peakMemory(benchmark::State& state)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024;
}

// The floor's connection, opened once.
sqlite3* floorDatabase()
{
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        if (sqlite3_open_v2((fixture().base / "repo" / "repository.sqlite").c_str(), &opened,
                            SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            std::abort();
        return opened;
    }();
    return db;
}

// The rows of the objects that `sql` selects with its values bound, prepared for this call.
template <class... Values> std::vector<ObjectRecord> floorSelect(const char* sql, const Values&... values)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(floorDatabase(), sql, -1, &statement, nullptr) != SQLITE_OK)
        std::abort();
    int parameter = 0;
    const auto bind = [&](const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
            sqlite3_bind_text(statement, ++parameter, value.data(), int(value.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(statement, ++parameter, value);
    };
    (bind(values), ...);
    std::vector<ObjectRecord> records;
    const auto text = [&](int column) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                           size_t(sqlite3_column_bytes(statement, column)));
    };
    while (sqlite3_step(statement) == SQLITE_ROW)
        records.push_back({uint32_t(sqlite3_column_int64(statement, 0)),
                           text(1),
                           text(2),
                           uint32_t(sqlite3_column_int64(statement, 3)),
                           text(4),
                           {},
                           {}});
    sqlite3_finalize(statement);
    return records;
}

// The info store's Query as a client calls it, with the text it holds; the objects found.
LONG queryAsClient(const CComBSTR& text)
{
    CComPtr<IInfoObjectList> list;
    LONG count = -1;
    if (FAILED(fixture().infoStore->Query(text, &list)) || FAILED(list->get_Count(&count)))
        std::abort();
    return count;
}

// The query through the info store beside its floor; `expected` objects found by both.
template <class Floor>
void timeQuery(benchmark::State& state, const std::string& query, size_t expected, Floor&& floor)
{
    const CComBSTR text(query);
    bench::Paired paired;
    for (auto _ : state) {
        LONG found = 0;
        size_t floorFound = 0;
        paired.run(
            state, [&] { found = queryAsClient(text); }, [&] { floorFound = floor().size(); });
        if (size_t(found) != expected || floorFound != expected)
            state.SkipWithError("the query and its floor found other objects");
    }
    paired.report(state);
}

void BM_FindByCuid(benchmark::State& state)
{
    auto& f = fixture();
    timeQuery(state, "SELECT * FROM CI_INFOOBJECTS WHERE SI_CUID = '" + f.someCuid + "'", 1, [&] {
        return floorSelect(
            "SELECT id, cuid, name, parent_id, prog_id FROM objects WHERE cuid = ? ORDER BY id", f.someCuid);
    });
}
BENCHMARK(BM_FindByCuid)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ChildByName(benchmark::State& state)
{
    auto& f = fixture();
    timeQuery(state,
              "SELECT * FROM CI_INFOOBJECTS WHERE SI_PARENTID = " + std::to_string(f.middleFolder) +
                  "  AND SI_NAME = 'report 777'",
              1, [&] {
                  return floorSelect(
                      "SELECT id, cuid, name, parent_id, prog_id FROM objects WHERE parent_id = ? AND "
                      "name = ? COLLATE NOCASE ORDER BY id",
                      int64_t(f.middleFolder), std::string("report 777"));
              });
}
BENCHMARK(BM_ChildByName)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ListTenThousand(benchmark::State& state)
{
    auto& f = fixture();
    timeQuery(
        state, "SELECT * FROM CI_INFOOBJECTS WHERE SI_PARENTID = " + std::to_string(f.bigFolder), 10000, [&] {
            return floorSelect(
                "SELECT id, cuid, name, parent_id, prog_id FROM objects WHERE parent_id = ? ORDER BY id",
                int64_t(f.bigFolder));
        });
}
BENCHMARK(BM_ListTenThousand)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HundredMegabytes(benchmark::State& state)
{
    auto& f = fixture();
    const fs::path source = f.base / "big.rpt";
    {
        std::ofstream out(source, std::ios::binary);
        std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 100; ++i)
            out << chunk;
    }
    const bool upload = state.range(0) == 0;
    const std::string name = upload ? "Uploaded.rpt" : "Downloaded.rpt";
    // The benchmark runs once per repetition: the document is made by the first run.
    const auto present =
        f.store->Select(ParseQuery("SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = '" + name + "'"));
    const uint32_t object =
        !present.empty()
            ? present[0].id
            : f.store
                  ->Commit(f.who, {ObjectChange{.name = name, .parentId = rootId, .progId = reportKind}})[0]
                  .id;
    // The document to fetch is stored before the timing.
    if (!upload && f.store->Find(object)->files.empty()) {
        ObjectChange change{.id = object, .name = name, .parentId = rootId, .progId = reportKind};
        change.addedFiles.push_back(f.store->StageFile(source));
        f.store->Commit(f.who, {change});
    }
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state,
            [&] {
                const auto present = *f.store->Find(object);
                if (upload) {
                    ObjectChange change{.id = object, .name = name, .parentId = rootId, .progId = reportKind};
                    auto staged = f.store->StageFile(source);
                    if (present.files.empty())
                        change.addedFiles.push_back(staged);
                    else
                        change.replacedFiles[present.files[0].id] = staged;
                    f.store->Commit(f.who, {change});
                } else {
                    f.store->CopyFileTo(present.files[0].id, f.base / "fetched.rpt");
                }
            },
            [&] { fs::copy_file(source, f.base / "copied.rpt", fs::copy_options::overwrite_existing); });
    }
    paired.report(state);
    peakMemory(state);
}
BENCHMARK(BM_HundredMegabytes)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"download"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

com::ModuleBase& com::ThisModule()
{
    return benchModule;
}

BENCHMARK_MAIN();
