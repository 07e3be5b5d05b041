// Pairs of the program and its floor for sides that time themselves: each side returns its
// seconds and leaves out what it does around its timing (setting up, reading memory). As in
// Paired, the order is strictly program, floor, program, floor, and each side starts on a heap
// with no freed memory kept (see paired_timing.h).
#pragma once

#include "paired_timing.h"

namespace bench
{

class SelfTimedPairs
{
  public:
    template <class Program, class Floor> void run(benchmark::State& state, Program&& program, Floor&& floor)
    {
        releaseFreedMemory();
        const double p = program();
        releaseFreedMemory();
        const double f = floor();
        paired_.add(state, p, f);
    }
    void report(benchmark::State& state) const { paired_.report(state); }
    const Paired& paired() const { return paired_; }

  private:
    Paired paired_;
};

} // namespace bench
