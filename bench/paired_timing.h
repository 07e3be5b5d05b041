// Timing of the program beside its floor in the same run: each iteration runs both, one after
// the other, so that the noise of a shared machine falls on both alike. The benchmark's time
// is the program's; the counters give the medians of both and the ratio of the medians.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

class Paired
{
  public:
    // Runs both, the program first in one iteration and the floor first in the next, so that
    // neither always finds the heap or the caches as the other left them. Seconds of each.
    template <class Program, class Floor> void run(benchmark::State& state, Program&& program, Floor&& floor)
    {
        double p = 0, f = 0;
        if (program_.size() % 2 == 0) {
            p = seconds(program);
            f = seconds(floor);
        } else {
            f = seconds(floor);
            p = seconds(program);
        }
        add(state, p, f);
    }

    // As run, with probes (memory readings) just before and just after the program, outside
    // both timings.
    template <class Before, class Program, class After, class Floor>
    void runProbed(benchmark::State& state, Before&& before, Program&& program, After&& after, Floor&& floor)
    {
        const bool programFirst = program_.size() % 2 == 0;
        double p = 0, f = 0;
        if (!programFirst)
            f = seconds(floor);
        before();
        p = seconds(program);
        after();
        if (programFirst)
            f = seconds(floor);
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
