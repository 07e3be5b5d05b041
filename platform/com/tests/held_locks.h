// How many locks the calling thread holds now, whatever wraps them: std::mutex and its
// recursive, timed and shared kinds, com::CalloutMutex, C11 mutexes and pthread mutexes,
// read-write and spin locks called directly. Every test program links the library that
// counts them: it stands in front of the C library's lock calls (under the address sanitizer
// the sanitizer's own interceptor calls on into it), adds one for each lock taken and takes
// one off for each let go, per thread. A condition variable's wait lets its mutex go and
// takes it back inside the C library, so a thread waiting still counts it, as it holds it
// again before it runs anything.
#pragma once

namespace heldlocks
{
// Locks the calling thread holds; a recursive lock counts once per time it was taken.
int HeldByThisThread();
} // namespace heldlocks
