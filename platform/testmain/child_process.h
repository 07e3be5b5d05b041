// Child processes of a test that end with the test and never hold its output.
//
// A test that starts a server (lighttpd, cupsd) or forks a worker must not leave it behind
// when the test program dies, however it dies (a failed assertion's abort, a sanitizer's
// report, SIGBUS, SIGKILL by a timeout): a server left running keeps its port and, had it
// inherited the test's output, the pipe that CTest reads until end-of-file, so that CTest
// hangs. Children made here are therefore
//   - killed (SIGKILL) by the kernel when the thread that made them ends: Linux ties the
//     parent-death signal to the creating thread, not to the process. Start them from the
//     main thread or from a thread that outlives them, never from a short-lived helper
//     thread (the child would be killed as that thread returns);
//   - ended at once when the test died between the fork and the tie;
// and a program started by SpawnTiedToThisThread writes its output to a file of its own (or
// /dev/null), reads /dev/null, and inherits no other descriptor of the test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testmain
{

// fork() for a worker that runs code of this program: returns as fork() does (-1 on
// failure, 0 in the child, the child's pid in the parent). The child keeps the test's
// descriptors (it is killed with the test, so it never holds them past it) and should end
// with _exit. A child that takes another user or group loses the tie (the kernel clears it
// on a change of credentials) and must set PR_SET_PDEATHSIG again and look at getppid().
pid_t ForkTiedToThisThread();

// The tie itself, for a child made elsewhere (a QProcess's child-process modifier): to be
// called in the child just forked, on the thread that forked, with the pid the parent had
// before the fork (the child ends at once when that parent is already gone).
//   const pid_t self = getpid();
//   process.setChildProcessModifier([self] { testmain::TieToParent(self); });
void TieToParent(pid_t parent);

// Starts `arguments[0]` (looked up in PATH when it holds no '/') with `arguments`, its
// standard output and error appended to `outputFile` ("/dev/null" when empty), standard
// input /dev/null and every other descriptor closed. Returns the child's pid, or -1 with
// `failure` (when given) saying why: the output file could not be opened, the fork failed,
// or the program could not be run (the child has then ended and been waited for).
pid_t SpawnTiedToThisThread(const std::vector<std::string>& arguments, const std::string& outputFile = {},
                            std::string* failure = nullptr);

} // namespace testmain
