// Stands in front of the C library's lock calls in a test program and keeps, per thread, the
// locks taken and not yet let go, by address. The program links this library ahead of the C
// library, so every call to these names (from the program, its libraries and the modules it
// loads) comes here first, and each calls on to the next definition, the C library's.
#include "held_locks.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <threads.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{

// One lock the thread holds, and how many times (a recursive lock is taken more than once).
struct Holding {
    const void* lock;
    int times;
};

// Static TLS: reached without a call that could take a lock or allocate. A thread holding more
// distinct locks than this at once is a fault of its own, reported as such.
constexpr int kMostHeld = 64;
thread_local Holding holdings[kMostHeld] __attribute__((tls_model("initial-exec")));
thread_local int used __attribute__((tls_model("initial-exec"))) = 0;

void Take(const void* lock)
{
    for (int i = 0; i < used; ++i)
        if (holdings[i].lock == lock) {
            ++holdings[i].times;
            return;
        }
    if (used == kMostHeld) {
        std::fputs("held locks: one thread holds more locks than the count keeps\n", stderr);
        std::abort();
    }
    holdings[used++] = Holding{lock, 1};
}

// A lock this thread does not hold (a stray unlock, or a lock let go on another thread than
// the one that took it) changes nothing: the locks it does hold stay counted.
void LetGo(const void* lock)
{
    for (int i = 0; i < used; ++i)
        if (holdings[i].lock == lock) {
            if (--holdings[i].times == 0)
                holdings[i] = holdings[--used];
            return;
        }
}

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
int Taken(const volatile void* lock, int result)
{
    if (result == 0 || result == EOWNERDEAD)
        Take(const_cast<const void*>(lock));
    return result;
}

int Released(const volatile void* lock, int result)
{
    if (result == 0)
        LetGo(const_cast<const void*>(lock));
    return result;
}

// Held for as long as it lives: the work a call runs under a lock of the C library's or the
// C++ runtime's own that no call here takes by name (a once-routine, a loader callback).
class HeldDuring
{
  public:
    explicit HeldDuring(const void* lock) : lock_(lock) { Take(lock_); }
    ~HeldDuring() { LetGo(lock_); }
    HeldDuring(const HeldDuring&) = delete;
    HeldDuring& operator=(const HeldDuring&) = delete;

  private:
    const void* lock_;
};

} // namespace

namespace heldlocks
{
int HeldByThisThread()
{
    int times = 0;
    for (int i = 0; i < used; ++i)
        times += holdings[i].times;
    return times;
}
} // namespace heldlocks

