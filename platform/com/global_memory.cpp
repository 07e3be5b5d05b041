/*
 * Emulates global memory handles on the C heap: a handle is the start of one malloc'd block whose
 * header records the requested size, followed by the caller's bytes and one extra byte. GlobalLock
 * turns a handle into a pointer just past the header, and GlobalSize reads the header.
 * GlobalReAlloc moves the whole block with realloc, so callers must go on with the handle it
 * returns. Locking keeps no count and unlocking does nothing.
 */
#include "com/global_memory.h"

#include "com/export.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// The handle points at a header holding the size; the bytes follow it, aligned for any type.
struct Block {
    size_t size;
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this) + headerSize; }
    // A whole max_align_t slot keeps bytes() aligned for any type; the static_assert below checks
    // that the size field fits inside it.
    static constexpr size_t headerSize = alignof(std::max_align_t);
};
static_assert(sizeof(Block) <= Block::headerSize);
constexpr size_t headerSize = Block::headerSize;

Block* BlockOf(HGLOBAL handle)
{
    return static_cast<Block*>(handle);
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    // Keeps headerSize + bytes + 1 from wrapping around SIZE_MAX.
    if (bytes > SIZE_MAX - headerSize - 1)
        return nullptr;
    void* memory = (flags & GMEM_ZEROINIT) ? std::calloc(1, headerSize + bytes + 1)
                                           : std::malloc(headerSize + bytes + 1);
    if (!memory)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->size = bytes;
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, size_t bytes, UINT flags)
{
    if (!handle || bytes > SIZE_MAX - headerSize - 1)
        return nullptr;
    const size_t old = BlockOf(handle)->size;
    void* memory = std::realloc(handle, headerSize + bytes + 1);
    if (!memory)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    // Only the grown tail is cleared, from the old size up to the new one; realloc has already
    // kept the old bytes.
    if ((flags & GMEM_ZEROINIT) && bytes > old)
        std::memset(block->bytes() + old, 0, bytes - old);
    block->size = bytes;
    return block;
}

size_t GlobalSize(HGLOBAL handle)
{
    return handle ? BlockOf(handle)->size : 0;
}

void* GlobalLock(HGLOBAL handle)
{
    return handle ? BlockOf(handle)->bytes() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL)
{
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    std::free(handle);
    return nullptr;
}
