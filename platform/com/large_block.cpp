#include "com/large_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace com
{

namespace
{

uintptr_t pageSize()
{
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    return page;
}

// The mapping starts with its own length; the block follows, aligned as malloc aligns.
constexpr size_t header = 16;

size_t mappedLength(size_t bytes) { return (header + bytes + pageSize() - 1) & ~(pageSize() - 1); }
char* startOf(const void* block) { return static_cast<char*>(const_cast<void*>(block)) - header; }

void adviseHugePages(char* start, size_t length)
{
#ifdef MADV_HUGEPAGE
    // Refused where huge pages are off or unknown: the block then keeps normal pages.
    madvise(start, length, MADV_HUGEPAGE);
#else
    (void)start;
    (void)length;
#endif
}

// The blocks held, so that freeing any other block costs one load while none is held and
// a short scan while some are. A handful is enough: each is a large text.
constexpr int kSlots = 16;
std::atomic<void*> slots[kSlots];
std::atomic<int> held{0};

std::atomic<void*>* slotOf(const void* block)
{
    if (!block || held.load(std::memory_order_acquire) == 0)
        return nullptr;
    for (auto& slot : slots)
        if (slot.load(std::memory_order_acquire) == block)
            return &slot;
    return nullptr;
}

} // namespace

void AdviseLargeBlock(void* begin, size_t bytes)
{
    if (!begin || bytes < kLargeBlockBytes)
        return;
    const uintptr_t first = uintptr_t(begin) & ~(pageSize() - 1);
    const uintptr_t end = (uintptr_t(begin) + bytes + pageSize() - 1) & ~(pageSize() - 1);
    adviseHugePages(reinterpret_cast<char*>(first), end - first);
}

void* MapLargeBlock(size_t bytes)
{
    if (bytes > SIZE_MAX / 2)
        return nullptr;
    const size_t length = mappedLength(bytes);
    void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char* start = static_cast<char*>(mapped);
    adviseHugePages(start, length);
    std::memcpy(start, &length, sizeof length);
    void* block = start + header;
    held.fetch_add(1, std::memory_order_acq_rel);
    for (auto& slot : slots) {
        void* empty = nullptr;
        if (slot.compare_exchange_strong(empty, block, std::memory_order_acq_rel))
            return block;
    }
    held.fetch_sub(1, std::memory_order_acq_rel);
    munmap(start, length);
    return nullptr;
}

void* RemapLargeBlock(void* block, size_t bytes)
{
    std::atomic<void*>* slot = slotOf(block);
    if (!slot || bytes > SIZE_MAX / 2)
        return nullptr;
    char* start = startOf(block);
    size_t length = 0;
    std::memcpy(&length, start, sizeof length);
    const size_t wanted = mappedLength(bytes);
    void* moved = mremap(start, length, wanted, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        return nullptr;
    start = static_cast<char*>(moved);
    std::memcpy(start, &wanted, sizeof wanted);
    slot->store(start + header, std::memory_order_release);
    return start + header;
}

bool IsLargeBlock(const void* block) { return slotOf(block) != nullptr; }

bool UnmapIfLargeBlock(void* block)
{
    std::atomic<void*>* slot = slotOf(block);
    if (!slot)
        return false;
    slot->store(nullptr, std::memory_order_release);
    held.fetch_sub(1, std::memory_order_acq_rel);
    char* start = startOf(block);
    size_t length = 0;
    std::memcpy(&length, start, sizeof length);
    munmap(start, length);
    return true;
}

} // namespace com
