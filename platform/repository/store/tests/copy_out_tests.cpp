// A stored file copied out over a file of the user's: the replaced file's permissions stay,
// and the partial copies of a copy that was killed do not stay for ever.
#include "store_fixture.h"

#include "userfile/tests/user_file_property.h"
#include "userfile/user_file_writer.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace
{
// Only the permission bits are returned, with the file-type bits masked off, so results compare
// directly with plain modes such as 0644.
mode_t modeOf(const fs::path& path)
{
    struct stat info {
    };
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}
} // namespace

TEST_F(repositoryStore, ACopyOverAFileKeepsItsPermissions)
{
    const auto record = store_->Put(alice_, {}, "doc.rpt", reportKind, staged("stored bytes"));
    const fs::path target = base_ / "doc.rpt";
    // With umask 022, a newly created file gets 0666 & ~022 = 0644. The previous mask is put back
    // at the end.
    const mode_t mask = umask(022);
    // Each mode is set on an existing target before the copy, and the copy must leave that mode as
    // it was instead of applying the umask.
    for (const mode_t kept : {0600, 0640, 0755}) {
        writeFile(target, "previous");
        ASSERT_EQ(::chmod(target.c_str(), kept), 0);
        store_->GetDocument(record.id, target);
        EXPECT_EQ(readFile(target), "stored bytes");
        EXPECT_EQ(modeOf(target), kept) << std::oct << kept;
    }
    // With the target removed, the copy creates a new file, whose mode then comes from the umask.
    fs::remove(target);
    store_->GetDocument(record.id, target);
    EXPECT_EQ(modeOf(target), mode_t(0644)) << "a new file as the umask leaves it";
    umask(mask);
}

TEST_F(repositoryStore, PartialCopiesOfAKilledCopyAreRemovedByTheNextOneAndTheUsersFilesStay)
{
    const auto record = store_->Put(alice_, {}, "doc.rpt", reportKind, staged("stored bytes"));
    const fs::path target = base_ / "doc.rpt";
    auto file = [&](const std::string& name) {
        writeFile(base_ / name, "half");
        return base_ / name;
    };
    const fs::path abandoned = file(userfile::testing::PartialName(0));
    const fs::path running = file(userfile::testing::PartialName(1));
    // An exclusive flock on the second partial file marks its writer as alive, so the copy must
    // leave it alone. The unlocked first one counts as abandoned and must go.
    const int lock = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0); // its writer is alive
    // Dotted names that resemble the target's but are not partial-copy names belong to the user
    // and must survive.
    const std::vector<fs::path> users = {file(".doc.rpt.backup"), file(".doc.rpt.orig01"),
                                         file(".doc.rpt.Ab12Cd")};

    store_->GetDocument(record.id, target);
    EXPECT_EQ(readFile(target), "stored bytes");
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(running));
    for (const fs::path& own : users)
        EXPECT_EQ(readFile(own), "half") << own;
    ::close(lock);
}

// A document that does not fit on the disk fails with a message naming the file the user asked
// for, not the repository's own stored file.
TEST_F(repositoryStore, AGetOntoAFullDiskNamesTheTarget)
{
    const auto record = store_->Put(alice_, {}, "doc.rpt", reportKind, staged(std::string(8192, 'x')));
    const fs::path target = base_ / "copy.rpt";
    // A child process is used so the file size limit and the ignored SIGXFSZ do not touch the test
    // process.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is half the 8192-byte document, so the copy must fail part way.
        const rlimit small{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(2);
        try {
            store_->GetDocument(record.id, target);
        } catch (const StoreError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            ::_exit(std::string(error.what()).find(target.string()) != std::string::npos ? 0 : 3);
        }
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The failed copy must leave no target file behind.
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(repositoryStore, GetAndCopyToReplaceAFileWholeOrNotAtAll)
{
    for (const bool byObject : {true, false}) {
        const fs::path scratch = base_ / (byObject ? "get" : "copy");
        fs::create_directories(scratch);
        int made = 0;
        // Getting by object and copying by stored file both go through the same check. The lambda
        // stores the content as a new document and returns an action that copies it over a target
        // and reports whether that succeeded.
        EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
            scratch,
            [&](const std::string& content) -> userfile::testing::Prepared {
                const auto record = store_->Put(alice_, {}, "doc" + std::to_string(++made) + ".rpt",
                                                reportKind, staged(content));
                // record is captured by value because the returned action runs after this lambda
                // has returned. made keeps each stored name distinct.
                return {[&, record](const fs::path& target) {
                            try {
                                if (byObject)
                                    store_->GetDocument(record.id, target);
                                else
                                    store_->CopyFileTo(record.files.at(0).id, target);
                                return true;
                            } catch (const StoreError&) {
                                return false;
                            }
                        },
                        content};
            },
            6))
            << (byObject ? "get" : "CopyTo");
    }
}

// A folder made by hand in files/ at the number the next stored file would take: puts go on,
// at the numbers after it, and check reports the folder.
TEST_F(repositoryStore, AFolderAtTheNextFileNumberDoesNotStopPuts)
{
    const auto first = store_->Put(alice_, {}, "first.rpt", reportKind, staged("first"));
    const uint64_t next = first.files.at(0).id + 1;
    fs::create_directory(folder_ / "files" / std::to_string(next));
    for (const char* name : {"second.rpt", "third.rpt"}) {
        const auto record = store_->Put(alice_, {}, name, reportKind, staged(name));
        // Puts must go past the occupied number, not stop on it.
        EXPECT_GT(record.files.at(0).id, next) << name;
        const fs::path fetched = base_ / name;
        store_->GetDocument(record.id, fetched);
        EXPECT_EQ(readFile(fetched), name);
    }
    const auto problems = store_->Check();
    // The hand-made folder is the one problem Check reports, so the files stored after it are
    // found and match their rows.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("not a regular file"), std::string::npos) << problems[0];
}
