// Large blocks that are written whole right after they are made (the text of a whole grid,
// its UTF-8 form, the clipboard's copy of it): each fresh 4 KiB page costs a page fault on
// first touch, and for a text of hundreds of megabytes these faults are much of the time.
#pragma once

#include <cstddef>

namespace com
{
// From this size on a block is worth huge pages. The C library maps fresh blocks this large
// on their own; one it places in freed heap memory may share its first and last pages with
// neighbours, which the advice then covers too (advice only: their data is not touched).
inline constexpr size_t kLargeBlockBytes = size_t(32) << 20;

// Asks the system to back the pages of [begin, begin + bytes), rounded out to whole pages,
// with huge pages (one fault per 2 MiB). Only advice: does nothing below kLargeBlockBytes
// or where the system declines. Call it before the block is first written. A block the
// C library may later move by remapping (realloc) must be advised whole, from the start
// it got from malloc to its usable end: a mapping split by the advice is copied instead.
void AdviseLargeBlock(void* begin, size_t bytes);
} // namespace com
