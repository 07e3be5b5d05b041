// The floors of the support library's hot paths: an error kept the plainest way (a counted
// struct on the heap with a code, the error beneath it and a message, the thread's current
// one in a thread_local pointer), and the C library's fnmatch for wildcards.
#pragma once

#include "self_timed_pairs.h"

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

// Pairs of batches, program then floor, as SelfTimedPairs orders them; the times are per call.
class PairedBatches
{
  public:
    template <class Program, class Floor> void run(benchmark::State& state, Program&& program, Floor&& floor)
    {
        const auto perCall = [](auto& call) {
            return [&call] {
                const double batch = seconds([&call] {
                    for (int i = 0; i < callsPerBatch; ++i)
                        call();
                });
                return batch / callsPerBatch;
            };
        };
        pairs_.run(state, perCall(program), perCall(floor));
    }
    void report(benchmark::State& state) const { pairs_.paired().reportPairRatios(state); }

  private:
    SelfTimedPairs pairs_;
};

} // namespace bench
