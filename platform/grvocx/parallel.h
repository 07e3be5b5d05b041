// Work shared among a few threads: large drawings are read, measured and indexed by several
// cores at once, small ones on the calling thread alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <sched.h>
#include <thread>
#include <vector>

namespace grvocx
{

// Items below this are not worth a thread: starting one costs about what a few thousand
// records cost to read or paint, and a sheet of 100k records holds layers of tens of thousands.
inline constexpr size_t kParallelFrom = size_t(1) << 14;

// The threads that share large work: the cores, eight at most.
inline size_t sharingThreads()
{
    // The cores this process may run on, which can be fewer than the machine's.
    cpu_set_t cores;
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    return std::clamp<size_t>(count > 0 ? static_cast<size_t>(count) : std::thread::hardware_concurrency(), 1,
                              8);
}

// How many threads for that many items: one for a few, else sharingThreads().
inline size_t threadsFor(size_t items)
{
    return items < kParallelFrom ? 1 : sharingThreads();
}

// Calls work(t) for t in [0, threads) on as many threads, the calling one doing the last; the
// first exception of a thread is thrown again once all have ended.
template <class Work> void onThreads(size_t threads, Work&& work)
{
    std::vector<std::exception_ptr> errors(threads);
    {
        std::vector<std::jthread> pool;
        for (size_t t = 0; t < threads; ++t) {
            auto one = [&, t] {
                try {
                    work(t);
                } catch (...) {
                    errors[t] = std::current_exception();
                }
            };
            if (t + 1 < threads)
                pool.emplace_back(one);
            else
                one();
        }
    }
    for (const auto& e : errors)
        if (e)
            std::rethrow_exception(e);
}

// Calls work(first, last, t) for the slices of [0, count), one a thread when count is large.
template <class Work> void inSlices(size_t count, Work&& work)
{
    const size_t threads = threadsFor(count), per = (count + threads - 1) / threads;
    onThreads(threads, [&](size_t t) { work(std::min(count, t * per), std::min(count, (t + 1) * per), t); });
}

} // namespace grvocx
