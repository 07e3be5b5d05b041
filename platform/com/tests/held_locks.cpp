// Stands in front of the C library's lock calls in a test program and counts, per thread, the
// locks taken and not yet let go. The program links this library ahead of the C library, so
// every call to these names (from the program, its libraries and the modules it loads) comes
// here first, and each calls on to the next definition, the C library's.
#include "held_locks.h"

#include <dlfcn.h>
#include <pthread.h>
#include <threads.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{

// Static TLS: reached without a call that could take a lock or allocate.
thread_local int held __attribute__((tls_model("initial-exec"))) = 0;

// The next definition of `name` after this library's, looked up once.
template <class Function> Function Next(std::atomic<Function>& slot, const char* name)
{
    Function next = slot.load(std::memory_order_acquire);
    if (!next) {
        next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        if (!next) {
            std::fprintf(stderr, "held locks: no %s after this library\n", name);
            std::abort();
        }
        slot.store(next, std::memory_order_release);
    }
    return next;
}

// A lock is the caller's when the call succeeds, and also when a robust mutex's owner died
// holding it.
int Taken(int result)
{
    if (result == 0 || result == EOWNERDEAD)
        ++held;
    return result;
}

int Released(int result)
{
    if (result == 0 && held > 0)
        --held;
    return result;
}

} // namespace

namespace heldlocks
{
int HeldByThisThread()
{
    return held;
}
} // namespace heldlocks

// One stand-in: `count` (Taken or Released) applied to what the next definition answers.
#define HELD_LOCKS_COUNTED(count, name, parameters, arguments, ...)                                          \
    extern "C" int name parameters __VA_ARGS__                                                               \
    {                                                                                                        \
        static std::atomic<int(*) parameters> next{nullptr};                                                 \
        return count(Next(next, #name) arguments);                                                           \
    }

HELD_LOCKS_COUNTED(Taken, pthread_mutex_lock, (pthread_mutex_t * m), (m), noexcept)
HELD_LOCKS_COUNTED(Taken, __pthread_mutex_lock, (pthread_mutex_t * m), (m))
HELD_LOCKS_COUNTED(Taken, pthread_mutex_trylock, (pthread_mutex_t * m), (m), noexcept)
HELD_LOCKS_COUNTED(Taken, pthread_mutex_timedlock, (pthread_mutex_t * m, const timespec* at), (m, at),
                   noexcept)
HELD_LOCKS_COUNTED(Taken, pthread_mutex_clocklock, (pthread_mutex_t * m, clockid_t c, const timespec* at),
                   (m, c, at), noexcept)
HELD_LOCKS_COUNTED(Released, pthread_mutex_unlock, (pthread_mutex_t * m), (m), noexcept)
HELD_LOCKS_COUNTED(Released, __pthread_mutex_unlock, (pthread_mutex_t * m), (m))

HELD_LOCKS_COUNTED(Taken, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l), noexcept)
HELD_LOCKS_COUNTED(Taken, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l), noexcept)
HELD_LOCKS_COUNTED(Taken, pthread_rwlock_timedrdlock, (pthread_rwlock_t * l, const timespec* at), (l, at),
                   noexcept)
HELD_LOCKS_COUNTED(Taken, pthread_rwlock_clockrdlock, (pthread_rwlock_t * l, clockid_t c, const timespec* at),
                   (l, c, at), noexcept)
HELD_LOCKS_COUNTED(Taken, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l), noexcept)
HELD_LOCKS_COUNTED(Taken, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l), noexcept)
HELD_LOCKS_COUNTED(Taken, pthread_rwlock_timedwrlock, (pthread_rwlock_t * l, const timespec* at), (l, at),
                   noexcept)
HELD_LOCKS_COUNTED(Taken, pthread_rwlock_clockwrlock, (pthread_rwlock_t * l, clockid_t c, const timespec* at),
                   (l, c, at), noexcept)
HELD_LOCKS_COUNTED(Released, pthread_rwlock_unlock, (pthread_rwlock_t * l), (l), noexcept)

HELD_LOCKS_COUNTED(Taken, pthread_spin_lock, (pthread_spinlock_t * s), (s), noexcept)
HELD_LOCKS_COUNTED(Taken, pthread_spin_trylock, (pthread_spinlock_t * s), (s), noexcept)
HELD_LOCKS_COUNTED(Released, pthread_spin_unlock, (pthread_spinlock_t * s), (s), noexcept)

HELD_LOCKS_COUNTED(Taken, mtx_lock, (mtx_t * m), (m))
HELD_LOCKS_COUNTED(Taken, mtx_trylock, (mtx_t * m), (m))
HELD_LOCKS_COUNTED(Taken, mtx_timedlock, (mtx_t * m, const timespec* at), (m, at))
HELD_LOCKS_COUNTED(Released, mtx_unlock, (mtx_t * m), (m))
