// A stored file copied out over a file of the user's: the replaced file's permissions stay,
// and the partial copies of a copy that was killed do not stay for ever.
#include "store_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace
{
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
    const mode_t mask = umask(022);
    for (const mode_t kept : {0600, 0640, 0755}) {
        writeFile(target, "previous");
        ASSERT_EQ(::chmod(target.c_str(), kept), 0);
        store_->GetDocument(record.id, target);
        EXPECT_EQ(readFile(target), "stored bytes");
        EXPECT_EQ(modeOf(target), kept) << std::oct << kept;
    }
    fs::remove(target);
    store_->GetDocument(record.id, target);
    EXPECT_EQ(modeOf(target), mode_t(0644)) << "a new file as the umask leaves it";
    umask(mask);
}

TEST_F(repositoryStore, PartialCopiesOfAKilledCopyAreRemovedByTheNextOne)
{
    const auto record = store_->Put(alice_, {}, "doc.rpt", reportKind, staged("stored bytes"));
    const fs::path target = base_ / "doc.rpt";
    auto partial = [&](const char* ending, bool old) {
        const fs::path path = base_ / (".doc.rpt." + std::string(ending));
        writeFile(path, "half");
        if (old) {
            const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 600, 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        return path;
    };
    const fs::path abandoned = partial("Ab12Cd", true);
    const fs::path recent = partial("Ef34Gh", false); // a copy that may still be running
    const fs::path running = partial("Ij56Kl", true);
    const int lock = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0); // its writer is alive
    const fs::path otherTarget = base_ / ".other.rpt.Mn78Op";
    writeFile(otherTarget, "not ours");

    store_->GetDocument(record.id, target);
    EXPECT_EQ(readFile(target), "stored bytes");
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(recent));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(otherTarget));
    ::close(lock);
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
        EXPECT_GT(record.files.at(0).id, next) << name;
        const fs::path fetched = base_ / name;
        store_->GetDocument(record.id, fetched);
        EXPECT_EQ(readFile(fetched), name);
    }
    const auto problems = store_->Check();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("not a regular file"), std::string::npos) << problems[0];
}
