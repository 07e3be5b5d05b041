#include "com/callout_lock.h"

#include <atomic>
#include <cstdio>
#include <vector>

namespace com
{
namespace
{
struct ThreadLocks {
    int held = 0;
    std::vector<std::function<void()>> after;
};
thread_local ThreadLocks threadLocks;
std::atomic<long> calloutsUnderLock{0};
} // namespace

void CalloutMutex::lock()
{
    mutex_.lock();
    ++threadLocks.held;
}

void CalloutMutex::unlock()
{
    mutex_.unlock();
    if (--threadLocks.held > 0)
        return;
    // Work left for after the locks may leave more of it (a release that drops the last copy
    // of another reference): taken in turns until none is left.
    while (!threadLocks.after.empty()) {
        std::vector<std::function<void()>> work;
        work.swap(threadLocks.after);
        for (auto& step : work)
            step();
    }
}

bool CalloutLockHeld()
{
    return threadLocks.held > 0;
}

void AfterLocks(std::function<void()> work)
{
    if (threadLocks.held > 0)
        threadLocks.after.push_back(std::move(work));
    else
        work();
}

void CallingOut(const char* what)
{
    if (threadLocks.held == 0)
        return;
    if (calloutsUnderLock++ == 0)
        std::fprintf(stderr, "a client's %s ran under a lock\n", what);
}

long CalloutsUnderLock()
{
    return calloutsUnderLock.load();
}

} // namespace com
