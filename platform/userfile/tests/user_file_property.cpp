/*
 * Checks that a member writing users' files keeps a generated property, using RapidCheck. Each
 * case builds a target of a generated kind, mode and group in its own folder, beside the user's
 * own files and one stale partial. The member's write then runs in a forked child under a file
 * watch, with no fault, a file size limit, or a kill at one of the writer's steps. Afterwards the
 * target is checked against its old content and mode. A second write, made in the test's own
 * process while a FileMaker thread creates files in another folder, must remove the stale partial
 * and leave the folder as before apart from the target. AnswerOnAFullFileSystem runs any callable
 * under the same size limit and returns its text over a pipe.
 */
#include "user_file_property.h"

#include "file_watch.h"
#include "userfile/user_file_writer.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace userfile::testing
{
namespace
{

enum class Target { Missing, Regular, Link, DanglingLink, HardLink };
enum class Fault { None, FullFileSystem, Kill };
// The writer's steps in order, indexed by the generated killedAt (0 to 3) and passed to
// FileWatch::KillAt.
const char* const steps[] = {"created", "written", "synced", "renamed"};
constexpr size_t sizeLimit = kFullFileSystemLimit;

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// uid_t(-1) leaves the owner as it is, so only the group changes; chmod comes last so the file
// ends with exactly `mode`.
void writeAll(const fs::path& path, const std::string& content, mode_t mode, gid_t group)
{
    std::ofstream(path, std::ios::binary) << content;
    ::chown(path.c_str(), uid_t(-1), group);
    ::chmod(path.c_str(), mode);
}

// Reads the umask from /proc/self/status rather than calling umask(), which can only read it by
// setting it; the value after "Umask:" is octal, so "0022" parses to 022. Without that line it
// assumes 022.
mode_t processUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// Root may give a file any group, so a fixed set of ids serves; otherwise the supplementary groups
// plus the effective one. The first getgroups call gives the count, the extra slot keeps data()
// valid when it is zero, and the resize keeps only what the second call filled.
std::vector<gid_t> usersGroups()
{
    if (::geteuid() == 0)
        return {0, 4, 100, 12345};
    std::vector<gid_t> groups(size_t(::getgroups(0, nullptr)) + 1);
    groups.resize(size_t(::getgroups(int(groups.size() - 1), groups.data())));
    groups.push_back(::getegid());
    return groups;
}

// A symbolic link is recorded as "->" and its target, without following it; every other entry is
// recorded by its bytes.
std::map<std::string, std::string> contents(const fs::path& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        found[entry.path().filename().string()] =
            entry.is_symlink() ? "->" + fs::read_symlink(entry).string() : readAll(entry.path());
    return found;
}

// Creates files in `folder` until stopped, as another thread of the program would; what it made
// is checked afterwards.
class FileMaker
{
  public:
    explicit FileMaker(fs::path folder) : folder_(std::move(folder))
    {
        fs::create_directories(folder_);
        thread_ = std::thread([this] {
            // Runs until stopped, but makes at least 8 and at most 256 attempts, so Stop always
            // has a bounded count to compare. made_ counts attempts, failed opens too, so a failed
            // open shows in Stop as a missing file.
            for (int i = 0; (!stop_ || made_ < 8) && made_ < 256; ++i, ++made_) {
                const int fd =
                    ::open((folder_ / std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                if (fd >= 0) {
                    ::write(fd, "x", 1);
                    ::close(fd);
                }
            }
        });
    }
    // Whether every file it made has what the umask leaves of 0666 and its content.
    bool Stop(mode_t umask)
    {
        stop_ = true;
        thread_.join();
        int files = 0;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            ++files;
            struct stat info {
            };
            // Comparing against 0666 less the umask read before the write catches a concurrent
            // write that changed the process-wide umask while this thread created files.
            if (::stat(entry.path().c_str(), &info) != 0 || (info.st_mode & 07777) != (0666 & ~umask) ||
                readAll(entry.path()) != "x")
                return false;
        }
        return files == made_;
    }

  private:
    fs::path folder_;
    // Set only by Stop; the thread reads it between files.
    std::atomic<bool> stop_{false};
    // Written only by the thread; Stop reads it after the join.
    std::atomic<int> made_{0};
    std::thread thread_;
};

// Runs the member in a child stopped as `fault` says; whether it reported success. A kill is the
// watch's, so that it reaches whatever copy of the writer the member runs, in the child or in a
// program the child starts.
std::optional<bool> runInChild(FileWatch& watch, const Write& write, const fs::path& target, Fault fault,
                               int killedAt)
{
    // Armed before the fork and cleared after the wait, so only this one write is killed.
    if (fault == Fault::Kill)
        watch.KillAt(steps[killedAt]);
    const pid_t child = ::fork();
    if (child == 0) {
        if (fault == Fault::FullFileSystem) {
            // Each file the child writes is capped at sizeLimit bytes; with SIGXFSZ ignored, a
            // write past the cap fails with EFBIG instead of ending the child, which stands for a
            // full file system.
            const rlimit limit{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
        }
        // The child never returns into the test runner, which would run the remaining tests in
        // it too: a member that throws ends it as one that failed.
        int status = 1;
        try {
            // Exit status 0 means success, 1 a reported failure, 2 a thrown exception.
            status = write(target) ? 0 : 1;
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    watch.KillAt({});
    // Status 2 counts as false like 1; only a child ended by a signal gives nullopt.
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0;
    return std::nullopt; // killed
}

// A write that passed the writer by fails the case, whatever it left.
void failOnBreaches(FileWatch& watch)
{
    // Each breach goes on its own indented line of the failure message.
    const std::vector<std::string> breaches = watch.Breaches();
    std::string text;
    for (const std::string& breach : breaches)
        text += "\n  " + breach;
    if (!breaches.empty())
        RC_FAIL("the write did not go through the writer of users' files:" + text);
}

} // namespace

std::string AnswerOnAFullFileSystem(const std::function<std::string()>& member)
{
    int ends[2] = {-1, -1};
    // Without a pipe no answer can come back, so the result is empty.
    if (::pipe(ends) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const rlimit limit{sizeLimit, sizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
        std::string answer;
        try {
            answer = member();
        } catch (...) {
            ::_exit(1); // never back into the test runner
        }
        // write may send less than asked, so the loop resends the rest; a failed send exits 1, so
        // the parent returns empty rather than a cut answer.
        for (size_t sent = 0; sent < answer.size();) {
            const ssize_t wrote = ::write(ends[1], answer.data() + sent, answer.size() - sent);
            if (wrote <= 0)
                ::_exit(1);
            sent += size_t(wrote);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string answer;
    char buffer[512];
    // Reads to end of file, which comes only once every write end is closed; the parent closed its
    // own copy above, so the child's exit ends the loop.
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        answer.append(buffer, size_t(got));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An answer from a child that failed or was killed is dropped.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : std::string();
}

bool IsWholePdf(const std::string& content)
{
    // The last "startxref" names the offset of the cross-reference table.
    const size_t start = content.rfind("startxref");
    // The file must end at its last "%%EOF", apart from trailing line breaks: for "...%%EOF\n" of
    // length L, both sides come to L-1.
    if (!content.starts_with("%PDF-") || start == std::string::npos ||
        content.find_last_not_of("\r\n") + 1 != content.rfind("%%EOF") + 5)
        return false;
    size_t at = 0;
    try {
        // The offset follows the 9 characters of "startxref"; stoul skips the line break before
        // it.
        at = std::stoul(content.substr(start + 9));
    } catch (const std::exception&) {
        return false;
    }
    // The table must lie before startxref and begin with "xref" exactly there.
    return at < start && content.compare(at, 4, "xref") == 0;
}

bool HoldsWholeOrOld(const fs::path& scratch, const Member& member, int cases, const std::string& suffix)
{
    const mode_t umask = processUmask();
    const std::vector<gid_t> groups = usersGroups();
    int number = 0;
    using namespace rc::detail;
    // Uses RapidCheck's own configuration but runs at most `cases` cases.
    TestParams params = configuration().testParams;
    params.maxSuccess = std::min(params.maxSuccess, cases);
    TestMetadata metadata;
    metadata.id = metadata.description =
        "the old file whole or the new one whole, nothing of the user's lost";
    const TestResult result = checkTestable(
        [&] {
            // Names take a counter that only grows, so every case and every shrink gets new
            // folders. A failing case keeps its folders, because RC_ASSERT leaves the lambda
            // before the removal at its end.
            const fs::path folder = scratch / ("case" + std::to_string(++number));
            const fs::path outside = scratch / ("outside" + std::to_string(number));
            fs::remove_all(folder);
            fs::remove_all(outside);
            fs::create_directories(folder);
            fs::create_directories(outside);
            const auto kind = *rc::gen::element(Target::Missing, Target::Regular, Target::Link,
                                                Target::DanglingLink, Target::HardLink);
            const mode_t mode = *rc::gen::element<mode_t>(0600, 0640, 0644, 0660, 0664, 0666, 0400, 0444);
            const gid_t group = *rc::gen::elementOf(groups);
            const auto fault = *rc::gen::element(Fault::None, Fault::FullFileSystem, Fault::Kill);
            const int killedAt = *rc::gen::inRange(0, 4);
            // Doubles a generated string until it has at least `least` bytes, starting from "n"
            // when it is empty: "ab" with least 5 grows to "abab", then "abababab".
            const auto bytes = [](size_t least) {
                return rc::gen::map(rc::gen::container<std::vector<char>>(rc::gen::arbitrary<char>()),
                                    [least](std::vector<char> v) {
                                        std::string s(v.begin(), v.end());
                                        // Longer than the size limit, so that a full file system stops it.
                                        while (s.size() < least)
                                            s += s.empty() ? std::string(1, 'n') : s;
                                        return s;
                                    });
            };
            const std::string old = *bytes(0);
            // Now and then more than a mebibyte, as a large export is: a member may not stream
            // what is large straight into the file.
            const bool large = fault == Fault::None && *rc::gen::inRange(0, 8) == 0;
            // On a full file system the content exceeds the 4096-byte limit; a large case exceeds
            // 1 MiB.
            const std::string fresh = *bytes(fault == Fault::FullFileSystem ? sizeLimit + 1
                                             : large                        ? (size_t(1) << 20) + 1
                                                                            : 0) +
                                      "new";
            // Each with a suffix: a window adds its own to a name that has none.
            const std::string name =
                *rc::gen::element<std::string>("doc.rpt", "Report of the plant.xml",
                                               std::string(246 - suffix.size(), 'r') + ".out") +
                suffix;
            const fs::path target = folder / name;
            const fs::path linked = outside / "linked";
            // A link's file lives in `outside`, so any write through the link shows in `linked`; a
            // hard link shares its inode with `linked`.
            switch (kind) {
            case Target::Missing:
                break;
            case Target::Regular:
                writeAll(target, old, mode, group);
                break;
            case Target::Link:
                writeAll(linked, old, mode, group);
                fs::create_symlink(linked, target);
                break;
            case Target::DanglingLink:
                fs::create_symlink(outside / "none", target);
                break;
            case Target::HardLink: // one of the file's two names; the other stays the old file's
                writeAll(linked, old, mode, group);
                fs::create_hard_link(linked, target);
                break;
            }
            const bool hadFile = kind == Target::Regular || kind == Target::Link || kind == Target::HardLink;
            // The name itself is the old file, so unchanged content there means it was not
            // replaced.
            const bool inPlace = kind == Target::Regular || kind == Target::HardLink;
            // The user's own files beside it, some named much like a partial copy of it or like
            // the writer's own partials.
            const std::string stem = "." + name.substr(0, 200) + ".";
            const std::string writers = ".tesmocad-write.";
            for (const std::string& own :
                 {stem + "backup", stem + "orig01", stem + "0123456789abcdef.part",
                  stem + "0123456789abcdef.partial", stem + "0123456789abcdef.partial~",
                  writers + "0123456789abcdef.partial~", writers + "00000000.partial~",
                  std::string("other.txt")})
                writeAll(folder / own, "own " + own, 0644, ::getegid());
            // Partials left by writers killed long ago: in a slot of the common ones, or in one
            // after them that only a folder of many writers at once uses.
            const int staleSlot = *rc::gen::element(0, 5, 16);
            const std::string stale = userfile::testing::PartialName(uint32_t(staleSlot));
            writeAll(folder / stale, "stale", 0600, ::getegid());
            RC_ASSERT(IsPartialName(stale));

            // Only an existing file can be read-only; a missing or dangling target never is.
            const bool readOnly = hadFile && (mode & 0222) == 0;
            const auto before = contents(folder);
            // Prepared in the test's process before the watch starts; only the write runs under
            // it.
            const Prepared made = member(fresh);
            std::optional<bool> reported;
            {
                FileWatch watch(folder);
                reported = runInChild(watch, made.write, target, fault, killedAt);
                failOnBreaches(watch);
            }
            struct stat now {
            };
            // Neither a failed nor a killed write may remove an existing target.
            RC_ASSERT(::lstat(target.c_str(), &now) == 0 || kind == Target::Missing);
            // When the member's known bytes equal the old content, the two cannot be told apart,
            // so the file counts as replaced.
            const bool replaced =
                ::lstat(target.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
                (!inPlace || readAll(target) != old || (!made.isWritten && old == made.written));
            if (reported == true)
                RC_ASSERT(replaced);
            // A read-only target or a full file system must never report success.
            if (readOnly || fault == Fault::FullFileSystem)
                RC_ASSERT(reported != true);
            if (replaced) {
                RC_ASSERT(made.Holds(readAll(target)));
                // A replaced file keeps the old mode (through a link, the linked file's) or, when
                // new, gets 0666 less the umask.
                RC_ASSERT((now.st_mode & 07777) == (hadFile ? mode : 0666 & ~umask));
                if (hadFile)
                    RC_ASSERT(now.st_gid == group);
            } else if (inPlace) {
                RC_ASSERT(readAll(target) == old);
                RC_ASSERT((now.st_mode & 07777) == mode);
            } else if (kind == Target::Link || kind == Target::DanglingLink) {
                RC_ASSERT(S_ISLNK(now.st_mode));
            }
            if (kind == Target::Link || kind == Target::HardLink) { // never written through
                RC_ASSERT(readAll(linked) == old);
                RC_ASSERT((fs::status(linked).permissions() & fs::perms::mask) == fs::perms(mode));
            }
            // The stale partial is left out, since the first write may already remove it.
            for (const auto& [file, content] : before)
                if (file != name && file != stale)
                    RC_ASSERT(readAll(folder / file) == content);

            // The next write, while another thread creates files, removes what the killed writers
            // left and leaves nothing of its own.
            if (readOnly)
                return;
            const Prepared again = member(old + "again");
            FileMaker maker(scratch / ("made" + std::to_string(number)));
            bool written = false;
            {
                FileWatch watch(folder);
                written = again.write(target);
                failOnBreaches(watch);
            }
            // Stop comes before any assertion: an RC_ASSERT throws, and destroying FileMaker with
            // its thread still joinable would end the process.
            RC_ASSERT(maker.Stop(umask));
            RC_ASSERT(written);
            const std::string content = readAll(target);
            RC_ASSERT(again.Holds(content));
            auto expected = before;
            // The second write must have removed the stale partial and left no partial of its own,
            // so the folder is the old snapshot with only the target changed.
            expected.erase(stale);
            expected[name] = content;
            RC_ASSERT(contents(folder) == expected);
            fs::remove_all(folder);
            fs::remove_all(outside);
        },
        metadata, params);
    printResultMessage(result, std::cerr);
    std::cerr << std::endl;
    return result.is<SuccessResult>();
}

} // namespace userfile::testing
