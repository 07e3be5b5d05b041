// Every object the build made of our libraries, modules and programs (test programs aside) is
// read for references to the lock kinds the held-lock count cannot see (lock_kinds.h). Each
// use is a lock that could be held while a client's code runs with no test noticing; the few
// reviewed uses are listed with why none can hold a client's code.
#include "lock_kinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

struct Reviewed {
    const char* object; // part of the object's path under the build tree
    const char* kind;   // the kind of lock reviewed there (lock_kinds.h); others are still found
    const char* why;
};
const Reviewed kReviewed[] = {
    {"platform/dao/CMakeFiles/dao.dir/", "QMutex",
     "sharedConnection's QMutex guards the table of open databases only: under it a weak "
     "reference is read and a Connection of ours opens a file; a connection's last release "
     "runs after the lock, in the caller"},
    {"platform/userfile/CMakeFiles/user_file.dir/", "a file lock",
     "a writer's flock marks its partial as live for other writers: it waits only on the partial "
     "it has just made, which no other writer waits for, and asks of any other without waiting"},
    {"platform/repository/store/CMakeFiles/repository_store.dir/", "a file lock",
     "a staged file's flock marks it live: the writer waits only on the file it has just made, "
     "and the clean-up asks of others without waiting"},
    {"tesmocad/core/CMakeFiles/tesmocad_core.dir/", "a file lock",
     "the application folder's and its databases' locks keep a second program out: each is asked "
     "without waiting, and held for the program's life by design"},
};

// `use` is "kind: symbol", as lockkinds::LockKindsReferenced tells it.
bool IsReviewed(const std::string& path, const std::string& use)
{
    for (const Reviewed& reviewed : kReviewed)
        if (path.find(reviewed.object) != std::string::npos &&
            use.starts_with(std::string(reviewed.kind) + ": "))
            return true;
    return false;
}

TEST(LockKinds, NoObjectOfOursUsesALockTheCountCannotSee)
{
    namespace fs = std::filesystem;
    int read = 0;
    for (auto at = fs::recursive_directory_iterator(TESMOCAD_BINARY_DIR);
         at != fs::recursive_directory_iterator(); ++at) {
        const std::string path = at->path().generic_string();
        if (at->is_directory() && at->path().filename() == "tests") {
            at.disable_recursion_pending(); // test programs and their planted faults
            continue;
        }
        // A test program built from its folder's own list (core_tests in tesmocad/core) is one too.
        if (!at->is_regular_file() || at->path().extension() != ".o" ||
            path.find("_tests.dir/") != std::string::npos)
            continue;
        ++read;
        for (const std::string& use : lockkinds::LockKindsReferenced(path))
            if (!IsReviewed(path, use))
                ADD_FAILURE() << path << " uses " << use;
    }
    EXPECT_GT(read, 0) << "no object of the build was found under " << TESMOCAD_BINARY_DIR;
}

} // namespace
