// Locks the held-lock count cannot see, found in what the build made: their uncontended path
// is an atomic compare-and-swap inlined into our code, and only a contended wait calls out, so
// no stand-in in front of a library call ever learns they are held. What does show is the
// call each kind's code references, in the objects that use it: Qt's mutexes, read-write locks
// and semaphores name their out-of-line halves, GLib's locks and POSIX semaphores their calls.
// A file lock (flock, lockf, QLockFile) is held by the process on an open file, not by a thread,
// so no thread is seen to hold it either: its calls are looked for by name too.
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

// The kinds looked for, each by a name its users' objects reference: a part of a demangled
// name, or (`whole`) a C function's whole name, which other names may begin with (flockfile).
struct Kind {
    const char* what;
    const char* referenced;
    bool whole = false;
};
inline constexpr Kind kKinds[] = {
    {"QMutex", "QBasicMutex::lockInternal"},
    {"QRecursiveMutex", "QRecursiveMutex::"},
    {"QReadWriteLock", "QReadWriteLock::"},
    {"QSemaphore", "QSemaphore::"},
    {"QLockFile", "QLockFile::"},
    {"a POSIX semaphore's wait", "sem_wait", true},
    {"a POSIX semaphore's wait", "sem_trywait", true},
    {"a POSIX semaphore's wait", "sem_timedwait", true},
    {"a POSIX semaphore's wait", "sem_clockwait", true},
    {"GLib's mutex", "g_mutex_lock", true},
    {"GLib's mutex", "g_mutex_trylock", true},
    {"GLib's recursive mutex", "g_rec_mutex_lock", true},
    {"GLib's read-write lock", "g_rw_lock_writer_lock", true},
    {"GLib's read-write lock", "g_rw_lock_reader_lock", true},
    {"a file lock", "flock", true},
    {"a file lock", "lockf", true},
    {"a file lock", "lockf64", true},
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
        std::string symbol(line);
        symbol.erase(0, symbol.find_first_not_of(" U"));
        symbol.erase(symbol.find_last_not_of("\r\n") + 1);
        const std::string name = symbol.substr(0, symbol.find('@')); // less its version
        for (const Kind& kind : kKinds)
            if (kind.whole ? name == kind.referenced : symbol.find(kind.referenced) != std::string::npos)
                found.push_back(std::string(kind.what) + ": " + symbol);
    }
    if (pclose(listing) != 0)
        found.push_back("nm could not read it");
    return found;
}

} // namespace lockkinds
