// Large blocks that are written whole right after they are made (the text of a whole grid,
// its UTF-8 form, the clipboard's copy of it): each fresh 4 KiB page costs a page fault on
// first touch, and for a text of hundreds of megabytes these faults are much of the time.
#pragma once

#include <cstddef>

namespace com
{
// From this size on a block is worth huge pages and a mapping of its own.
inline constexpr size_t kLargeBlockBytes = size_t(32) << 20;

// Asks the system to back the pages of [begin, begin + bytes), rounded out to whole pages,
// with huge pages (one fault per 2 MiB). Only advice: does nothing below kLargeBlockBytes
// or where the system declines. Call it before the block is first written; a block the
// C library may move by remapping (realloc) is left alone: its mapping would be split.
void AdviseLargeBlock(void* begin, size_t bytes);

// A block of `bytes` (at least kLargeBlockBytes) in a mapping of its own, offered huge
// pages, zero. Growing or shrinking it moves pages instead of copying them, and it is
// placed apart from the heap, whatever the heap holds free. Null when the system has no
// memory for it or too many such blocks are held (the caller then allocates as usual).
void* MapLargeBlock(size_t bytes);
// The block resized to `bytes`, possibly moved, its bytes kept up to the smaller size (the
// rest is not cleared); null, block unchanged, on failure or for a block not from
// MapLargeBlock.
void* RemapLargeBlock(void* block, size_t bytes);
// True when `block` came from MapLargeBlock (and is still held).
bool IsLargeBlock(const void* block);
// Returns a block from MapLargeBlock to the system; false, nothing done, for any other block.
bool UnmapIfLargeBlock(void* block);
} // namespace com
