// Timing of the program beside its floor in the same run: each iteration runs both, one after
// the other, so that the noise of a shared machine falls on both alike. The benchmark's time
// is the program's; the counters give the medians of both and the ratio of the medians.
//
// Each side is timed as a user meets it: never right after a run of its own kind, and never on
// memory another run has just freed. The order is strictly program, floor, program, floor, and
// before each timed run the memory freed so far goes back to the system (malloc_trim), outside
// the timing: a run that reused the pages its own kind had just touched and freed would cost a
// fraction of a first run (a grid read right after itself took a quarter of its time after the
// floor), and the ratio would say what a warm heap costs rather than what the user waits for.
// Large blocks are mapped at the size a fresh process maps them (holdFreshMmapThreshold).
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace bench
{

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The q-quantile (0 to 1) of values, interpolated between the two nearest; 0 when empty.
inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const size_t below = size_t(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

// Wall time of a call, in seconds.
template <class F> double seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU time the whole process spends in a call, its other threads included, in seconds.
template <class F> double cpuSeconds(F&& f)
{
    timespec from{}, to{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &from);
    f();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &to);
    return double(to.tv_sec - from.tv_sec) + double(to.tv_nsec - from.tv_nsec) * 1e-9;
}

// Keeps the allocator's mmap threshold where a fresh process starts (128 KiB), for good: by
// default glibc raises it to the size of the largest mapped block freed so far, so a block that
// a fresh process maps (and grows by remapping, and unmaps when freed) would come from the heap
// in any run after one that freed a larger block, and a side's cost would depend on what ran
// before it.
inline void holdFreshMmapThreshold()
{
    static const bool held = ::mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    (void)held;
}

// Gives the memory freed so far back to the system, so that the next run pays for its pages as
// a first run does. Called outside every timing.
inline void releaseFreedMemory()
{
    holdFreshMmapThreshold();
    ::malloc_trim(0);
}

// Seconds of one side's run, started on a heap with no freed memory kept.
template <class F> double secondsOnReleasedHeap(F&& f)
{
    releaseFreedMemory();
    return seconds(f);
}

class Paired
{
  public:
    // Runs the program, then the floor, each on a heap with no freed memory kept. Seconds of each.
    template <class Program, class Floor> void run(benchmark::State& state, Program&& program, Floor&& floor)
    {
        const double p = secondsOnReleasedHeap(program);
        const double f = secondsOnReleasedHeap(floor);
        add(state, p, f);
    }

    // As run, with probes (memory readings) just before and just after the program, outside
    // both timings.
    template <class Before, class Program, class After, class Floor>
    void runProbed(benchmark::State& state, Before&& before, Program&& program, After&& after, Floor&& floor)
    {
        releaseFreedMemory();
        before();
        const double p = seconds(program);
        after();
        releaseFreedMemory();
        const double f = seconds(floor);
        add(state, p, f);
    }

    // Records one iteration (seconds) and hands the program's time to the benchmark.
    void add(benchmark::State& state, double program, double floor)
    {
        program_.push_back(program);
        floor_.push_back(floor);
        state.SetIterationTime(program);
    }

    // Counters in milliseconds: the program's median, the floor's and their ratio.
    void report(benchmark::State& state) const
    {
        const double p = median(program_), f = median(floor_);
        state.counters["median_ms"] = p * 1e3;
        state.counters["floor_ms"] = f * 1e3;
        state.counters["ratio"] = f > 0 ? p / f : 0;
    }

    // As report, but `ratio` is the median of each iteration's own ratio, with its spread:
    // ratio_q1 and ratio_q3, the quartiles of those ratios. For times that scatter widely
    // (whole processes on a shared machine), where a slow moment falls on both of a pair.
    void reportPairRatios(benchmark::State& state) const
    {
        report(state);
        std::vector<double> ratios;
        for (size_t i = 0; i < program_.size(); ++i)
            if (floor_[i] > 0)
                ratios.push_back(program_[i] / floor_[i]);
        state.counters["ratio"] = median(ratios);
        state.counters["ratio_q1"] = quantile(ratios, 0.25);
        state.counters["ratio_q3"] = quantile(ratios, 0.75);
    }

  private:
    std::vector<double> program_;
    std::vector<double> floor_;
};

} // namespace bench
