// What a test sees the process do to the files of one folder while a user's file is written
// there, whatever the spelling that reached the kernel: the C library's calls that open a file for
// writing, make, truncate, rename, link or remove one are taken over in every test program that
// links this library (its own definitions come before the C library's; under the address
// sanitizer, the sanitizer's own calls on into them), and what passes the C library by (a system
// call made directly, another program) is read from the kernel's notifications on the folder.
// Children the test forks share what the watch records, and so do programs it starts with the
// watch's environment (ProgramEnvironment).
//
// The rule: in the watched folder only the one writer's partials (userfile/user_file_writer.h) are
// opened for writing, made, truncated or removed, and a file appears under another name only by
// the rename of the writer's partial that the writer announced as its commit. The writer tells the
// watch its partials and its commit itself; a name of the partials' form made by anything else is
// no partial. Every other write in the folder is a breach.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace userfile::testing
{

class FileWatch
{
  public:
    // Starts watching `folder` (one watch at a time in a process and its children).
    explicit FileWatch(const std::filesystem::path& folder);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Each breach of the rule so far, as a line naming the call (or the kernel's notice) and the
    // file; the watch goes on.
    std::vector<std::string> Breaches();

    // Kills (SIGKILL) any process but the test's own whose write into the folder reaches `step`
    // of the writer ("created", "written", "synced", "renamed"; empty: none), whatever copy of
    // the writer it runs: a forked child, a module's, a program started under the watch.
    void KillAt(std::string_view step);
    // What a program started while the watch runs needs in its environment (NAME=value each) so
    // that the watch sees its calls and its writer's steps as the test's own.
    static std::vector<std::string> ProgramEnvironment();

  private:
    int notices_ = -1;
    std::set<pid_t> childrenBefore_;
};

// Starts the program `arguments[0]` (a path) with `arguments` and the watch's environment
// (FileWatch::ProgramEnvironment) beside the test's own, its output to the test's, and waits for
// it: its exit status, or -1 when a signal ended it.
int RunProgram(const std::vector<std::string>& arguments);

} // namespace userfile::testing
