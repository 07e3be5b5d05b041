// The lock rule is kept by a count, not by a watchdog: a client's object called while its
// thread holds a lock of any spelling reports it from inside that call, with no second thread
// to block. Each row plants one such fault (a small object that calls its client while holding
// one kind of lock); the count must see it, and must see the lock let go after.
#include "call_out_probe.h"
#include "held_locks.h"
#include "lock_rule.h"

#include "com/callout_lock.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <threads.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// What every planted object does while it holds its lock: runs its client's code.
void CallClient(IUnknown* client)
{
    // The AddRef and Release pair off, so a row leaves the client's count as it found it; the test
    // checks that count after each row.
    client->AddRef();
    client->Release();
}

// The timed pthread calls take an absolute deadline, not a duration, on the clock they measure
// with: CLOCK_REALTIME for the timedlock calls, CLOCK_MONOTONIC for the clocklock ones. From 100 s
// and 250000000 ns the deadline is 101 s and 250000000 ns; only whole seconds change, so tv_nsec
// never needs carrying.
timespec SecondFromNow(clockid_t clock)
{
    timespec at{};
    clock_gettime(clock, &at);
    ++at.tv_sec;
    return at;
}

// Locks of each spelling, fresh for each row.
struct Locks {
    // `other` is used only by the rows that take two mutexes at once.
    std::mutex mutex, other;
    std::recursive_mutex recursive;
    std::timed_mutex timed;
    std::recursive_timed_mutex recursiveTimed;
    std::shared_mutex shared;
    std::shared_timed_mutex sharedTimed;
    com::CalloutMutex callout;
    std::condition_variable changed;
    // The pthread locks start from static initializers, so they need no init call; the _NP
    // initializers are glibc's, for the recursive and error-checking kinds.
    pthread_mutex_t plain = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_t recursivePlain = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
    pthread_mutex_t errorCheck = PTHREAD_ERRORCHECK_MUTEX_INITIALIZER_NP;
    pthread_rwlock_t rw = PTHREAD_RWLOCK_INITIALIZER;
    // The spin lock and the C11 mutex have no static initializer, so the constructor sets them up
    // and the destructor tears them down.
    pthread_spinlock_t spin{};
    mtx_t c11{};
    // Each row builds its own Locks inside the loop, so a lock one row leaves taken cannot change
    // what the next row sees.
    Locks()
    {
        // PTHREAD_PROCESS_PRIVATE: only threads of this process use the spin lock.
        pthread_spin_init(&spin, PTHREAD_PROCESS_PRIVATE);
        mtx_init(&c11, mtx_plain);
    }
    ~Locks()
    {
        pthread_spin_destroy(&spin);
        mtx_destroy(&c11);
    }
};

// One way of spelling a lock. `held` is false only for the rows where the count must report
// nothing.
struct Planted {
    const char* spelling;
    // Calls the client while holding (or, for the rows that must report nothing, not holding)
    // a lock of `locks`.
    std::function<void(Locks& locks, IUnknown* client)> call;
    // Defaults to true, so every row that does not say otherwise must be reported.
    bool held = true;
};

