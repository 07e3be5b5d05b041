// Pairs of the program and its floor for sides that time themselves: each side returns its
// seconds and leaves out what it does around its timing (setting up, reading memory). The
// program goes first in one pair and the floor in the next, so that neither always finds the
// heap or the caches as the other left them.
#pragma once

#include "paired_timing.h"

#include <cstddef>

namespace bench
{

class SelfTimedPairs
{
  public:
    template <class Program, class Floor> void run(benchmark::State& state, Program&& program, Floor&& floor)
    {
        double p = 0, f = 0;
        if (done_++ % 2 == 0) {
            p = program();
            f = floor();
        } else {
            f = floor();
            p = program();
        }
        paired_.add(state, p, f);
    }
    void report(benchmark::State& state) const { paired_.report(state); }
    const Paired& paired() const { return paired_; }

  private:
    Paired paired_;
    size_t done_ = 0;
};

} // namespace bench
