// For the tests of what a test starts: does it end when the test that started it dies, and
// does it leave the test's output alone?
//
// KillStarterAndWatch runs `start` in a child process (the "starter", standing for a test
// program) whose standard output and error are a pipe of the caller's. `start` starts the
// server or worker and returns its pid (or -1 when it could not); the starter then waits.
// The caller sends the starter `signal` (SIGKILL, or one that makes it crash as a faulty test
// would: SIGBUS, SIGABRT, SIGSEGV), waits for it to end, and then waits, each wait bounded by `bound`, for the
// started process to be gone and for the pipe to reach end-of-file (no process holds it).
#pragma once

#include <sys/types.h>

#include <csignal>

#include <chrono>
#include <functional>
#include <string>

namespace testmain
{

struct StarterKilled {
    pid_t started = -1;        // what `start` returned (-1: nothing was started)
    bool startedEnded = false; // the started process was gone (or a zombie) within the bound
    bool outputClosed = false; // the starter's output pipe read end-of-file within the bound
    std::string starterOutput; // what was written to that pipe, for the failure message
};

StarterKilled KillStarterAndWatch(const std::function<pid_t()>& start, std::chrono::seconds bound,
                                  int signal = SIGKILL);

} // namespace testmain
