// What the heap holds now, for benchmarks that print the memory a structure costs.
#pragma once

#include <malloc.h>

namespace bench
{
// Bytes the heap holds now, in use (small blocks and mapped ones): what a structure made
// between two readings costs, whatever the allocator kept from before.
inline double HeapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}
} // namespace bench
