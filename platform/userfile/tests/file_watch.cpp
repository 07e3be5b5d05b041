#include "file_watch.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sched.h>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace
{

constexpr size_t kNames = 128;
constexpr size_t kText = 256; // a name of NAME_MAX bytes and its end
constexpr size_t kBreaches = 64;
constexpr size_t kBreachText = 640;

// A name the writer told the watch of, kept for the whole watch: the kernel's notices are read
// after the write, when the partial is long gone.
struct Told {
    char name[kText];
    bool live;      // the writer's partial now
    bool partial;   // was one during the watch
    bool abandoned; // a killed writer's partial the writer removes
    bool probing;   // the writer opens it to see whether its writer lives
};
struct Move {
    char from[kText];
    char to[kText];
    bool pending;
    bool kernelSaw; // the kernel's notice of this move was read: a second one is no commit
    bool closeSaw;  // and that of the writer's close of the file moved in
};

// What the watch records lives in memory shared with the children forked after it began, which
// run the writes under test as often as the test itself.
struct Shared {
    std::atomic<int> lock;
    std::atomic<int> watching;
    char killAt[16]; // the writer's step at which a write is killed, or none
    pid_t spared;    // the test's own process, never killed
    dev_t device;
    ino_t folder;
    char folderPath[4096]; // canonical, for the stores declared in it
    Told told[kNames];
    size_t toldCount;
    Move moves[kNames];
    size_t moveCount;
    char breaches[kBreaches][kBreachText];
    size_t breachCount;
    size_t breachesLost;
};
static_assert(std::atomic<int>::is_always_lock_free);

Shared* shared = nullptr;
constexpr const char* kSharedVariable = "USERFILE_WATCH_FD";

// A program started under the watch (FileWatch::ProgramEnvironment) takes over the calls too and
// finds the watch's memory by the descriptor it inherited.
__attribute__((constructor)) void attachToTheTestsWatch()
{
    const char* fd = ::getenv(kSharedVariable);
    if (!fd || shared)
        return;
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, std::atoi(fd), 0);
    if (memory != MAP_FAILED)
        shared = static_cast<Shared*>(memory);
}

