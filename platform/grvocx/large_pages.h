// Records fill hundreds of megabytes in one go, each page touched once as they are made: in
// pages of 2 MB that costs a fraction of what it costs in pages of 4 KB.
#pragma once

#include <sys/mman.h>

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

} // namespace grvocx
