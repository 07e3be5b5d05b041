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
    const char* why;
};
const Reviewed kReviewed[] = {
    {"platform/dao/CMakeFiles/dao.dir/",
     "sharedConnection's QMutex guards the table of open databases only: under it a weak "
     "reference is read and a Connection of ours opens a file; a connection's last release "
     "runs after the lock, in the caller"},
};

bool IsReviewed(const std::string& path)
{
    for (const Reviewed& reviewed : kReviewed)
        if (path.find(reviewed.object) != std::string::npos)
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
        if (!at->is_regular_file() || at->path().extension() != ".o" || IsReviewed(path))
            continue;
        ++read;
        for (const std::string& use : lockkinds::LockKindsReferenced(path))
            ADD_FAILURE() << path << " uses " << use;
    }
    EXPECT_GT(read, 0) << "no object of the build was found under " << TESMOCAD_BINARY_DIR;
}

} // namespace
