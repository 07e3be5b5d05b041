// Value grids over SQLite: a table of 250,000 rows and 20 columns (numbers, dates, money,
// short texts) read through the SQLite rowset and the value grid over it, each beside the
// SQLite C API making the same values (floor_ms, ratio), alternated in the same iterations:
//  - FirstValue: opening the rowset, handing it to a new grid and reading value(0, 0), which
//    reads the grid's first batch of 100 rows, beside the floor opening the database and
//    reading those 100 rows;
//  - ReadAll: value(2147483647, 0), which reads every row into the grid, beside the floor
//    reading every row: ratio the median of the pairs' ratios, with their quartiles
//    (ratio_q1, ratio_q3), and the process's peak memory (peak_rss_MB); both are checked
//    to read the same values first;
//  - RowReadBefore: 1,000 values at random of rows the grid holds already, beside copies of
//    the same values out of the floor's rows (times per value: value_ns, floor_value_ns).
#include "paired_timing.h"

#include "dao/sqliterowset/sqlite_rowset.h"
#include "sqlite_rows_fixture.h"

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

// The floor: the same rows stepped with the C API, every cell made the value the grid holds.
void readWithCApi()
{
    ReadRowsWithCApi(fixture().database, columnCount);
}

// The first batch the grid reads for its first value.
constexpr size_t firstBatch = 100;

void peakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024;
}

void FirstValue(benchmark::State& state)
{
    fixture();
    bench::Paired timing;
    for (auto _ : state) {
        timing.run(
            state,
            [&] {
                auto grid = openGrid();
                CComVariant value;
                if (grid->value(0, 0, &value) != S_OK)
                    state.SkipWithError("no first value");
            },
            [] { ReadRowsWithCApi(fixture().database, columnCount, {}, firstBatch); });
    }
    timing.report(state);
}
BENCHMARK(FirstValue)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void ReadAll(benchmark::State& state)
{
    fixture();
    {
        auto grid = openGrid();
        if (!FloorReadsTheSame(fixture().database, columnCount, [&](LONG row, LONG column, VARIANT* value) {
                grid->value(row, column, value);
            })) {
            state.SkipWithError("the floor reads other values than the grid");
            return;
        }
    }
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
    // A read this long on a shared machine meets slow moments; they fall on both of a pair.
    timing.reportPairRatios(state);
    peakMemory(state);
}
BENCHMARK(ReadAll)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void RowReadBefore(benchmark::State& state)
{
    fixture();
    auto grid = openGrid();
    CComVariant all;
    grid->value(2147483647, 0, &all);
    constexpr int reads = 1000;
    std::mt19937 random(7);
    std::uniform_int_distribution<LONG> row(0, rowCount - 1), column(0, columnCount - 1);
    std::vector<std::pair<LONG, LONG>> cells(reads);
    bench::Paired timing;
    ReadRowsWithCApi(fixture().database, columnCount, [&](const FloorRows& held) {
        for (auto _ : state) {
            for (auto& cell : cells)
                cell = {row(random), column(random)};
            timing.run(
                state,
                [&] {
                    for (const auto& [r, c] : cells) {
                        CComVariant value;
                        grid->value(r, c, &value);
                        benchmark::DoNotOptimize(value.llVal);
                    }
                },
                [&] {
                    for (const auto& [r, c] : cells) {
                        CComVariant value;
                        VariantCopy(&value, &held[size_t(r)][size_t(c)]);
                        benchmark::DoNotOptimize(value.llVal);
                    }
                });
        }
    });
    timing.report(state);
    state.counters["value_ns"] = state.counters["median_ms"] * 1e6 / reads;
    state.counters["floor_value_ns"] = state.counters["floor_ms"] * 1e6 / reads;
    peakMemory(state);
}
BENCHMARK(RowReadBefore)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

com::ModuleBase& com::ThisModule()
{
    return benchModule;
}

BENCHMARK_MAIN();
