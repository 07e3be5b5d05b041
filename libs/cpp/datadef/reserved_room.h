// Room a client asks a list to reserve (EnsureCapacity). The count is a hint, and one the machine
// cannot hold is refused with E_OUTOFMEMORY, the list left as it was: more bytes than its memory
// in all, or an allocation that fails. Asking the allocator for such a size would end the
// program where its failure cannot be caught (a sanitizer's allocator aborts on it).
#pragma once

#include "com/types.h"

#include <unistd.h>

#include <cstdint>
#include <new>
#include <stdexcept>

namespace datadef
{

inline uint64_t MachineMemoryBytes()
{
    static const uint64_t bytes = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long size = ::sysconf(_SC_PAGE_SIZE);
        return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : uint64_t(1) << 32;
    }();
    return bytes;
}

// Reserves room for `count` items in `items` (a vector); 0 or less does nothing.
template <class Items> HRESULT ReserveRoom(Items& items, LONG count)
{
    if (count <= 0)
        return S_OK;
    if (uint64_t(count) * sizeof(typename Items::value_type) > MachineMemoryBytes())
        return E_OUTOFMEMORY;
    try {
        items.reserve(size_t(count));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace datadef
