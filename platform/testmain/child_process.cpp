#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testmain
{

void TieToParent(pid_t parent)
{
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(126);
}

pid_t ForkTiedToThisThread()
{
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0)
        TieToParent(parent);
    return child;
}

pid_t SpawnTiedToThisThread(const std::vector<std::string>& arguments, const std::string& outputFile,
                            std::string* failure)
{
    const auto failed = [failure](const std::string& why) {
        if (failure)
            *failure = why;
        return pid_t(-1);
    };
    if (arguments.empty())
        return failed("no program given");
    // Everything the child needs is made before the fork: between fork and exec it only
    // calls what is safe there, as the test may have other threads.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string output = outputFile.empty() ? "/dev/null" : outputFile;
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
    if (out < 0)
        return failed(output + ": " + std::strerror(errno));
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        close(out);
        return failed(std::string("/dev/null: ") + std::strerror(errno));
    }
    // The child writes its errno here when exec fails; a successful exec closes it unread.
    int execError[2];
    if (pipe2(execError, O_CLOEXEC) != 0) {
        close(in);
        close(out);
        return failed(std::string("pipe: ") + std::strerror(errno));
    }
    sigset_t none;
    sigemptyset(&none);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        TieToParent(parent);
        // dup2 clears close-on-exec on the copies 0-2; everything else of the test's goes.
        if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0 ||
            dup2(execError[1], 3) < 0 || fcntl(3, F_SETFD, FD_CLOEXEC) != 0) {
            const int error = errno;
            (void)!write(execError[1], &error, sizeof error);
            _exit(126);
        }
        close_range(4, ~0U, 0);
        // A server sets its own handlers; a mask or an ignored SIGTERM of the test's would
        // otherwise outlive the exec and keep it from being stopped.
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execvp(argv[0], argv.data());
        const int error = errno;
        (void)!write(3, &error, sizeof error);
        _exit(127);
    }
    const int forkError = errno;
    close(in);
    close(out);
    close(execError[1]);
    if (child < 0) {
        close(execError[0]);
        return failed(std::string("fork: ") + std::strerror(forkError));
    }
    int error = 0;
    ssize_t got;
    while ((got = read(execError[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(execError[0]);
    if (got > 0) {
        waitpid(child, nullptr, 0);
        return failed("cannot run " + arguments[0] + ": " + std::strerror(error));
    }
    return child;
}

} // namespace testmain