const Planted planted[] = {
    {"std::lock_guard over std::mutex",
     [](Locks& l, IUnknown* c) {
         const std::lock_guard lock(l.mutex);
         CallClient(c);
     }},
    {"std::unique_lock over std::mutex",
     [](Locks& l, IUnknown* c) {
         std::unique_lock lock(l.mutex);
         CallClient(c);
     }},
    {"std::mutex taken by hand",
     [](Locks& l, IUnknown* c) {
         l.mutex.lock();
         CallClient(c);
         l.mutex.unlock();
     }},
    {"std::mutex try_lock",
     [](Locks& l, IUnknown* c) {
         // The client is called only if the try succeeds. A failed try calls nothing, reports
         // nothing, and so fails the row's expectation instead of passing quietly.
         if (l.mutex.try_lock()) {
             CallClient(c);
             l.mutex.unlock();
         }
     }},
    {"std::unique_lock deferred, then locked",
     [](Locks& l, IUnknown* c) {
         std::unique_lock lock(l.mutex, std::defer_lock);
         lock.lock();
         CallClient(c);
     }},
    {"std::scoped_lock over two mutexes",
     [](Locks& l, IUnknown* c) {
         const std::scoped_lock lock(l.mutex, l.other);
         CallClient(c);
     }},
    {"std::lock over two mutexes",
     [](Locks& l, IUnknown* c) {
         std::lock(l.mutex, l.other);
         CallClient(c);
         l.other.unlock();
         l.mutex.unlock();
     }},
    {"std::try_lock over two mutexes",
     [](Locks& l, IUnknown* c) {
         // std::try_lock returns -1 only when it has taken both mutexes. Otherwise it returns the
         // 0-based index of the one it could not take, having let go of any it did take.
         if (std::try_lock(l.mutex, l.other) == -1) {
             CallClient(c);
             l.other.unlock();
             l.mutex.unlock();
         }
     }},
    {"std::recursive_mutex",
     [](Locks& l, IUnknown* c) {
         const std::lock_guard lock(l.recursive);
         CallClient(c);
     }},
    {"std::recursive_mutex taken twice, let go once",
     [](Locks& l, IUnknown* c) {
         // Taken twice and let go once, the recursive mutex is still held once when the client
         // runs, so the count must not fall to zero on the inner unlock.
         const std::lock_guard outer(l.recursive);
         l.recursive.lock();
         l.recursive.unlock();
         CallClient(c);
     }},
    {"std::timed_mutex",
     [](Locks& l, IUnknown* c) {
         const std::lock_guard lock(l.timed);
         CallClient(c);
     }},
    {"std::timed_mutex try_lock_for",
     [](Locks& l, IUnknown* c) {
         if (l.timed.try_lock_for(1s)) {
             CallClient(c);
             l.timed.unlock();
         }
     }},
    {"std::timed_mutex try_lock_until on the system clock",
     [](Locks& l, IUnknown* c) {
         // A system_clock deadline, so the row goes through the timed mutex's wall-clock wait, not
         // its steady-clock one.
         if (l.timed.try_lock_until(std::chrono::system_clock::now() + 1s)) {
             CallClient(c);
             l.timed.unlock();
         }
     }},
    {"std::recursive_timed_mutex try_lock_for",
     [](Locks& l, IUnknown* c) {
         if (l.recursiveTimed.try_lock_for(1s)) {
             CallClient(c);
             l.recursiveTimed.unlock();
         }
     }},
    {"std::shared_mutex held exclusively",
     [](Locks& l, IUnknown* c) {
         const std::unique_lock lock(l.shared);
         CallClient(c);
     }},
    {"std::shared_mutex held shared",
     [](Locks& l, IUnknown* c) {
         const std::shared_lock lock(l.shared);
         CallClient(c);
     }},
    {"std::shared_mutex try_lock_shared",
     [](Locks& l, IUnknown* c) {
         if (l.shared.try_lock_shared()) {
             CallClient(c);
             l.shared.unlock_shared();
         }
     }},
    {"std::shared_timed_mutex try_lock_shared_for",
     [](Locks& l, IUnknown* c) {
         if (l.sharedTimed.try_lock_shared_for(1s)) {
             CallClient(c);
             l.sharedTimed.unlock_shared();
         }
     }},
    {"std::shared_timed_mutex try_lock_until",
     [](Locks& l, IUnknown* c) {
         // try_lock_until takes the shared_timed_mutex exclusively, so this row and the shared row
         // before it cover both of its modes.
         if (l.sharedTimed.try_lock_until(std::chrono::steady_clock::now() + 1s)) {
             CallClient(c);
             l.sharedTimed.unlock();
         }
     }},
    {"std::condition_variable's mutex, held again after the wait",
     [](Locks& l, IUnknown* c) {
         std::unique_lock lock(l.mutex);
         // wait_for lets the mutex go while it waits and takes it again before returning, whether
         // it timed out or was woken. The count must see it held again for the call that follows.
         l.changed.wait_for(lock, 1ms);
         CallClient(c);
     }},
    {"com::CalloutMutex",
     [](Locks& l, IUnknown* c) {
         // The guard over the project's own callout mutex gets no exemption from the count.
         const com::CalloutGuard lock(l.callout);
         CallClient(c);
     }},
    {"pthread_mutex_lock",
     [](Locks& l, IUnknown* c) {
         pthread_mutex_lock(&l.plain);
         CallClient(c);
         pthread_mutex_unlock(&l.plain);
     }},
    {"pthread_mutex_trylock",
     [](Locks& l, IUnknown* c) {
         if (pthread_mutex_trylock(&l.plain) == 0) {
             CallClient(c);
             pthread_mutex_unlock(&l.plain);
         }
     }},
    {"pthread_mutex_timedlock",
     [](Locks& l, IUnknown* c) {
         const timespec at = SecondFromNow(CLOCK_REALTIME);
         if (pthread_mutex_timedlock(&l.plain, &at) == 0) {
             CallClient(c);
             pthread_mutex_unlock(&l.plain);
         }
     }},
    {"pthread_mutex_clocklock",
     [](Locks& l, IUnknown* c) {
         const timespec at = SecondFromNow(CLOCK_MONOTONIC);
         if (pthread_mutex_clocklock(&l.plain, CLOCK_MONOTONIC, &at) == 0) {
             CallClient(c);
             pthread_mutex_unlock(&l.plain);
         }
     }},
    {"a recursive pthread mutex",
     [](Locks& l, IUnknown* c) {
         pthread_mutex_lock(&l.recursivePlain);
         CallClient(c);
         pthread_mutex_unlock(&l.recursivePlain);
     }},
    {"an error-checking pthread mutex, taken again by its owner",
     [](Locks& l, IUnknown* c) {
         pthread_mutex_lock(&l.errorCheck);
         pthread_mutex_lock(&l.errorCheck); // refused: EDEADLK, still held once
         CallClient(c);
         pthread_mutex_unlock(&l.errorCheck);
     }},
    {"pthread_rwlock_rdlock",
     [](Locks& l, IUnknown* c) {
         pthread_rwlock_rdlock(&l.rw);
         CallClient(c);
         pthread_rwlock_unlock(&l.rw);
     }},
    {"pthread_rwlock_wrlock",
     [](Locks& l, IUnknown* c) {
         pthread_rwlock_wrlock(&l.rw);
         CallClient(c);
         pthread_rwlock_unlock(&l.rw);
     }},
    {"pthread_rwlock_tryrdlock",
     [](Locks& l, IUnknown* c) {
         if (pthread_rwlock_tryrdlock(&l.rw) == 0) {
             CallClient(c);
             pthread_rwlock_unlock(&l.rw);
         }
     }},
    {"pthread_rwlock_trywrlock",
     [](Locks& l, IUnknown* c) {
         if (pthread_rwlock_trywrlock(&l.rw) == 0) {
             CallClient(c);
             pthread_rwlock_unlock(&l.rw);
         }
     }},
    {"pthread_rwlock_timedwrlock",
     [](Locks& l, IUnknown* c) {
         const timespec at = SecondFromNow(CLOCK_REALTIME);
         if (pthread_rwlock_timedwrlock(&l.rw, &at) == 0) {
             CallClient(c);
             pthread_rwlock_unlock(&l.rw);
         }
     }},
    {"pthread_rwlock_clockrdlock",
     [](Locks& l, IUnknown* c) {
         const timespec at = SecondFromNow(CLOCK_MONOTONIC);
         if (pthread_rwlock_clockrdlock(&l.rw, CLOCK_MONOTONIC, &at) == 0) {
             CallClient(c);
             pthread_rwlock_unlock(&l.rw);
         }
     }},
    {"pthread_spin_lock",
     [](Locks& l, IUnknown* c) {
         // The spin lock is taken by a busy-wait rather than a sleeping call, yet the count must
         // still see it held.
         pthread_spin_lock(&l.spin);
         CallClient(c);
         pthread_spin_unlock(&l.spin);
     }},
    {"C11 mtx_lock",
     [](Locks& l, IUnknown* c) {
         mtx_lock(&l.c11);
         CallClient(c);
         mtx_unlock(&l.c11);
     }},
    {"C11 mtx_trylock",
     [](Locks& l, IUnknown* c) {
         if (mtx_trylock(&l.c11) == thrd_success) {
             CallClient(c);
             mtx_unlock(&l.c11);
         }
     }},
    // The count is of this thread's locks, and of those held now.
    {"a lock let go before the call",
     [](Locks& l, IUnknown* c) {
         // The unique_lock owns nothing after unlock, so its destructor releases nothing and the
         // count must read zero at the call.
         std::unique_lock lock(l.mutex);
         lock.unlock();
         CallClient(c);
     },
     false},
    {"a lock another thread holds meanwhile",
     [](Locks& l, IUnknown* c) {
         std::unique_lock lock(l.mutex);
         // The count is per thread. The new thread holds no lock, so nothing may be reported even
         // though this thread holds `mutex`. join makes sure the client's Release has run before
         // the row returns and the client's count is checked.
         std::thread([c] { CallClient(c); }).join();
     },
     false},
};

} // namespace

