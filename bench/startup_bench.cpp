// Start-up as the user waits for it: the program started as a whole process until the first
// pixels of its start page reach an X server (Xvfb, watched from outside the process; skipped
// when there is none), beside a minimal Qt program with one window of 30 labels (the floor), in
// the same run; likewise on the offscreen platform, until the page's first paint has been
// handled. Each prints median_ms, floor_ms and ratio. Also: translating a window of 30 controls.
#include "paired_timing.h"
#include "self_timed_pairs.h"
#include "startup_first_pixel.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/form.h"

#include <QApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace
{

const QString kAppFolder = QStringLiteral(TESMOCAD_APP_DIR);
// Paired starts of the program and the floor (STARTUP_BENCH_PAIRS, at least 20): on a shared
// machine the ratio of single pairs scatters by tenths, and 100 pairs give a median ratio that
// two runs repeat within a few hundredths while the load stays alike.
int pairs()
{
    const int asked = qEnvironmentVariableIntValue("STARTUP_BENCH_PAIRS");
    return asked >= 20 ? asked : 100;
}

std::string besideMe(const char* name)
{
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name)).toStdString();
}

// This process's environment with `set` (NAME=value) taking the place of those names.
std::vector<std::string> environmentWith(const std::vector<std::string>& set)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& s : set)
            replaced = replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Starts `program` with `args`, its file descriptor `childFd` writing into the returned pipe;
// `quiet` sends its standard error to /dev/null.
std::optional<std::pair<pid_t, int>> spawn(const std::string& program, std::vector<std::string> args,
                                           std::vector<std::string> env, int childFd, bool quiet = false)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), program);
    auto argv = pointers(args);
    auto envp = pointers(env);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    return std::make_pair(pid, fds[0]);
}

// Reads from fd until `text` has arrived, the pipe closes or `timeoutMs` passes.
std::string readUntil(int fd, const char* text, int timeoutMs)
{
    std::string got;
    char buffer[256];
    pollfd p{fd, POLLIN, 0};
    while (got.find(text) == std::string::npos && poll(&p, 1, timeoutMs) > 0) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, size_t(n));
    }
    return got;
}

// How a start is timed: from starting the child until it shows its window.
using Stopwatch = std::function<std::optional<double>(const std::string& program)>;

// Seconds from starting the child to its "shown" line; nullopt when it never came.
std::optional<double> timeToShown(const std::string& program, const std::vector<std::string>& env)
{
    const auto start = std::chrono::steady_clock::now();
    const auto child = spawn(program, {}, env, STDOUT_FILENO);
    if (!child)
        return std::nullopt;
    const bool shown = readUntil(child->second, "shown\n", 60000).find("shown\n") != std::string::npos;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(child->second);
    if (!shown)
        kill(child->first, SIGKILL);
    waitpid(child->first, nullptr, 0);
    if (!shown)
        return std::nullopt;
    return elapsed;
}

// Seconds from starting the child to the first pixels of a window of its on the X server that
// `watch` sees; nullopt when none came. The child is ended there: the rest is not start-up.
std::optional<double> timeToFirstPixel(const std::string& program, const std::vector<std::string>& env,
                                       bench::FirstPixelWatch& watch)
{
    watch.arm();
    const auto start = std::chrono::steady_clock::now();
    const auto child = spawn(program, {}, env, STDOUT_FILENO);
    if (!child)
        return std::nullopt;
    const bool shown = watch.waitFirstPixel(60000);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(child->first, SIGKILL);
    waitpid(child->first, nullptr, 0);
    close(child->second);
    watch.waitWindowsGone(5000);
    if (!shown)
        return std::nullopt;
    return elapsed;
}

// An X server of our own for the benchmark, on a free display; ended with the benchmark.
class XServer
{
  public:
    XServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        const auto child =
            spawn(xvfb.toStdString(),
                  {"-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"},
                  environmentWith({}), 3, true);
        if (!child)
            return;
        pid_ = child->first;
        std::string number = readUntil(child->second, "\n", 10000);
        close(child->second);
        if (number.empty() || number.back() != '\n')
            return;
        number.pop_back();
        display_ = ':';
        display_ += number;
    }
    ~XServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // ":n", empty when no server could be started.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

void runStartup(benchmark::State& state, const Stopwatch& timeToWindow)
{
    const std::string program = besideMe("startup_program"), floor = besideMe("startup_floor");
    // One start of each first, so that both find the files they read in the disk cache.
    if (!timeToWindow(program) || !timeToWindow(floor)) {
        state.SkipWithError("the program or the floor did not show its window");
        return;
    }
    bench::SelfTimedPairs paired;
    for (auto _ : state) {
        std::optional<double> p, f;
        paired.run(
            state,
            [&] {
                p = timeToWindow(program);
                return p.value_or(0);
            },
            [&] {
                f = timeToWindow(floor);
                return f.value_or(0);
            });
        if (!p || !f) {
            state.SkipWithError("a start did not show its window");
            return;
        }
    }
    paired.paired().reportPairRatios(state);
}

void StartupOffscreen(benchmark::State& state)
{
    const auto env = environmentWith({"QT_QPA_PLATFORM=offscreen"});
    runStartup(state, [&](const std::string& program) { return timeToShown(program, env); });
}
BENCHMARK(StartupOffscreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(pairs());

// To the first pixels on the server.
void StartupXvfb(benchmark::State& state)
{
    const XServer server;
    if (server.display().empty()) {
        state.SkipWithError("no Xvfb on this machine");
        return;
    }
    // Connected for the whole run, the watch also keeps the server from resetting between
    // starts, when a program connecting at that moment would be refused.
    bench::FirstPixelWatch watch(server.display());
    if (!watch.usable()) {
        state.SkipWithError("the X server cannot be watched (no damage extension)");
        return;
    }
    const auto env = environmentWith({"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display()});
    runStartup(state, [&](const std::string& program) { return timeToFirstPixel(program, env, watch); });
}
BENCHMARK(StartupXvfb)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(pairs());

void TranslateWindowOf30Controls(benchmark::State& state)
{
    AvviaServizi(kAppFolder);
    forms::Form window(QStringLiteral("frmStart"), 12000, 9045);
    const forms::ControlKind kinds[] = {forms::ControlKind::Label, forms::ControlKind::CommandButton,
                                        forms::ControlKind::Frame, forms::ControlKind::CheckBox,
                                        forms::ControlKind::TextBox};
    for (int i = 0; i < 30; ++i) {
        forms::Control& c = window.Add(kinds[i % 5], QStringLiteral("c%1").arg(i));
        c.DataField = c.Tag = QStringLiteral("d%1").arg(i % 9);
        if (kinds[i % 5] == forms::ControlKind::CommandButton)
            c.SetCaption(QStringLiteral("Button"));
    }
    for (auto _ : state) {
        traduzioni->linguaVideo = static_cast<int16_t>(1 - traduzioni->linguaVideo);
        benchmark::DoNotOptimize(traduzioni->Traduzioni(window));
    }
    RilasciaGlobali();
}
BENCHMARK(TranslateWindowOf30Controls)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
