#include "user_file_property.h"

#include "userfile/user_file_writer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    const struct {
        const char* name;
        bool partial;
    } cases[] = {
        {".doc.rpt.0123456789abcdef.partial~", true},
        {"..0123456789abcdef.partial~", true},
        {".doc.rpt.backup", false},
        {".doc.rpt.orig01", false},
        {".doc.rpt.0123456789abcdef.part", false},     // what downloads once left
        {".doc.rpt.0123456789ABCDEF.partial~", false}, // the writer's tag is lowercase
        {".doc.rpt.0123456789abcde.partial~", false},
        {"doc.rpt.0123456789abcdef.partial~", false},
        {".doc.rpt-0123456789abcdef.partial~", false},
    };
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
    EXPECT_EQ(failureWriting(folder_ / "readonly"), Failure::AccessDenied);
    EXPECT_EQ(failureWriting(folder_ / "link to readonly"), Failure::AccessDenied);
    EXPECT_EQ(failureWriting(folder_ / "no such folder" / "doc"), Failure::Io);
    EXPECT_EQ(read(folder_ / "readonly"), "old");
    EXPECT_TRUE(fs::is_symlink(folder_ / "link to readonly"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 4);
}

// The partial of a file its owner may write but not read has that mode too: when its writer
// is killed, the next write still finds it and removes it.
TEST_F(UserFileWriterTest, AKilledWriteOfAWriteOnlyFileIsRemovedByTheNext)
{
    constexpr uid_t nobody = 65534;
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's case needs root and the user nobody";
    ASSERT_EQ(::chown(folder_.c_str(), nobody, nobody), 0);
    const fs::path target = folder_ / "doc";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0200);
        if (fd < 0 || ::write(fd, "old", 3) != 3 || ::close(fd) != 0)
            ::_exit(3);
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
        ::waitpid(killed, &status, 0);
        if (!WIFSIGNALED(status))
            ::_exit(5);
        try {
            WriteUserFile(target, "again", 5);
        } catch (const WriteError&) {
            ::_exit(6);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read(target), "again");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0200));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "a partial is left";
}

// A file whose group is not one of the user's cannot keep it in a copy the user makes: it is
// refused and left as it was, not handed to another group.
TEST_F(UserFileWriterTest, AFileOfAGroupNotTheUsersIsRefused)
{
    constexpr uid_t nobody = 65534;
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's case needs root and the user nobody";
    ASSERT_EQ(::chown(folder_.c_str(), nobody, nobody), 0);
    const fs::path target = folder_ / "doc";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chown(target.c_str(), nobody, 0), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        try {
            WriteUserFile(target, "new", 3);
        } catch (const WriteError& error) {
            ::_exit(error.failure() == Failure::AccessDenied ? 0 : 3);
        }
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read(target), "old");
    struct stat info {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, gid_t(0));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "a partial is left";
}

// A folder its user may write to but not list takes the file all the same.
TEST_F(UserFileWriterTest, AFolderThatCannotBeListedIsWrittenTo)
{
    constexpr uid_t nobody = 65534;
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's case needs root and the user nobody";
    ASSERT_EQ(::chown(folder_.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0300), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        try {
            WriteUserFile(folder_ / "doc", "new", 3);
        } catch (const WriteError&) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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

} // namespace