class Locked
{
  public:
    Locked()
    {
        while (shared->lock.exchange(1, std::memory_order_acquire))
            ::sched_yield();
    }
    ~Locked() { shared->lock.store(0, std::memory_order_release); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

void copyName(char (&to)[kText], std::string_view from)
{
    const size_t size = std::min(from.size(), kText - 1);
    std::memcpy(to, from.data(), size);
    to[size] = '\0';
}

Told* find(std::string_view name)
{
    for (size_t i = 0; i < shared->toldCount; ++i)
        if (name == shared->told[i].name)
            return &shared->told[i];
    return nullptr;
}

Told* findOrAdd(std::string_view name)
{
    if (Told* found = find(name))
        return found;
    if (shared->toldCount == kNames)
        return nullptr;
    Told* added = &shared->told[shared->toldCount++];
    *added = Told{};
    copyName(added->name, name);
    return added;
}

void breach(const std::string& text)
{
    if (shared->breachCount == kBreaches) {
        ++shared->breachesLost;
        return;
    }
    std::snprintf(shared->breaches[shared->breachCount++], kBreachText, "%s", text.c_str());
}

bool inWatchedFolder(int folder)
{
    struct stat info {
    };
    return ::fstat(folder, &info) == 0 && info.st_dev == shared->device && info.st_ino == shared->folder;
}

// The name `path` (from `folder`) has in the watched folder, or none when it lies elsewhere.
std::optional<std::string> nameInFolder(int folder, const char* path)
{
    if (!path || !*path)
        return std::nullopt;
    std::string_view text(path);
    while (text.size() > 1 && text.back() == '/')
        text.remove_suffix(1);
    const size_t slash = text.rfind('/');
    const std::string parent = slash == std::string_view::npos ? "."
                               : slash == 0                    ? "/"
                                                               : std::string(text.substr(0, slash));
    const std::string name(slash == std::string_view::npos ? text : text.substr(slash + 1));
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    struct stat info {
    };
    if (::fstatat(folder, parent.c_str(), &info, 0) != 0 || info.st_dev != shared->device ||
        info.st_ino != shared->folder)
        return std::nullopt;
    return name;
}

// The stores their owners declared (userfile/user_file_store.h), by folder and name: kept in the
// process whether a watch runs or not, since a store is declared when it is opened; a forked
// child has the list as it was, a program started under the watch declares its own. The folder
// by its canonical path, not its inode: a folder removed and another made may share an inode.
struct Store {
    std::string folder;
    std::string name;
};
std::mutex storesLock;
std::vector<Store>& stores()
{
    static std::vector<Store> declared;
    return declared;
}

// Whether `name` in the watched folder is a declared store or a file its engine keeps beside it:
// the store's name and one of the engines' own endings (SQLite's journals, a lock, a save's
// temporary file of six random letters). Never a name that merely begins with the store's: a
// store "plan" must not pardon the user's "plan.pdf".
bool ofAStore(const std::string& name, bool itself = false)
{
    const auto besideIt = [itself](std::string_view ending) {
        if (itself)
            return ending.empty();
        for (const std::string_view known : {"", "-journal", "-wal", "-shm", ".lock", ".lck"})
            if (ending == known)
                return true;
        return ending.size() == 7 && ending[0] == '.' &&
               std::all_of(ending.begin() + 1, ending.end(), [](char c) { return std::isalnum(c); });
    };
    std::lock_guard locked(storesLock);
    for (const Store& store : stores())
        if (store.folder == shared->folderPath && name.starts_with(store.name) &&
            besideIt(std::string_view(name).substr(store.name.size())))
            return true;
    return false;
}

enum Change { Written = 1, Truncated = 2, Linked = 3, Removed = 4, Emptied = 5 };

void judge(int kind, const std::string& name, const char* how)
{
    // A store is edited in place or appended to by its owner, never rewritten from nothing: a
    // user's file declared a store and then written whole is caught by that.
    const bool theStore = ofAStore(name, true);
    if (ofAStore(name) && !(kind == Emptied && theStore))
        return;
    Locked locked;
    Told* told = find(name);
    switch (kind) {
    case Emptied:
        if (theStore) {
            breach(std::string(how) + ": " + name + ", a store, rewritten from nothing");
            return;
        }
        kind = Written;
        [[fallthrough]];
    case Written:
    case Truncated:
        if (told && told->probing && kind == Written) {
            told->probing = false;
            return;
        }
        if (told && told->live)
            return;
        breach(std::string(how) + ": " + name + (kind == Written ? " opened for writing" : " truncated"));
        return;
    case Linked:
        breach(std::string(how) + ": " + name + " made a link");
        return;
    case Removed:
        if (told && (told->live || told->abandoned))
            return;
        breach(std::string(how) + ": " + name + " removed");
        return;
    }
}

bool watching()
{
    return shared && shared->watching.load(std::memory_order_acquire) != 0;
}

} // namespace

// The writer's side (see tellWatch in user_file_writer.cpp): its steps, looked up by name.
extern "C" __attribute__((visibility("default"))) void
userfile_watch_writer_step(int step, int folder, const char* name, const char* target)
{
    if (!watching() || !inWatchedFolder(folder))
        return;
    if (step == 6) { // a step of the write reached; the step to kill at is set before the write
        if (*shared->killAt && std::strcmp(name, shared->killAt) == 0 && ::getpid() != shared->spared)
            ::raise(SIGKILL);
        return;
    }
    Locked locked;
    Told* told = findOrAdd(name);
    if (!told)
        return;
    switch (step) {
    case 1: // making its partial
        told->live = told->partial = true;
        break;
    case 2: // removing a killed writer's
        told->abandoned = true;
        break;
    case 3: // moving its partial over the target
        if (shared->moveCount < kNames) {
            Move& move = shared->moves[shared->moveCount++];
            copyName(move.from, name);
            copyName(move.to, target);
            move.pending = true;
            move.kernelSaw = move.closeSaw = false;
        }
        break;
    case 4: // its partial is gone
        told->live = false;
        break;
    case 5: // opening a partial to see whether its writer lives
        told->probing = true;
        break;
    }
}

// The calls taken over (file_watch_calls.c) report here once they succeeded.
// An owner's declaration of its store (see user_file_store.cpp).
extern "C" __attribute__((visibility("default"))) void userfile_watch_declare_store(const char* path)
{
    const fs::path file(path);
    if (file.filename().empty())
        return; // a folder names no store
    std::error_code error;
    const std::string folder = fs::weakly_canonical(file.parent_path(), error).string();
    if (error)
        return;
    std::lock_guard locked(storesLock);
    for (const Store& store : stores())
        if (store.folder == folder && store.name == file.filename().string())
            return;
    stores().push_back({folder, file.filename().string()});
}

extern "C" int userfile_watch_on(void)
{
    return watching() ? 1 : 0;
}

extern "C" void userfile_watch_change(int kind, int folder, const char* path, const char* how)
{
    if (const auto name = nameInFolder(folder, path))
        judge(kind, *name, how);
}

extern "C" void userfile_watch_change_fd(int kind, int fd, const char* how)
{
    char path[4096];
    const ssize_t size = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    if (size <= 0)
        return;
    path[size] = '\0';
    userfile_watch_change(kind, AT_FDCWD, path, how);
}

extern "C" void userfile_watch_rename(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
                                      const char* how)
{
    const auto from = nameInFolder(oldFolder, oldPath);
    const auto to = nameInFolder(newFolder, newPath);
    if ((!from || ofAStore(*from)) && (!to || ofAStore(*to)))
        return; // nothing of the folder's, or a store's own files moved among themselves
    Locked locked;
    if (from && to) {
        for (size_t i = 0; i < shared->moveCount; ++i) {
            Move& move = shared->moves[i];
            if (move.pending && *from == move.from && *to == move.to) {
                move.pending = false;
                return;
            }
        }
    }
    if (to)
        breach(std::string(how) + ": " + *to + " put in place from " +
               (from ? *from : std::string(oldPath ? oldPath : "")));
    else
        breach(std::string(how) + ": " + *from + " moved away");
}

namespace userfile::testing
{

namespace
{
// The descriptor of the watch's memory, inherited by the processes the test forks and by the
// programs it starts.
int sharedFile = -1;

// The test's child processes still running (a zombie has ended), orphans it adopted among them.
std::set<pid_t> runningChildren()
{
    std::set<pid_t> running;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) {
            std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t state = line.rfind(") ");
            if (state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z')
                running.insert(child);
        }
    }
    return running;
}

// How long the watch waits for a process started during the write to end before it judges.
constexpr auto kChildrenEnd = std::chrono::seconds(10);
} // namespace

FileWatch::FileWatch(const fs::path& folder)
{
    if (!shared) {
        sharedFile = ::memfd_create("userfile-watch", 0);
        void* memory =
            sharedFile < 0 || ::ftruncate(sharedFile, sizeof(Shared)) != 0
                ? MAP_FAILED
                : ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, sharedFile, 0);
        if (memory == MAP_FAILED)
            throw std::runtime_error("no memory to share for the file watch");
        shared = new (memory) Shared{};
    }
    if (shared->watching.load())
        throw std::logic_error("one file watch at a time");
    struct stat info {
    };
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw std::runtime_error("no folder to watch: " + folder.string());
    // The close of a file opened for writing too, which a write through a shared mapping (no
    // notice of its own) still makes: the writer closes its partial after it moved it in, and the
    // kernel tells that close under the target's name, once for each commit.
    notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notices_ < 0 || ::inotify_add_watch(notices_, folder.c_str(),
                                            IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE |
                                                IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR) < 0)
        throw std::runtime_error("the kernel's notices cannot watch " + folder.string());
    Locked locked;
    shared->device = info.st_dev;
    shared->folder = info.st_ino;
    std::error_code error;
    std::snprintf(shared->folderPath, sizeof shared->folderPath, "%s",
                  fs::weakly_canonical(folder, error).c_str());
    shared->toldCount = shared->moveCount = shared->breachCount = shared->breachesLost = 0;
    shared->killAt[0] = '\0';
    shared->spared = ::getpid();
    // A process the write leaves running (a detached child, whose parent ended at once) is
    // adopted by the test rather than by init, so that the watch can wait for it and see its
    // writes; those running before the watch began are the test's own and are not waited for.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    childrenBefore_ = runningChildren();
    shared->watching.store(1, std::memory_order_release);
}

