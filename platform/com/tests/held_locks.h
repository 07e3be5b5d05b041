// The locks the calling thread holds now, whatever wraps them, of the kinds whose taking goes
// through a call of the C library or of the C++ runtime: std::mutex and its recursive, timed
// and shared kinds, com::CalloutMutex, C11 mutexes and pthread mutexes, read-write and spin
// locks called directly, stdio's stream locks (flockfile), a once-routine (pthread_once,
// std::call_once) and a static local's initialiser while they run, and the loader's lock while
// dl_iterate_phdr calls back. Every test program links the library that keeps them: it stands
// in front of those calls (under the address sanitizer the sanitizer's own interceptor calls
// on into it) and keeps, per thread, each lock taken and not yet let go by its address, so
// that letting go of a lock the thread does not hold changes nothing. A condition variable's
// wait lets its mutex go and takes it back inside the C library, so a thread waiting still
// counts it, as it holds it again before it runs anything.
//
// Locks taken with no call at all (an atomic's compare-and-swap on the uncontended path: Qt's
// mutexes, read-write locks and semaphores, std::atomic_flag, std::counting_semaphore) are
// never seen here; the build's own objects are checked for them instead (lock_kinds_tests).
#pragma once

namespace heldlocks
{
// Locks held by the calling thread; a recursive lock counts once per time it was taken.
int HeldByThisThread();
} // namespace heldlocks
