// Timing of the program beside two floors in the same run: the same work as the program did it
// before a change of its own (the floor), and a plain QTableView doing it (the table). Each
// iteration runs the three strictly in turn, program, floor, table, each on a heap with no freed
// memory kept, as bench::Paired runs its two (paired_timing.h). The benchmark's time is the
// program's; the counters give the medians of the three (median_ms, floor_ms, table_ms) and the
// medians of each iteration's own ratios with their quartiles: ratio (program over floor) and
// table_ratio (program over table).
#pragma once

#include "paired_timing.h"

#include <string>
#include <vector>

namespace bench
{

class BesideTwoFloors
{
  public:
    template <class Program, class Floor, class Table>
    void run(benchmark::State& state, Program&& program, Floor&& floor, Table&& table)
    {
        const double p = secondsOnReleasedHeap(program);
        const double f = secondsOnReleasedHeap(floor);
        const double t = secondsOnReleasedHeap(table);
        add(state, p, f, t);
    }

    // Records one iteration (seconds) and hands the program's time to the benchmark.
    void add(benchmark::State& state, double program, double floor, double table)
    {
        program_.push_back(program);
        floor_.push_back(floor);
        table_.push_back(table);
        state.SetIterationTime(program);
    }

    void report(benchmark::State& state) const
    {
        state.counters["median_ms"] = median(program_) * 1e3;
        state.counters["floor_ms"] = median(floor_) * 1e3;
        state.counters["table_ms"] = median(table_) * 1e3;
        reportRatios(state, "ratio", floor_);
        reportRatios(state, "table_ratio", table_);
    }

  private:
    void reportRatios(benchmark::State& state, const std::string& name,
                      const std::vector<double>& beside) const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < program_.size(); ++i)
            if (beside[i] > 0)
                ratios.push_back(program_[i] / beside[i]);
        state.counters[name] = median(ratios);
        state.counters[name + "_q1"] = quantile(ratios, 0.25);
        state.counters[name + "_q3"] = quantile(ratios, 0.75);
    }

    std::vector<double> program_;
    std::vector<double> floor_;
    std::vector<double> table_;
};

} // namespace bench
