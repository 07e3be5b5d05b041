// Outputs of the one writer that break its own contract: each case fails while the fault is there.
#include "userfile/user_file_writer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

fs::path scratch(const std::string& name)
{
    const fs::path folder =
        fs::temp_directory_path() / ("writer-fault-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(WriterFault, AnEmptyNameIsAWriteError)
{
    // A caller catches WriteError, as the header promises; anything else ends a tool (gridrender
    // aborts) or crosses a COM member unmapped.
    try {
        userfile::WriteUserFile(fs::path(), "x", 1);
        FAIL() << "an empty name was written";
    } catch (const userfile::WriteError&) {
    } catch (const std::exception& other) {
        FAIL() << "not a WriteError: " << other.what();
    }
}

TEST(WriterFault, TheFileSizeLimitIsToldNotFatal)
{
    // A user's `ulimit -f`: the write should fail as "no space" and the process live on to say
    // so; by default the kernel's SIGXFSZ ends it, leaving the partial behind.
    const fs::path folder = scratch("limit");
    const fs::path target = folder / "plan.pdf";
    std::ofstream(target) << "old";
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(64 * 1024, 'x');
        try {
            userfile::WriteUserFile(target, big.data(), big.size());
        } catch (const userfile::WriteError& error) {
            ::_exit(error.failure() == userfile::Failure::NoSpace ? 0 : 2);
        }
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)));
    size_t left = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        left += userfile::IsPartialName(entry.path().filename().string()) ? 1 : 0;
    EXPECT_EQ(left, 0u) << "a partial was left beside the target";
    fs::remove_all(folder);
}

TEST(WriterFault, TheReplacedFilesSpecialBitsAreKept)
{
    // A shared project file with the set-group bit (or the sticky bit) keeps its whole mode; so
    // does one with the set-user bit that stays its owner's.
    const fs::path folder = scratch("bits");
    for (const mode_t mode : {mode_t(02775), mode_t(01644), mode_t(04755)}) {
        const fs::path target = folder / ("plan-" + std::to_string(mode) + ".pdf");
        std::ofstream(target) << "old";
        ::chmod(target.c_str(), mode);
        userfile::WriteUserFile(target, "new", 3);
        struct stat info {
        };
        ::stat(target.c_str(), &info);
        EXPECT_EQ(info.st_mode & 07777, mode)
            << std::oct << "mode " << mode << " became " << (info.st_mode & 07777);
    }
    fs::remove_all(folder);
}

} // namespace