TEST(LockRule, AClientCalledUnderAnyLockIsReportedByTheCount)
{
    for (const Planted& row : planted) {
        SCOPED_TRACE(row.spelling);
        // Long enough for nothing here; a row that blocked would be a fault of the count's test.
        const probe::Watchdog watchdog(row.spelling);
        probe::CallOut out;
        probe::Probe<IUnknown> client(out);
        // Declared after the client, so the locks are destroyed before it at the end of each pass.
        Locks locks;
        long reported = 0;
        {
            // While `caught` lives, ClientCodeRuns counts a call made under a lock instead of
            // failing the test. The inner block ends its life, clearing PlantedFaults::current(),
            // before the expectations run. `reported` is read inside the block because `caught` is
            // gone after it.
            const lockrule::PlantedFaults caught;
            row.call(locks, client.unknown());
            reported = caught.reported();
        }
        if (row.held)
            EXPECT_GT(reported, 0);
        else
            EXPECT_EQ(reported, 0);
        // Every row lets go of what it took, so the thread's count must be back at zero. A count
        // that missed an unlock, or counted the refused second lock of the error-checking row as a
        // hold, would show here and spill into later rows.
        EXPECT_EQ(heldlocks::HeldByThisThread(), 0);
        // Whether or not a lock was reported, the client's AddRef and Release must have paired
        // off, leaving its count at 1.
        EXPECT_EQ(client.refs.load(), 1);
    }
}
