// Task memory: blocks that one side allocates and the other frees across an interface.
#pragma once

#include <cstddef>

extern "C" {
void* CoTaskMemAlloc(size_t size);
void* CoTaskMemRealloc(void* block, size_t size);
void CoTaskMemFree(void* block);
}
