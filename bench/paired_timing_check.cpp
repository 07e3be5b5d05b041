// A check of the paired timing itself (paired_timing.h), on a program that allocates three
// times the memory of its floor: each ratio that bench::Paired prints (of the medians, and the
// median of the pairs' own) must be the same figure of the two sides each timed alone in a
// fresh process of its own (one such run of each beside every pair), within 5%. A pairing that let a side run right after itself on the memory
// that run had freed would print the cost of a warm heap instead, far below what each side
// costs alone. Exit status 1 when they differ by more than 5%.
//
//    paired_timing_check                 the check (PAIRS pairs, 31 by default)
//    paired_timing_check --alone SIDE    times SIDE (program or floor) once and prints seconds
#include "paired_timing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace
{

constexpr size_t programCells = 150000;
constexpr size_t floorCells = programCells / 3;
constexpr size_t cellBytes = 200;

// Fills a grid of cells, each on the heap as a grid's values are, sums it and frees it.
void fillGrid(size_t cells)
{
    std::vector<std::unique_ptr<char[]>> grid;
    grid.reserve(cells);
    for (size_t i = 0; i < cells; ++i) {
        grid.emplace_back(new char[cellBytes]);
        std::memset(grid.back().get(), int(i & 0x7f), cellBytes);
    }
    size_t sum = 0;
    for (const auto& cell : grid)
        sum += size_t(cell[cellBytes - 1]);
    benchmark::DoNotOptimize(sum);
}

void program()
{
    fillGrid(programCells);
}

void floorSide()
{
    fillGrid(floorCells);
}

// Seconds of `side` run once alone, in a fresh process of this program.
double aloneSeconds(const std::string& self, const char* side)
{
    const std::string command = "'" + self + "' --alone " + side;
    FILE* out = ::popen(command.c_str(), "r");
    double seconds = 0;
    if (!out || std::fscanf(out, "%lf", &seconds) != 1) {
        std::fprintf(stderr, "paired_timing_check: the %s alone printed no time\n", side);
        std::exit(2);
    }
    ::pclose(out);
    return seconds;
}

std::string self;
double ratioOfMedians = 0, medianRatio = 0;
std::vector<double> aloneProgram, aloneFloor;

// Each iteration times a pair, then each side alone in a process of its own: the moments of a
// shared machine fall on the pair and on the lone runs alike.
void PairedCheck(benchmark::State& state)
{
    bench::Paired timing;
    for (auto _ : state) {
        timing.run(state, program, floorSide);
        aloneProgram.push_back(aloneSeconds(self, "program"));
        aloneFloor.push_back(aloneSeconds(self, "floor"));
    }
    timing.report(state);
    ratioOfMedians = state.counters["ratio"];
    timing.reportPairRatios(state);
    medianRatio = state.counters["ratio"];
}

// Keeps this process, and the lone runs it starts, on the core it runs on now. Left to the
// scheduler, a fresh process often starts on another core, idle until then, whose caches are
// cold and whose clock has dropped: the lone runs would then time the core they landed on (the
// floor's short run by about a tenth) rather than the side, on an idle machine most of all.
void stayOnThisCore()
{
    const int core = ::sched_getcpu();
    if (core < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

int pairs()
{
    const char* text = std::getenv("PAIRS");
    const int n = text ? std::atoi(text) : 31;
    return n < 3 ? 3 : n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--alone") == 0) {
        const bool isProgram = std::strcmp(argv[2], "program") == 0;
        std::printf("%.9f\n", bench::seconds(isProgram ? program : floorSide));
        return 0;
    }
    char path[4096] = {};
    if (::readlink("/proc/self/exe", path, sizeof path - 1) <= 0) {
        std::perror("paired_timing_check: /proc/self/exe");
        return 2;
    }
    self = path;
    stayOnThisCore();
    benchmark::RegisterBenchmark("PairedCheck", PairedCheck)
        ->UseManualTime()
        ->Iterations(pairs())
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Both ratios the benchmarks print, each against the same figure of the lone runs.
    const double p = bench::median(aloneProgram), f = bench::median(aloneFloor);
    std::vector<double> aloneRatios;
    for (size_t i = 0; i < aloneProgram.size(); ++i)
        if (aloneFloor[i] > 0)
            aloneRatios.push_back(aloneProgram[i] / aloneFloor[i]);
    const double alone = p / f, aloneMedianRatio = bench::median(aloneRatios);
    const double off = std::fabs(ratioOfMedians / alone - 1);
    const double offMedian = std::fabs(medianRatio / aloneMedianRatio - 1);
    std::printf("ratio of medians: paired %.3f; alone %.2f ms / %.2f ms = %.3f; off by %.1f%%\n",
                ratioOfMedians, p * 1e3, f * 1e3, alone, off * 100);
    std::printf("median of ratios: paired %.3f; alone %.3f (q1 %.3f, q3 %.3f); off by %.1f%%\n", medianRatio,
                aloneMedianRatio, bench::quantile(aloneRatios, 0.25), bench::quantile(aloneRatios, 0.75),
                offMedian * 100);
    if (off > 0.05 || offMedian > 0.05) {
        std::printf("paired_timing_check: the paired ratio is not what each side costs alone\n");
        return 1;
    }
    return 0;
}
