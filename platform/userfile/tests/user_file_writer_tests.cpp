#include "user_file_property.h"

#include "userfile/user_file_writer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using userfile::Failure;
using userfile::IsPartialName;
using userfile::UserFileWriter;
using userfile::WriteError;
using userfile::WriteUserFile;

namespace
{

class UserFileWriterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/userfile-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::optional<Failure> failureWriting(const fs::path& target)
    {
        try {
            WriteUserFile(target, "new", 3);
        } catch (const WriteError& error) {
            return error.failure();
        }
        return std::nullopt;
    }

    enum class As { ThisUser, Nobody };
    // The status `body` returns, run in a child process as `as`; -1 when the child did not exit
    // by itself. A child that cannot become nobody exits with 2.
    static int ExitOfChild(As as, const std::function<int()>& body)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            if (as == As::Nobody &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(2);
            ::_exit(body());
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
    // The wait status of a child that writes "new" over `target` and is killed once its
    // partial is written, the partial left behind; none when the child was not waited for.
    static std::optional<int> StatusOfWriteKilledWhenWritten(const fs::path& target)
    {
        const pid_t killed = ::fork();
        if (killed == 0) {
            userfile::testing::SetStepObserver([](std::string_view step) {
                if (step == "written")
                    ::raise(SIGKILL);
            });
            WriteUserFile(target, "new", 3);
            ::_exit(4);
        }
        int status = 0;
        if (killed < 0 || ::waitpid(killed, &status, 0) != killed)
            return std::nullopt;
        return status;
    }

    static constexpr uid_t kNobody = 65534;
    fs::path folder_;
};

TEST_F(UserFileWriterTest, EveryWriteIsWholeOrNoneAndKeepsWhatTheUserHas)
{
    EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(folder_, [](const std::string& content) {
        return userfile::testing::Prepared{[content](const fs::path& target) {
                                               try {
                                                   WriteUserFile(target, content.data(), content.size());
                                                   return true;
                                               } catch (const WriteError&) {
                                                   return false;
                                               }
                                           },
                                           content};
    }));
}

TEST_F(UserFileWriterTest, PartialNamesAreOnlyTheWritersOwn)
{
    const std::string made = userfile::testing::PartialName(7);
    const std::string tag = made.substr(made.size() - 9 - 16, 16);
    const struct {
        std::string name;
        bool partial;
    } cases[] = {
        {made, true},
        {userfile::testing::PartialName(0), true},
        {userfile::testing::PartialName(4095), true},
        {".tesmocad-write.0123456789abcdef.partial~", false}, // the check half does not match
        {".tesmocad-write.0000000000000000.partial~", false},
        {".tesmocad-writ." + tag + ".partial~", false}, // the tag of another stem
        {".doc.rpt." + tag + ".partial~", false},
        {".tesmocad-write.backup", false},
        {".tesmocad-write." + tag + ".part", false}, // what downloads once left
        {".tesmocad-write." + tag.substr(0, 8) + "ABCDEF01.partial~", false},
        {".tesmocad-write." + tag.substr(1) + ".partial~", false},
        {".tesmocad-write." + tag + "0.partial~", false},
        {"tesmocad-write." + tag + ".partial~", false},
        {".tesmocad-write-" + tag + ".partial~", false},
    };
    EXPECT_EQ(made.substr(0, 24), ".tesmocad-write.00000007");
    EXPECT_EQ(made.substr(made.size() - 9), ".partial~");
    for (const auto& c : cases)
        EXPECT_EQ(IsPartialName(c.name), c.partial) << c.name;
}

TEST_F(UserFileWriterTest, TargetsOfTheLongestNamesAreWritten)
{
    for (const size_t length : {248, 250, 255}) {
        const fs::path target = folder_ / std::string(length, 'a');
        WriteUserFile(target, "new", 3);
        EXPECT_EQ(read(target), "new") << length;
    }
    // Cut on a character's boundary: the partial's name is still UTF-8.
    std::string accented;
    while (accented.size() < 254)
        accented += "\xc3\xa9";
    WriteUserFile(folder_ / accented, "new", 3);
    EXPECT_EQ(read(folder_ / accented), "new");
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_FALSE(IsPartialName(entry.path().filename().string()));
}

