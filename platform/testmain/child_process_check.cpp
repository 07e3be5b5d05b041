#include "child_process_check.h"

#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

namespace testmain
{

namespace
{
using Clock = std::chrono::steady_clock;

// Whether `pid` runs no more: no such process, or one that ended and waits to be reaped by
// whoever it was given to.
bool ended(pid_t pid)
{
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream text;
    text << stat.rdbuf();
    const std::string line = text.str();
    const size_t name = line.rfind(')');
    if (name == std::string::npos || name + 2 >= line.size())
        return true; // gone between the two looks
    const char state = line[name + 2];
    return state == 'Z' || state == 'X';
}

// Waits until `fd` can be read, at most until `deadline`; false when it could not.
bool readable(int fd, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, int(left.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}
} // namespace

StarterKilled KillStarterAndWatch(const std::function<pid_t()>& start, std::chrono::seconds bound, int signal)
{
    StarterKilled result;
    int started[2], output[2];
    if (pipe2(started, O_CLOEXEC) != 0)
        return result;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(started[0]);
        close(started[1]);
        return result;
    }
    const pid_t starter = ForkTiedToThisThread();
    if (starter == 0) {
        // As a test program under CTest: its output is the pipe that is watched.
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        close(started[0]);
        const pid_t pid = start();
        (void)!write(started[1], &pid, sizeof pid);
        for (;;)
            pause();
    }
    close(started[1]);
    close(output[1]);
    if (starter > 0) {
        const auto deadline = Clock::now() + bound;
        if (readable(started[0], deadline) &&
            read(started[0], &result.started, sizeof result.started) != ssize_t(sizeof result.started))
            result.started = -1;
        kill(starter, signal);
        // A handler of the signal (the sanitizer's) ends the starter by itself; one that
        // did not within the bound is killed.
        int status = 0;
        const auto crashed = Clock::now() + bound;
        while (waitpid(starter, &status, WNOHANG) == 0) {
            if (Clock::now() >= crashed) {
                kill(starter, SIGKILL);
                waitpid(starter, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (result.started > 0) {
            const auto gone = Clock::now() + bound;
            while (!(result.startedEnded = ended(result.started)) && Clock::now() < gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const auto closed = Clock::now() + bound;
        char buffer[4096];
        while (readable(output[0], closed)) {
            const ssize_t got = read(output[0], buffer, sizeof buffer);
            if (got == 0) {
                result.outputClosed = true;
                break;
            }
            if (got < 0 && errno != EINTR)
                break;
            if (got > 0 && result.starterOutput.size() < 65536)
                result.starterOutput.append(buffer, size_t(got));
        }
    }
    close(started[0]);
    close(output[0]);
    return result;
}

} // namespace testmain
