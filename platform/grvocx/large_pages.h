// Records fill hundreds of megabytes in one go, each page touched once as they are made: in
// pages of 2 MB that costs a fraction of what it costs in pages of 4 KB.
#pragma once

#include "grvocx/parallel.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace grvocx
{

inline constexpr size_t kLargePage = size_t(2) << 20;

// Asks for large pages over the whole large pages inside [start, start + bytes). Advice
// only: the system may ignore it, and nothing else changes.
inline void adviseLargePages(void* start, size_t bytes)
{
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kLargePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// Faults in the pages of [start, start + bytes) ahead of their first use, as a write would:
// a few threads can so share the cost of faulting in one large array that one thread then
// fills. Advice only, as above: an older system does nothing.
//
// The system holds the process's memory map for as long as one call faults pages in, and a
// thread that grows its heap meanwhile (any allocation, on the thread reading the layer's
// rows beside the files) waits for it: a range is faulted in one large page a call, so
// that such a thread waits for one step, not for the whole range.
inline constexpr size_t kFaultInStep = kLargePage;

inline void faultInPages(void* start, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t kPage = 4096;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kPage - 1);
    for (uintptr_t from = first; from < end;) {
        // Steps end on large-page boundaries: no large page is faulted in by two calls.
        const uintptr_t to = std::min(end, ((from + kFaultInStep) & ~(uintptr_t(kLargePage) - 1)));
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        from = to;
    }
#else
    (void)start, (void)bytes;
#endif
}

// The same from `threads` threads, each through its share of the range.
inline void faultInPagesTogether(void* start, size_t bytes, unsigned threads)
{
    threads = std::max(threads, 1u);
    onThreads(threads, [&](size_t t) {
        const size_t from = bytes * t / threads, to = bytes * (t + 1) / threads;
        faultInPages(static_cast<char*>(start) + from, to - from);
    });
}

} // namespace grvocx