// One stand-in: `count` (Taken or Released) of the lock, its first argument, applied to what
// the next definition answers.
#define HELD_LOCKS_COUNTED(count, name, parameters, arguments, ...)                                          \
    extern "C" int name parameters __VA_ARGS__                                                               \
    {                                                                                                        \
        static std::atomic<int(*) parameters> next{nullptr};                                                 \
        return count(HELD_LOCKS_FIRST arguments, Next(next, #name) arguments);                               \
    }
#define HELD_LOCKS_FIRST(first, ...) first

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

// A stdio stream's lock: taken by the caller by name (the C library's own calls lock the stream
// inside it, around work that runs no code of ours).
extern "C" void flockfile(FILE* stream) noexcept
{
    static std::atomic<void (*)(FILE*)> next{nullptr};
    Next(next, "flockfile")(stream);
    Take(stream);
}
extern "C" int ftrylockfile(FILE* stream) noexcept
{
    static std::atomic<int (*)(FILE*)> next{nullptr};
    return Taken(stream, Next(next, "ftrylockfile")(stream));
}
extern "C" void funlockfile(FILE* stream) noexcept
{
    static std::atomic<void (*)(FILE*)> next{nullptr};
    Next(next, "funlockfile")(stream);
    LetGo(stream);
}

// A once-routine runs under its control's lock: every other thread that comes to the same
// control waits for it (std::call_once calls it through pthread_once; C11's call_once reaches the
// same routine inside the C library). The routine is handed over through the thread, as neither
// takes an argument for it; a once-routine that runs another keeps the outer one to restore.
namespace
{
thread_local void (*onceRoutine)() __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local const void* onceControl __attribute__((tls_model("initial-exec"))) = nullptr;
void RunOnceRoutine()
{
    void (*const routine)() = onceRoutine;
    const HeldDuring held(onceControl);
    routine();
}

template <class Control, class Answer>
Answer RunOnce(Control* control, void (*routine)(), Answer (*next)(Control*, void (*)()))
{
    struct Restore {
        void (*routine)();
        const void* control;
        ~Restore()
        {
            onceRoutine = routine;
            onceControl = control;
        }
    } restore{onceRoutine, onceControl};
    onceRoutine = routine;
    onceControl = control;
    return next(control, &RunOnceRoutine);
}
} // namespace

extern "C" int pthread_once(pthread_once_t* control, void (*routine)()) noexcept
{
    static std::atomic<int (*)(pthread_once_t*, void (*)())> next{nullptr};
    return RunOnce(control, routine, Next(next, "pthread_once"));
}

extern "C" void call_once(once_flag* control, void (*routine)())
{
    static std::atomic<void (*)(once_flag*, void (*)())> next{nullptr};
    // void answers nothing to pass on: the template's Answer is void.
    RunOnce(control, routine, Next(next, "call_once"));
}

// A stream made with fopencookie runs its functions under the stream's lock whenever the C
// library took it (every call but the *_unlocked ones, and none on a stream whose caller said it
// locks it itself): each function is wrapped to count the stream held while it runs.
namespace
{
struct CookieStream {
    void* cookie;
    cookie_io_functions_t functions;
    FILE* stream;
};

class StreamHeld
{
  public:
    explicit StreamHeld(const CookieStream& wrapped)
        : stream_(wrapped.stream && __fsetlocking(wrapped.stream, FSETLOCKING_QUERY) == FSETLOCKING_INTERNAL
                      ? wrapped.stream
                      : nullptr)
    {
        if (stream_)
            Take(stream_);
    }
    ~StreamHeld()
    {
        if (stream_)
            LetGo(stream_);
    }
    StreamHeld(const StreamHeld&) = delete;
    StreamHeld& operator=(const StreamHeld&) = delete;

  private:
    FILE* stream_;
};

ssize_t CookieRead(void* cookie, char* buffer, size_t size)
{
    const auto& wrapped = *static_cast<CookieStream*>(cookie);
    const StreamHeld held(wrapped);
    return wrapped.functions.read(wrapped.cookie, buffer, size);
}
ssize_t CookieWrite(void* cookie, const char* buffer, size_t size)
{
    const auto& wrapped = *static_cast<CookieStream*>(cookie);
    const StreamHeld held(wrapped);
    return wrapped.functions.write(wrapped.cookie, buffer, size);
}
int CookieSeek(void* cookie, off64_t* offset, int whence)
{
    const auto& wrapped = *static_cast<CookieStream*>(cookie);
    const StreamHeld held(wrapped);
    return wrapped.functions.seek(wrapped.cookie, offset, whence);
}
int CookieClose(void* cookie)
{
    auto* wrapped = static_cast<CookieStream*>(cookie);
    int closed = 0;
    {
        const StreamHeld held(*wrapped);
        closed = wrapped->functions.close ? wrapped->functions.close(wrapped->cookie) : 0;
    }
    std::free(wrapped);
    return closed;
}
} // namespace

extern "C" FILE* fopencookie(void* cookie, const char* mode, cookie_io_functions_t functions) noexcept
{
    static std::atomic<FILE* (*)(void*, const char*, cookie_io_functions_t)> next{nullptr};
    auto* wrapped = static_cast<CookieStream*>(std::malloc(sizeof(CookieStream)));
    if (!wrapped) {
        errno = ENOMEM;
        return nullptr;
    }
    *wrapped = CookieStream{cookie, functions, nullptr};
    // Absent functions stay absent: the C library answers for them as it would.
    const cookie_io_functions_t counted{functions.read ? &CookieRead : nullptr,
                                        functions.write ? &CookieWrite : nullptr,
                                        functions.seek ? &CookieSeek : nullptr, &CookieClose};
    FILE* const stream = Next(next, "fopencookie")(wrapped, mode, counted);
    if (!stream)
        std::free(wrapped);
    else
        wrapped->stream = stream;
    return stream;
}

// A static local's initialiser runs between the guard's acquire (answering 1: this thread
// initialises) and its release or abort, and every other thread that reaches the same static
// waits for it meanwhile.
extern "C" int __cxa_guard_acquire(std::uint64_t* guard)
{
    static std::atomic<int (*)(std::uint64_t*)> next{nullptr};
    const int initialises = Next(next, "__cxa_guard_acquire")(guard);
    if (initialises)
        Take(guard);
    return initialises;
}
extern "C" void __cxa_guard_release(std::uint64_t* guard) noexcept
{
    static std::atomic<void (*)(std::uint64_t*)> next{nullptr};
    Next(next, "__cxa_guard_release")(guard);
    LetGo(guard);
}
extern "C" void __cxa_guard_abort(std::uint64_t* guard) noexcept
{
    static std::atomic<void (*)(std::uint64_t*)> next{nullptr};
    Next(next, "__cxa_guard_abort")(guard);
    LetGo(guard);
}

// The loader holds its lock of the loaded objects while dl_iterate_phdr calls the callback.
namespace
{
struct LoaderCallback {
    int (*callback)(dl_phdr_info*, size_t, void*);
    void* data;
};
char loaderLock;
int CallUnderLoaderLock(dl_phdr_info* info, size_t size, void* data)
{
    const auto* call = static_cast<const LoaderCallback*>(data);
    const HeldDuring held(&loaderLock);
    return call->callback(info, size, call->data);
}
} // namespace

extern "C" int dl_iterate_phdr(int (*callback)(dl_phdr_info*, size_t, void*), void* data)
{
    static std::atomic<int (*)(int (*)(dl_phdr_info*, size_t, void*), void*)> next{nullptr};
    LoaderCallback call{callback, data};
    return Next(next, "dl_iterate_phdr")(&CallUnderLoaderLock, &call);
}