FileWatch::~FileWatch()
{
    shared->killAt[0] = '\0';
    shared->watching.store(0, std::memory_order_release);
    ::close(notices_);
}

void FileWatch::KillAt(std::string_view step)
{
    Locked locked;
    std::snprintf(shared->killAt, sizeof shared->killAt, "%.*s", int(step.size()), step.data());
}

std::vector<std::string> FileWatch::ProgramEnvironment()
{
    Dl_info library{};
    ::dladdr(reinterpret_cast<const void*>(&userfile_watch_on), &library);
    std::string sanitizer = "verify_asan_link_order=0";
    if (const char* options = ::getenv("ASAN_OPTIONS"))
        sanitizer = std::string(options) + ":" + sanitizer;
    return {std::string("LD_PRELOAD=") + (library.dli_fname ? library.dli_fname : ""),
            std::string(kSharedVariable) + "=" + std::to_string(sharedFile), "ASAN_OPTIONS=" + sanitizer};
}

std::vector<std::string> FileWatch::Breaches()
{
    // A process started during the write may write on after the member returned: its writes are
    // waited for, and one that outlives the wait is a breach itself (its writes are not seen).
    std::vector<pid_t> outlived;
    for (const auto deadline = std::chrono::steady_clock::now() + kChildrenEnd;;) {
        outlived.clear();
        for (const pid_t child : runningChildren())
            if (!childrenBefore_.contains(child))
                outlived.push_back(child);
        if (outlived.empty() || std::chrono::steady_clock::now() > deadline)
            break;
        ::usleep(20000);
    }
    // What the kernel saw: a change of a name the writer never told of passed the C library by.
    std::vector<std::pair<std::string, std::string>> seen; // name, what happened
    std::map<uint32_t, std::string> movedFrom;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t size = ::read(notices_, buffer, sizeof buffer);
        if (size <= 0)
            break;
        for (ssize_t at = 0; at < size;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + notice->len);
            if (notice->mask & IN_Q_OVERFLOW) {
                seen.emplace_back("", "notices lost");
                continue;
            }
            if (notice->len == 0)
                continue;
            const std::string name = notice->name;
            // The writer makes no folder: a folder made, removed or moved in the user's folder is
            // a way around it (files written inside it are out of the watch's sight).
            if (notice->mask & IN_ISDIR) {
                if (notice->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
                    seen.emplace_back(name, notice->mask & IN_CREATE   ? " made as a folder"
                                            : notice->mask & IN_DELETE ? " removed as a folder"
                                                                       : " moved as a folder");
                continue;
            }
            // An unnamed file (O_TMPFILE) is told as "#" and its number: no file of the user's;
            // a name it is linked in under is told as made.
            if (name.size() > 1 && name[0] == '#' &&
                name.find_first_not_of("0123456789", 1) == std::string::npos)
                continue;
            if (ofAStore(name))
                continue;
            if (notice->mask & IN_MOVED_FROM)
                movedFrom[notice->cookie] = name;
            Locked locked;
            const Told* told = find(name);
            const bool writers = told && (told->partial || told->abandoned);
            if (notice->mask & IN_MOVED_TO) {
                const auto from = movedFrom.find(notice->cookie);
                // Each commit the writer announced is one move; a second move of the same names
                // (a helper reusing a partial's name) is none of the writer's.
                bool committed = false;
                for (size_t i = 0; i < shared->moveCount && from != movedFrom.end() && !committed; ++i) {
                    Move& move = shared->moves[i];
                    committed = !move.kernelSaw && from->second == move.from && name == move.to;
                    move.kernelSaw = move.kernelSaw || committed;
                }
                if (!committed)
                    seen.emplace_back(name, " moved in");
            } else if ((notice->mask & IN_CLOSE_WRITE) && !writers) {
                bool committed = false;
                for (size_t i = 0; i < shared->moveCount && !committed; ++i) {
                    Move& move = shared->moves[i];
                    committed = move.kernelSaw && !move.closeSaw && name == move.to;
                    move.closeSaw = move.closeSaw || committed;
                }
                if (!committed)
                    seen.emplace_back(name, " opened for writing");
            } else if (!writers) {
                const char* what = notice->mask & IN_CREATE       ? " created"
                                   : notice->mask & IN_DELETE     ? " removed"
                                   : notice->mask & IN_MOVED_FROM ? " moved away"
                                   : notice->mask & IN_ATTRIB     ? " had its mode, owner or group changed"
                                                                  : " modified";
                seen.emplace_back(name, what);
            }
        }
    }
    Locked locked;
    std::vector<std::string> breaches(shared->breaches, shared->breaches + shared->breachCount);
    for (const auto& [name, what] : seen) {
        // A breach a call showed already is not told twice.
        bool told = false;
        for (const std::string& known : breaches)
            told = told || (!name.empty() && known.find(": " + name + " ") != std::string::npos);
        if (!told)
            breaches.push_back("kernel: " + name + what);
    }
    for (const pid_t child : outlived)
        breaches.push_back("process " + std::to_string(child) + " started during the write still runs");
    if (shared->breachesLost)
        breaches.push_back(std::to_string(shared->breachesLost) + " more breaches");
    return breaches;
}

int RunProgram(const std::vector<std::string>& arguments)
{
    std::vector<std::string> environment = FileWatch::ProgramEnvironment();
    for (char** variable = environ; *variable; ++variable)
        if (!std::string_view(*variable).starts_with("LD_PRELOAD=") &&
            !std::string_view(*variable).starts_with("ASAN_OPTIONS="))
            environment.emplace_back(*variable);
    std::vector<char*> variables;
    for (std::string& variable : environment)
        variables.push_back(variable.data());
    variables.push_back(nullptr);
    std::vector<char*> words;
    for (const std::string& argument : arguments)
        words.push_back(const_cast<char*>(argument.c_str()));
    words.push_back(nullptr);
    pid_t child = 0;
    if (arguments.empty() ||
        ::posix_spawn(&child, words[0], nullptr, nullptr, words.data(), variables.data()) != 0)
        throw std::runtime_error("cannot start " + (arguments.empty() ? std::string() : arguments[0]));
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace userfile::testing
