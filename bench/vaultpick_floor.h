// The floors of the support library's hot paths: an error kept the plainest way (a counted
// struct on the heap with a code, the error beneath it and a message, the thread's current
// one in a thread_local pointer), and the C library's fnmatch for wildcards.
#pragma once

#include "paired_timing.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace bench
{

struct PlainError {
    uint32_t code = 0;
    PlainError* inner = nullptr;
    std::u16string message;
    std::atomic<uint32_t> count{1};
};

inline void releasePlainError(PlainError* error)
{
    while (error && error->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        PlainError* beneath = error->inner;
        delete error;
        error = beneath;
    }
}

// A new error of one reference, holding one of inner.
inline PlainError* newPlainError(uint32_t code, PlainError* inner, const std::u16string& message)
{
    if (inner)
        inner->count.fetch_add(1, std::memory_order_relaxed);
    return new PlainError{code, inner, message};
}

inline thread_local PlainError* plainThreadError = nullptr;

inline void setPlainThreadError(PlainError* error)
{
    if (error)
        error->count.fetch_add(1, std::memory_order_relaxed);
    releasePlainError(std::exchange(plainThreadError, error));
}

// Calls that take some nanoseconds are timed in batches of this many, one after the other,
// so that reading the clock does not outweigh them; the times are per call.
constexpr int callsPerBatch = 1000;
// The batches of one run: the benchmark's own count would chase its minimum time with the
// time per call, running a thousand times too long.
constexpr int batchesPerRun = 1000;

// Pairs of batches, strictly program then floor, each batch on a heap with no freed memory
// kept (as bench::Paired): a batch never follows one of its own kind with that batch's memory
// still free.
class PairedBatches
{
  public:
    template <class Program, class Floor> void run(benchmark::State& state, Program&& program, Floor&& floor)
    {
        const auto batch = [](auto& call) {
            return [&call] {
                for (int i = 0; i < callsPerBatch; ++i)
                    call();
            };
        };
        releaseFreedMemory();
        const double p = seconds(batch(program));
        releaseFreedMemory();
        const double f = seconds(batch(floor));
        paired_.add(state, p / callsPerBatch, f / callsPerBatch);
    }
    void report(benchmark::State& state) const { paired_.report(state); }

  private:
    Paired paired_;
};

} // namespace bench
