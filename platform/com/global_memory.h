// Global memory blocks (HGLOBAL): the blocks that clipboard and data-transfer callers hand
// each other. A handle names a block of a known size; locking gives its bytes.
#pragma once

#include "com/types.h"

#include <cstddef>

using HGLOBAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

extern "C" {
// Null when the block cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Grows or shrinks the block, keeping its bytes (new bytes zero with GMEM_ZEROINIT); null,
// with the block unchanged, when it cannot be had.
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);
// 0 for a null handle.
size_t GlobalSize(HGLOBAL block);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
// Null when freed.
HGLOBAL GlobalFree(HGLOBAL block);
}
