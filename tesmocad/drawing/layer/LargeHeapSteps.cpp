/*
 * Counts the live guards under a mutex. The first guard to start raises glibc's top pad to 16 MiB,
 * and the last to end sets it back to 128 KiB; without glibc, setHeapStep does nothing.
 */
#include "drawing/layer/LargeHeapSteps.h"

#include <atomic>
#include <cstddef>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{

constexpr int kLargeStep = 16 << 20;
constexpr int kUsualStep = 128 << 10; // the C library's own

std::mutex guardsMutex;
int guards = 0;

void setHeapStep([[maybe_unused]] int bytes)
{
#if defined(__GLIBC__)
    ::mallopt(M_TOP_PAD, bytes);
#endif
}

} // namespace

LargeHeapSteps::LargeHeapSteps()
{
    const std::lock_guard lock(guardsMutex);
    if (guards++ == 0)
        setHeapStep(kLargeStep);
}

LargeHeapSteps::~LargeHeapSteps()
{
    const std::lock_guard lock(guardsMutex);
    if (--guards == 0)
        setHeapStep(kUsualStep);
}
