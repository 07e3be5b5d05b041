#include "com/large_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace com
{

void AdviseLargeBlock(void* begin, size_t bytes)
{
    if (!begin || bytes < kLargeBlockBytes)
        return;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = uintptr_t(begin) & ~(page - 1);
    const uintptr_t end = (uintptr_t(begin) + bytes + page - 1) & ~(page - 1);
#ifdef MADV_HUGEPAGE
    // Refused where huge pages are off or unknown: the block then keeps normal pages.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)first;
    (void)end;
#endif
}

} // namespace com