TEST_F(UserFileWriterTest, WhatIsNoWritableRegularFileIsRefusedAndLeftAlone)
{
    fs::create_directory(folder_ / "folder");
    ::mkfifo((folder_ / "pipe").c_str(), 0600);
    std::ofstream(folder_ / "readonly") << "old";
    fs::permissions(folder_ / "readonly", fs::perms::owner_read);
    fs::create_symlink(folder_ / "readonly", folder_ / "link to readonly");
    EXPECT_EQ(failureWriting(folder_ / "folder"), Failure::NotRegular);
    EXPECT_EQ(failureWriting(folder_ / "pipe"), Failure::NotRegular);
    EXPECT_EQ(failureWriting(folder_ / "readonly"), Failure::ReadOnlyFile);
    EXPECT_EQ(failureWriting(folder_ / "link to readonly"), Failure::ReadOnlyFile);
    EXPECT_EQ(failureWriting(folder_ / "no such folder" / "doc"), Failure::Io);
    EXPECT_EQ(read(folder_ / "readonly"), "old");
    EXPECT_TRUE(fs::is_symlink(folder_ / "link to readonly"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 4);
}

// A write the user's rights refuse is told by what refused it, the file or its folder: a folder
// the user may not write holds no read-only file for that, whatever it holds.
TEST_F(UserFileWriterTest, ARefusalIsToldByWhatRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's case needs root and the user nobody";
    std::ofstream(folder_ / "writable") << "old";
    std::ofstream(folder_ / "readonly") << "old";
    ASSERT_EQ(::chmod((folder_ / "writable").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((folder_ / "readonly").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    const struct {
        const char* name;
        Failure told;
    } cases[] = {
        {"missing", Failure::FolderNotWritable},
        {"writable", Failure::FolderNotWritable},
        {"readonly", Failure::ReadOnlyFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = folder_ / c.name;
        const int exit = ExitOfChild(As::Nobody, [&] {
            try {
                WriteUserFile(target, "new", 3);
            } catch (const WriteError& error) {
                return error.failure() == c.told ? 0 : 10 + int(error.failure());
            }
            return 3;
        });
        EXPECT_EQ(exit, 0) << "10 + the failure told, or 3: written";
    }
    EXPECT_EQ(read(folder_ / "writable"), "old");
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    ::chmod(folder_.c_str(), 0755);
}

// A file system mounted read-only refuses root too: it is told as such, not as a read-only file
// (the file there may be writable) nor as a folder the user may not write.
TEST_F(UserFileWriterTest, AFileSystemMountedReadOnlyIsToldAsSuch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    const fs::path mounted = folder_ / "mounted";
    fs::create_directory(mounted);
    const struct {
        const char* name;
        Failure told;
    } cases[] = {
        {"missing", Failure::ReadOnlyFileSystem},
        {"writable", Failure::ReadOnlyFileSystem},
        {"readonly", Failure::ReadOnlyFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mount is the child's own, gone with it.
        const int exit = ExitOfChild(As::ThisUser, [&] {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", mounted.c_str(), "tmpfs", 0, nullptr) != 0)
                return 4;
            std::ofstream(mounted / "writable") << "old";
            std::ofstream(mounted / "readonly") << "old";
            ::chmod((mounted / "readonly").c_str(), 0444);
            if (::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return 4;
            try {
                WriteUserFile(mounted / c.name, "new", 3);
            } catch (const WriteError& error) {
                return error.failure() == c.told ? 0 : 10 + int(error.failure());
            }
            return 3;
        });
        if (exit == 4)
            GTEST_SKIP() << "no file system can be mounted here";
        EXPECT_EQ(exit, 0) << "10 + the failure told, or 3: written";
    }
}

// The partial of a file its owner may write but not read has that mode too: when its writer
// is killed, the next write still finds it and removes it.
TEST_F(UserFileWriterTest, AKilledWriteOfAWriteOnlyFileIsRemovedByTheNext)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's case needs root and the user nobody";
    ASSERT_EQ(::chown(folder_.c_str(), kNobody, kNobody), 0);
    const fs::path target = folder_ / "doc";
    ASSERT_EQ(ExitOfChild(As::Nobody,
                          [&] {
                              const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0200);
                              if (fd < 0 || ::write(fd, "old", 3) != 3 || ::close(fd) != 0)
                                  return 3;
                              const std::optional<int> status = StatusOfWriteKilledWhenWritten(target);
                              if (!status || !WIFSIGNALED(*status))
                                  return 5;
                              try {
                                  WriteUserFile(target, "again", 5);
                              } catch (const WriteError&) {
                                  return 6;
                              }
                              return 0;
                          }),
              0);
    EXPECT_EQ(read(target), "again");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0200));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "a partial is left";
}

// A file whose group is not one of the user's cannot keep it in a copy the user makes: it is
// refused and left as it was, not handed to another group.
TEST_F(UserFileWriterTest, AFileOfAGroupNotTheUsersIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's case needs root and the user nobody";
    ASSERT_EQ(::chown(folder_.c_str(), kNobody, kNobody), 0);
    const fs::path target = folder_ / "doc";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chown(target.c_str(), kNobody, 0), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
    const int exit = ExitOfChild(As::Nobody, [&] {
        try {
            WriteUserFile(target, "new", 3);
        } catch (const WriteError& error) {
            return error.failure() == Failure::OwnershipNotKept ? 0 : 3;
        }
        return 4;
    });
    ASSERT_NE(exit, -1) << "the child did not exit";
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(read(target), "old");
    struct stat info {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, gid_t(0));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "a partial is left";
}

// In a folder open to all that keeps each file to its owner (as /tmp is), another user's file,
// writable by everyone, cannot be replaced by this user; the folder itself takes this user's
// files. Telling the user that the folder may not be written is false: a new name there is written.
// What refused is told: the folder keeps that file to its owner. What it keeps is the name in the
// folder (a link is replaced, not written through), and its own owner may replace anything in it.
TEST_F(UserFileWriterTest, AnotherUsersFileInAFolderKeptToOwnersIsNotToldAsAFolderNotWritable)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's case needs root and the user nobody";
    const fs::path nobodys = folder_ / "nobody's";
    std::ofstream(nobodys) << "old";
    ASSERT_EQ(::chown(nobodys.c_str(), kNobody, kNobody), 0);
    const int kept = 10 + int(Failure::KeptToOwner);
    const struct {
        const char* what;
        uid_t folderOwner;
        std::function<void(const fs::path&)> make; // what stands at the name; none: nothing
        int exit;                                  // 0: written; 10 + the failure told
    } cases[] = {
        {"a new name", 0, {}, 0},
        {"another user's file", 0,
         [](const fs::path& target) {
             std::ofstream(target) << "old";
             // The group this user has, writable by all: no group nor read-only refusal.
             ASSERT_EQ(::chown(target.c_str(), 0, kNobody), 0);
             ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
         },
         kept},
        {"another user's link to this user's file", 0,
         [&](const fs::path& target) { fs::create_symlink(nobodys, target); }, kept},
        {"another user's file in this user's folder", kNobody,
         [](const fs::path& target) {
             std::ofstream(target) << "old";
             ASSERT_EQ(::chown(target.c_str(), 0, kNobody), 0);
             ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
         },
         0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chown(folder_.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(folder_.c_str(), 01777), 0);
        const fs::path target = folder_ / ("target" + std::to_string(n++));
        if (c.make)
            c.make(target);
        const int exit = ExitOfChild(As::Nobody, [&] {
            try {
                WriteUserFile(target, "new", 3);
            } catch (const WriteError& error) {
                return 10 + int(error.failure());
            }
            return 0;
        });
        ASSERT_NE(exit, -1) << "the child did not exit";
        EXPECT_NE(exit, 10 + int(Failure::FolderNotWritable))
            << "told that the folder may not be written, in which this user just wrote";
        EXPECT_EQ(exit, c.exit);
        EXPECT_EQ(read(target), c.exit == 0 ? "new" : "old");
    }
    EXPECT_EQ(read(nobodys), "old") << "a link was written through";
    ::chown(folder_.c_str(), 0, 0);
    ::chmod(folder_.c_str(), 0755);
}

// A folder its user may write to but not list takes the file all the same.
TEST_F(UserFileWriterTest, AFolderThatCannotBeListedIsWrittenTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's case needs root and the user nobody";
    ASSERT_EQ(::chown(folder_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0300), 0);
    const int exit = ExitOfChild(As::Nobody, [&] {
        try {
            WriteUserFile(folder_ / "doc", "new", 3);
        } catch (const WriteError&) {
            return 3;
        }
        return 0;
    });
    ASSERT_NE(exit, -1) << "the child did not exit";
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(read(folder_ / "doc"), "new");
}

TEST_F(UserFileWriterTest, AWriterStillRunningKeepsItsPartial)
{
    UserFileWriter running(folder_ / "doc");
    running.Write("first", 5);
    WriteUserFile(folder_ / "doc", "second", 6); // cleans the folder up before it writes
    running.Commit();
    EXPECT_EQ(read(folder_ / "doc"), "first");
}

// More writers at once than the common slots: the next write takes a slot after them, and
// removes what killed writers left there, as far as the series goes on.
TEST_F(UserFileWriterTest, AFolderOfManyWritersAtOnceIsWrittenAndClearedBeyondTheCommonSlots)
{
    std::vector<std::unique_ptr<UserFileWriter>> running;
    for (int i = 0; i < 16; ++i)
        running.push_back(std::make_unique<UserFileWriter>(folder_ / ("running" + std::to_string(i))));
    for (const uint32_t slot : {16u, 17u})
        std::ofstream(folder_ / userfile::testing::PartialName(slot)) << "killed";

    WriteUserFile(folder_ / "doc", "new", 3);
    EXPECT_EQ(read(folder_ / "doc"), "new");
    EXPECT_FALSE(fs::exists(folder_ / userfile::testing::PartialName(17)))
        << "a killed writer's partial is left";
    for (uint32_t slot = 0; slot < 16; ++slot)
        EXPECT_TRUE(fs::exists(folder_ / userfile::testing::PartialName(slot)))
            << "a running writer lost its partial";

    for (auto& writer : running) {
        writer->Write("run", 3);
        writer->Commit();
    }
    running.clear();
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_FALSE(IsPartialName(entry.path().filename().string())) << entry.path();
    EXPECT_EQ(read(folder_ / "running15"), "run");
}

// A user's own file may bear a name of the writer's form (a copy of a folder, another program):
// a write does not take it for a partial, neither into that folder nor onto that very file.
TEST_F(UserFileWriterTest, AUsersFileNamedLikeAPartialIsKept)
{
    const fs::path mine = folder_ / ".notes.0000000000000000.partial~";
    std::ofstream(mine) << "mine";
    WriteUserFile(folder_ / "doc", "new", 3);
    EXPECT_TRUE(fs::exists(mine)) << "a write into the folder removed the user's file";

    // Onto such a file itself, with a write that fails: the old content stays.
    const fs::path onto = folder_ / ".doc.1111111111111111.partial~";
    std::ofstream(onto) << "mine";
    const int exit = ExitOfChild(As::ThisUser, [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{2, 2};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            return 2;
        try {
            WriteUserFile(onto, "longer than the limit", 21);
        } catch (const WriteError& error) {
            return error.failure() == Failure::NoSpace ? 0 : 3;
        }
        return 4;
    });
    ASSERT_NE(exit, -1) << "the child did not exit";
    EXPECT_EQ(exit, 0);
    ASSERT_TRUE(fs::exists(onto)) << "a failed write removed the file it was to replace";
    EXPECT_EQ(read(onto), "mine");
}

// A link that leads nowhere the writer can follow is replaced like a dangling one, not refused.
TEST_F(UserFileWriterTest, ALinkThatLeadsNowhereIsReplaced)
{
    const fs::path loop = folder_ / "loop";
    fs::create_symlink("loop", loop);
    const fs::path deep = folder_ / "deep";
    fs::create_symlink("missing/doc", deep);
    for (const fs::path& target : {loop, deep}) {
        EXPECT_EQ(failureWriting(target), std::nullopt) << target;
        EXPECT_FALSE(fs::is_symlink(target)) << target;
    }
}

// A change of the target's mode or group made while a write runs is kept, not undone by it.
TEST_F(UserFileWriterTest, AModeChangedDuringAWriteIsKept)
{
    const fs::path target = folder_ / "doc";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    UserFileWriter writer(target);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    writer.Write("new", 3);
    writer.Commit();
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
}

// Root's killed write of another user's file leaves a partial that root's next write into the
// folder removes, as it would one of its own.
TEST_F(UserFileWriterTest, AKilledWriteByRootOfAnotherUsersFileIsRemovedByTheNext)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's case needs root and the user nobody";
    const fs::path target = folder_ / "doc";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    const std::optional<int> status = StatusOfWriteKilledWhenWritten(target);
    ASSERT_TRUE(status) << "the killed writer was not waited for";
    ASSERT_TRUE(WIFSIGNALED(*status));
    WriteUserFile(folder_ / "other", "other", 5);
    EXPECT_EQ(read(target), "old");
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_FALSE(IsPartialName(entry.path().filename().string())) << entry.path();
}

// The access list of the replaced file is the new file's too: a user it let read keeps reading,
// and a folder's default list does not open to others a file the user had kept private.
TEST_F(UserFileWriterTest, TheReplacedFilesAccessListIsKept)
{
    constexpr uint32_t nobody = 65534;
    const auto acl = [](uint16_t userPerm, bool withUser, uint16_t groupPerm) {
        const auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
            std::string bytes(8, '\0');
            std::memcpy(bytes.data(), &tag, 2);
            std::memcpy(bytes.data() + 2, &perm, 2);
            std::memcpy(bytes.data() + 4, &id, 4);
            return bytes;
        };
        const uint32_t version = 2;
        std::string list(reinterpret_cast<const char*>(&version), 4);
        list += entry(0x01, 6, uint32_t(-1)); // owner rw
        if (withUser)
            list += entry(0x02, userPerm, nobody);
        list += entry(0x04, groupPerm, uint32_t(-1));
        if (withUser)
            list += entry(0x10, 6, uint32_t(-1)); // mask
        list += entry(0x20, 0, uint32_t(-1));     // others nothing
        return list;
    };
    const auto accessList = [](const fs::path& path) {
        char buffer[256];
        const ssize_t size = ::getxattr(path.c_str(), "system.posix_acl_access", buffer, sizeof buffer);
        return size < 0 ? std::string() : std::string(buffer, size_t(size));
    };

    // A file another user may read and write through its list.
    const fs::path shared = folder_ / "shared";
    std::ofstream(shared) << "old";
    const std::string given = acl(6, true, 4);
    if (::setxattr(shared.c_str(), "system.posix_acl_access", given.data(), given.size(), 0) != 0)
        GTEST_SKIP() << "no access lists here";
    WriteUserFile(shared, "new", 3);
    EXPECT_EQ(accessList(shared), given) << "the other user's access was lost";

    // A private file (owner and group only) in a folder whose default list lets another read.
    const fs::path sub = folder_ / "sub";
    fs::create_directory(sub);
    const std::string folderDefault = acl(4, true, 4);
    ASSERT_EQ(
        ::setxattr(sub.c_str(), "system.posix_acl_default", folderDefault.data(), folderDefault.size(), 0),
        0);
    const fs::path own = sub / "own";
    std::ofstream(own) << "old";
    ASSERT_EQ(::removexattr(own.c_str(), "system.posix_acl_access"), 0);
    ASSERT_EQ(::chmod(own.c_str(), 0640), 0);
    WriteUserFile(own, "new", 3);
    EXPECT_EQ(accessList(own), "") << "another user may now read the private file";
}

// Root writing another user's file: that user cannot change the new content before it is in
// place (the partial is not theirs to write while root fills it).
TEST_F(UserFileWriterTest, RootsWriteOfAnotherUsersFileIsWholeAgainstThatUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's case needs root and the user nobody";
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    const fs::path target = folder_ / "doc";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    const fs::path folder = folder_;
    userfile::testing::SetStepObserver([folder](std::string_view step) {
        if (step != "created")
            return;
        fs::path partial;
        for (const auto& entry : fs::directory_iterator(folder))
            if (IsPartialName(entry.path().filename().string()))
                partial = entry.path();
        // What the other user achieves is judged by the content that lands, not by its status.
        ExitOfChild(As::Nobody, [&partial] {
            const int fd = ::open(partial.c_str(), O_WRONLY);
            return fd >= 0 && ::write(fd, "tampered", 8) == 8 ? 0 : 1;
        });
    });
    WriteUserFile(target, "new", 3);
    userfile::testing::SetStepObserver({});
    EXPECT_EQ(read(target), "new");
}

} // namespace
