// Locks the held-lock count cannot see, found in what the build made: their uncontended path
// is an atomic compare-and-swap inlined into our code, and only a contended wait calls out, so
// no stand-in in front of a library call ever learns they are held. What does show is the
// call each kind's code references, in the objects that use it: Qt's mutexes, read-write locks
// and semaphores name their out-of-line halves, and POSIX semaphores their waits.
//
// Not found here, and not seen at run time either: std::atomic_flag spun on (inline atomics
// alone) and std::counting_semaphore (inline atomics and the same futex system call that
// std::atomic::wait makes, so the objects cannot tell one from the other).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lockkinds
{

// The kinds looked for, each by a name its users' objects reference.
struct Kind {
    const char* what;
    const char* referenced;
};
inline constexpr Kind kKinds[] = {
    {"QMutex", "QBasicMutex::lockInternal"},        {"QRecursiveMutex", "QRecursiveMutex::"},
    {"QReadWriteLock", "QReadWriteLock::"},         {"QSemaphore", "QSemaphore::"},
    {"a POSIX semaphore's wait", " sem_wait"},      {"a POSIX semaphore's wait", " sem_trywait"},
    {"a POSIX semaphore's wait", " sem_timedwait"}, {"a POSIX semaphore's wait", " sem_clockwait"},
};

// The undefined symbols of `object` (an object file, a library or a program) that show one of
// the kinds, as "kind: symbol"; a file nm cannot read shows as such.
inline std::vector<std::string> LockKindsReferenced(const std::string& object)
{
    std::vector<std::string> found;
    const std::string command = "nm -u --demangle '" + object + "' 2>&1";
    FILE* listing = popen(command.c_str(), "r");
    if (!listing)
        return {"cannot run nm"};
    char line[4096];
    while (std::fgets(line, sizeof line, listing)) {
        const std::string symbol(line);
        for (const Kind& kind : kKinds)
            if (symbol.find(kind.referenced) != std::string::npos)
                found.push_back(std::string(kind.what) + ": " +
                                symbol.substr(symbol.find_first_not_of(" U")));
    }
    if (pclose(listing) != 0)
        found.push_back("nm could not read it");
    return found;
}

} // namespace lockkinds
