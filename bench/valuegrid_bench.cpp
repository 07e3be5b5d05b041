// Value grids over SQLite: a table of 250,000 rows and 20 columns (numbers, dates, money,
// short texts) read through the SQLite rowset and the value grid over it.
//  - FirstValue: opening the rowset, handing it to a new grid and reading value(0, 0);
//  - ReadAll: value(2147483647, 0), which reads every row into the grid, beside a loop of the
//    SQLite C API stepping the same SELECT and turning every column into a VARIANT
//    (floor_ms, ratio), with the process's peak memory (peak_rss_MB);
//  - RowReadBefore: one value of a row the grid holds already.
#include "paired_timing.h"

#include "sqlite_rows_fixture.h"
#include "sqlite_rowset.h"

#include "ruzo_zedu/valuegridimpl/value_grid_on_irowset.h"

#include "com/library.h"
#include "com/module.h"
#include "com/runtime.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
com::ModuleBase benchModule;

constexpr int rowCount = 250000;
constexpr int columnCount = 20;
const char16_t* const selectAll = u"SELECT * FROM Rows";

SqliteRowsFixture& fixture()
{
    static SqliteRowsFixture made("valuegrid-bench", rowCount, columnCount, COINIT_MULTITHREADED,
                                  {SQLITE_ROWSET_MODULE});
    return made;
}

CComPtr<ISAValueGrid> openGrid()
{
    CComPtr<ISQLiteRowset> rowset;
    CoCreateInstance(CLSID_SQLiteRowset, nullptr, CLSCTX_INPROC_SERVER, ISQLiteRowset::iid, rowset.out());
    if (!rowset || rowset->Open(CComBSTR(fixture().database), CComBSTR(selectAll)) != S_OK)
        std::abort();
    CComPtr<ISAValueGridOnIRowset> owner;
    CreateValueGridOnIRowset(nullptr, ISAValueGridOnIRowset::iid, owner.out());
    owner->put_Rowset(rowset);
    CComPtr<ISAValueGrid> grid;
    owner.QueryInterface(grid);
    return grid;
}

// The floor: the same rows stepped with the C API, every column made a VARIANT.
void readWithCApi()
{
    ReadRowsWithCApi(fixture().database, columnCount);
}

void peakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024;
}

void FirstValue(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        auto grid = openGrid();
        CComVariant value;
        if (grid->value(0, 0, &value) != S_OK)
            state.SkipWithError("no first value");
    }
}
BENCHMARK(FirstValue)->Unit(benchmark::kMillisecond);

void ReadAll(benchmark::State& state)
{
    fixture();
    bench::Paired timing;
    for (auto _ : state) {
        timing.run(
            state,
            [&] {
                auto grid = openGrid();
                CComVariant value;
                grid->value(2147483647, 0, &value);
                LONG rows = 0;
                grid->RowCount(&rows);
                if (rows != rowCount)
                    state.SkipWithError("rows missing");
            },
            readWithCApi);
    }
    timing.report(state);
    peakMemory(state);
}
BENCHMARK(ReadAll)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void RowReadBefore(benchmark::State& state)
{
    fixture();
    auto grid = openGrid();
    CComVariant all;
    grid->value(2147483647, 0, &all);
    std::mt19937 random(7);
    std::uniform_int_distribution<LONG> row(0, rowCount - 1), column(0, columnCount - 1);
    for (auto _ : state) {
        CComVariant value;
        grid->value(row(random), column(random), &value);
        benchmark::DoNotOptimize(value.llVal);
    }
    peakMemory(state);
}
BENCHMARK(RowReadBefore)->Unit(benchmark::kNanosecond);

} // namespace

com::ModuleBase& com::ThisModule()
{
    return benchModule;
}

BENCHMARK_MAIN();
