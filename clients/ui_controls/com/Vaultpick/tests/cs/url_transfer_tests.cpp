// Copies between local files and Web folder addresses, against a real WebDAV server.
#include "cs_fixture.h"

#include "cs/cs_error.h"
#include "cs/cs_url_transfer.h"
#include "cs/web_folder_collection.h"
#include "testmain/child_process.h"
#include "userfile/tests/user_file_property.h"
#include "webdav/tests/dav_server.h"
#include "webdav/tests/hostile_server.h"

#include "webdav/webdav.h"

#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace
{
namespace fs = std::filesystem;

using webdav_test::ReadFile;
using webdav_test::WriteFile;

// All tests share one WebDAV server, started before the first test and stopped after the last.
// Each test points a ScopedHome at a home folder inside its own folder.
class csUrlTransfer : public CsTest
{
  protected:
    static void SetUpTestSuite() { server_.Start("cs-url-transfer"); }
    static void TearDownTestSuite() { server_.Stop(); }
    void SetUp() override
    {
        CsTest::SetUp();
        // Every test needs the server, so a failed start stops each test here and reports the
        // server's reason.
        ASSERT_TRUE(server_->Running()) << server_->Failure();
        // No netrc of the user's logs in.
        fs::create_directories(folder_ / "home");
        home_ = std::make_unique<webdav_test::ScopedHome>(folder_ / "home");
    }
    void TearDown() override
    {
        home_.reset();
        CsTest::TearDown();
    }
    static std::u16string url(const std::string& path) { return u16(server_->Url(path)); }
    // The files in the test's folder, to show a failure left nothing behind.
    std::vector<std::string> localNames() const
    {
        std::vector<std::string> names;
        // The home folder is left out, since every test makes one.
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename() != "home")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static webdav_test::SuiteServer server_;
    std::unique_ptr<webdav_test::ScopedHome> home_;
};
webdav_test::SuiteServer csUrlTransfer::server_;

TEST_F(csUrlTransfer, AFileGoesUpAndComesBackByteForByte)
{
    // 5120 bytes that count 0 to 250 over and over, so each byte value but the top five appears
    // and the run does not line up with 256. The empty string checks that a zero-length file
    // travels too.
    std::string fiveK;
    for (int i = 0; i < 5120; ++i)
        fiveK.push_back(char(i % 251));
    for (const std::string& bytes : {fiveK, std::string()}) {
        SCOPED_TRACE(bytes.size());
        WriteFile(folder_ / "up.bin", bytes);
        const std::string path = "/rw/round" + std::to_string(bytes.size()) + ".bin";
        ASSERT_EQ(cs::UploadFileToUrl((folder_ / "up.bin").u16string(), url(path)), cs::Success);
        EXPECT_EQ(ReadFile(server_->File(path)), bytes);
        // The local file is first made longer than what comes down, so a download that wrote over
        // it in place, instead of replacing it, would leave a tail.
        WriteFile(folder_ / "down.bin", "an older copy, longer than the new one");
        ASSERT_EQ(cs::DownloadUrlToFile(url(path), (folder_ / "down.bin").u16string()), cs::Success);
        EXPECT_EQ(ReadFile(folder_ / "down.bin"), bytes);
    }
    // Only the two files the test wrote remain, so neither direction left a temporary file.
    EXPECT_EQ(localNames(), (std::vector<std::string>{"down.bin", "up.bin"}));
}

TEST_F(csUrlTransfer, AFailedDownloadLeavesTheLocalFileAsItWas)
{
    WriteFile(server_->File("/basic/private.txt"), "private");
    const struct {
        const char* path;
        cs::Code code;
    } cases[] = {
        {"/rw/missing.txt", cs::FileNotFound},
        {"/basic/private.txt", cs::WebRetrieveFailed}, // a login is wanted and none is known
    };
    WriteFile(folder_ / "kept.txt", "the user's work");
    for (const auto& c : cases) {
        // The error is cleared first so that the thread's code can only come from this call; a
        // failure both returns its code and leaves it as the thread's error.
        cs::ClearThreadError();
        EXPECT_EQ(cs::DownloadUrlToFile(url(c.path), (folder_ / "kept.txt").u16string()), c.code) << c.path;
        EXPECT_EQ(cs::GetThreadError().Code(), c.code);
        EXPECT_EQ(ReadFile(folder_ / "kept.txt"), "the user's work");
        EXPECT_EQ(localNames(), std::vector<std::string>{"kept.txt"});
    }
}

TEST_F(csUrlTransfer, ADownloadIntoAMissingFolderFailsBeforeAnyRequest)
{
    // Nothing listens at port 1: a request would answer 14567.
    EXPECT_EQ(cs::DownloadUrlToFile(u"http://127.0.0.1:1/x.txt", (folder_ / "no" / "x.txt").u16string()),
              cs::InvalidDirectory);
    // With the folder present, the same address fails at the request, so the first call failed
    // before making one.
    EXPECT_EQ(cs::DownloadUrlToFile(u"http://127.0.0.1:1/x.txt", (folder_ / "x.txt").u16string()),
              cs::WebRetrieveFailed);
}

// A server that announces more than it sends: the body ends early.
class ShortBodyServer
{
  public:
    // Binds an ephemeral loopback port and serves exactly one connection: it reads one block of
    // the request, announces 1000 bytes, sends the 14 of "only this much" and closes.
    ShortBodyServer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        listen(listener_, 1);
        thread_ = std::thread([this] {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            char request[4096];
            (void)!read(client, request, sizeof request);
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this much";
            (void)!write(client, answer.data(), answer.size());
            close(client);
        });
    }
    ~ShortBodyServer()
    {
        // Shutting the listener down makes an accept that is still waiting fail, so the thread
        // returns and the join ends even when no client came.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    std::u16string url() const { return u16("http://127.0.0.1:" + std::to_string(port_) + "/short.bin"); }

  private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(csUrlTransfer, ABodyShorterThanAnnouncedIsAFailureThatLeavesNothing)
{
    ShortBodyServer server;
    WriteFile(folder_ / "target.bin", "before");
    EXPECT_EQ(cs::DownloadUrlToFile(server.url(), (folder_ / "target.bin").u16string()),
              cs::WebRetrieveFailed);
    // The target and the folder's listing are unchanged, so the partial body went nowhere.
    EXPECT_EQ(ReadFile(folder_ / "target.bin"), "before");
    EXPECT_EQ(localNames(), std::vector<std::string>{"target.bin"});
}

TEST_F(csUrlTransfer, UploadFailuresAnswerTheirCodes)
{
    WriteFile(folder_ / "local.txt", "new text");
    WriteFile(server_->File("/rw/existing.txt"), "server text");
    const std::u16string local = (folder_ / "local.txt").u16string();
    // Each case is a call, since the last one passes false to refuse replacing an existing file.
    // The read-only area and the missing parent are refused by the server; the missing file is
    // refused locally.
    const struct {
        const char* what;
        std::function<cs::Code()> call;
        cs::Code code;
    } cases[] = {
        {"read-only area", [&] { return cs::UploadFileToUrl(local, url("/ro/new.txt")); }, cs::WebSaveFailed},
        {"missing parent", [&] { return cs::UploadFileToUrl(local, url("/rw/none/new.txt")); },
         cs::InvalidDirectory},
        {"missing local file",
         [&] { return cs::UploadFileToUrl((folder_ / "none.txt").u16string(), url("/rw/n.txt")); },
         cs::FileNotFound},
        {"kept existing", [&] { return cs::UploadFileToUrl(local, url("/rw/existing.txt"), false); },
         cs::FileAlreadyExists},
    };
    for (const auto& c : cases) {
        cs::ClearThreadError();
        EXPECT_EQ(c.call(), c.code) << c.what;
        EXPECT_EQ(cs::GetThreadError().Code(), c.code) << c.what;
    }
    // The refused uploads left the server unchanged, and the final call, with the default third
    // argument, replaces the existing file.
    EXPECT_EQ(ReadFile(server_->File("/rw/existing.txt")), "server text");
    EXPECT_FALSE(fs::exists(server_->File("/ro/new.txt")));
    EXPECT_EQ(cs::UploadFileToUrl(local, url("/rw/existing.txt")), cs::Success);
    EXPECT_EQ(ReadFile(server_->File("/rw/existing.txt")), "new text");
}
TEST_F(csUrlTransfer, OnlyRegularFilesAreSentWithTheSizeTheyHave)
{
    WriteFile(server_->File("/rw/target.txt"), "server text");
    WriteFile(folder_ / "local.txt", "local text");
    fs::create_directories(folder_ / "folder");
    ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    fs::create_symlink(folder_ / "local.txt", folder_ / "link.txt");
    // Folders, pipes and devices are refused with AccessDenied whatever they would read, while a
    // symbolic link is followed to the regular file behind it. The target is reset each time so
    // that a success shows in its content.
    const struct {
        const char* what;
        fs::path local;
        cs::Code code;
    } cases[] = {
        {"a folder", folder_ / "folder", cs::AccessDenied},
        {"a pipe no one writes to", folder_ / "pipe", cs::AccessDenied},
        {"an endless device", "/dev/zero", cs::AccessDenied},
        {"an empty device", "/dev/null", cs::AccessDenied},
        {"a link to a regular file", folder_ / "link.txt", cs::Success},
    };
    for (const auto& c : cases) {
        WriteFile(server_->File("/rw/target.txt"), "server text");
        cs::ClearThreadError();
        EXPECT_EQ(cs::UploadFileToUrl(c.local.u16string(), url("/rw/target.txt")), c.code) << c.what;
        EXPECT_EQ(cs::GetThreadError().Code(), c.code) << c.what;
        EXPECT_EQ(ReadFile(server_->File("/rw/target.txt")),
                  c.code == cs::Success ? "local text" : "server text")
            << c.what;
    }
    // A file that shrinks once the server was told its size is not sent short.
    WriteFile(server_->File("/rw/target.txt"), "server text");
    // 8 << 20 bytes, 8 MiB. The first progress call cuts the file to 10 bytes, after which the
    // upload must fail with DosError rather than send short, leaving the server's copy as it was.
    WriteFile(folder_ / "shrinking.bin", std::string(8 << 20, 's'));
    const cs::TransferProgress shrink = [&](uint64_t, uint64_t) {
        fs::resize_file(folder_ / "shrinking.bin", 10);
        return true;
    };
    EXPECT_EQ(
        cs::UploadFileToUrl((folder_ / "shrinking.bin").u16string(), url("/rw/target.txt"), true, shrink),
        cs::DosError);
    EXPECT_EQ(ReadFile(server_->File("/rw/target.txt")), "server text");
}

// What an upload sends is what the file reads, to its end: a file whose size reads 0 is not
// taken for an empty one, and a file that reads longer than its size is not cut at it.
TEST_F(csUrlTransfer, AnUploadSendsWhatTheFileReadsNeverLessInItsPlace)
{
    WriteFile(folder_ / "empty.txt", "");
    WriteFile(folder_ / "growing.bin", std::string(4 << 20, 'g'));
    // Each progress call appends four bytes, so the file reads past the size it had when the
    // upload began. That upload must fail and leave the server's text.
    const cs::TransferProgress grow = [&](uint64_t, uint64_t) {
        std::ofstream(folder_ / "growing.bin", std::ios::app) << "more";
        return true;
    };
    // rfind from position 0 only finds a match at the start, which makes this a prefix test.
    const auto startsWith = [](const char* start) {
        return [start](const std::string& sent) { return sent.rfind(start, 0) == 0; };
    };
    // Files under /proc report a size of 0 yet read content, so they show that the upload reads to
    // the end rather than trusting the size. cmdline is compared whole because it reads the same
    // each time.
    const struct {
        const char* what;
        fs::path local;
        cs::TransferProgress progress;
        cs::Code code;
        std::function<bool(const std::string&)> sent; // what the server holds then
    } cases[] = {
        {"a kernel file whose size reads 0", "/proc/self/status", {}, cs::Success, startsWith("Name:\t")},
        {"another, read the same each time",
         "/proc/self/cmdline",
         {},
         cs::Success,
         [](const std::string& sent) { return !sent.empty() && sent == ReadFile("/proc/self/cmdline"); }},
        {"an empty file",
         folder_ / "empty.txt",
         {},
         cs::Success,
         [](const std::string& sent) { return sent.empty(); }},
        {"a file that grows while it is sent", folder_ / "growing.bin", grow, cs::DosError,
         [](const std::string& sent) { return sent == "server text"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(server_->File("/rw/target.txt"), "server text");
        EXPECT_EQ(cs::UploadFileToUrl(c.local.u16string(), url("/rw/target.txt"), true, c.progress), c.code);
        const std::string sent = ReadFile(server_->File("/rw/target.txt"));
        EXPECT_TRUE(c.sent(sent)) << sent.substr(0, 200);
    }
}

// A download that replaces a file gives the new one the old one's permissions, so a
// private file stays private; a new file gets the usual ones.
TEST_F(csUrlTransfer, ADownloadKeepsThePermissionsOfTheFileItReplaces)
{
    WriteFile(server_->File("/rw/doc.txt"), "document");
    // The umask can only be read by setting it, so it is set to 0 and put straight back. A new
    // file then expects 0666 without the masked bits, which is 0644 for a mask of 022.
    const mode_t mask = umask(0);
    umask(mask);
    const struct {
        const char* what;
        std::optional<mode_t> before;
        mode_t after;
    } cases[] = {
        {"a private file", 0600, 0600},
        {"a file its group reads", 0640, 0640},
        {"a script", 0750, 0750},
        {"a file only its owner may write", 0200, 0200},
        {"no file yet", std::nullopt, 0666 & ~mask},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = folder_ / "local.txt";
        fs::remove(target);
        if (c.before) {
            WriteFile(target, "old");
            ASSERT_EQ(chmod(target.c_str(), *c.before), 0);
        }
        ASSERT_EQ(cs::DownloadUrlToFile(url("/rw/doc.txt"), target.u16string()), cs::Success);
        EXPECT_EQ(ReadFile(target), "document");
        struct stat found {
        };
        ASSERT_EQ(stat(target.c_str(), &found), 0);
        // 07777 keeps the permission bits together with setuid, setgid and sticky, and drops the
        // file type.
        EXPECT_EQ(found.st_mode & 07777, c.after);
    }
}

// Runs `work` as the user nobody in a process of its own, which ends with this thread; its
// answer, or -1 when the user cannot be taken.
int asNobody(const std::function<int()>& work)
{
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t parent = getpid();
    const pid_t child = testmain::ForkTiedToThisThread();
    if (child == 0) {
        // Supplementary groups and the group are dropped before the user, since a process that is
        // no longer root may not change them. Exit status 255 is kept for a user that could not be
        // taken; the parent turns it into -1, as it does a failed fork or wait or an abnormal end.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(255);
        // Taking another user drops the tie to this process: tie it again.
        testmain::TieToParent(parent);
        // Only the low byte of work's answer survives as the exit status.
        _exit(work() & 0xFF);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

// A download over a file the user may not write is refused as access denied, as one into a
// folder the user may not write to is, and leaves the file as it was; root is held to a
// read-only file too. As the user nobody (when the tests run as root) the file's owner and
// permissions decide.
TEST_F(csUrlTransfer, ADownloadNeverReplacesAFileTheUserMayNotWrite)
{
    WriteFile(server_->File("/rw/doc.txt"), "document");
    const fs::path target = folder_ / "kept.txt";
    // All three modes lack the owner's write bit, so even root, which file permissions do not
    // stop, must be refused.
    for (const mode_t mode : {mode_t(0444), mode_t(0400), mode_t(0555)}) {
        SCOPED_TRACE(mode);
        fs::remove(target);
        WriteFile(target, "the user's own");
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        cs::ClearThreadError();
        EXPECT_EQ(cs::DownloadUrlToFile(url("/rw/doc.txt"), target.u16string()), cs::AccessDenied);
        EXPECT_EQ(cs::GetThreadError().Code(), cs::AccessDenied);
        EXPECT_EQ(ReadFile(target), "the user's own");
        EXPECT_EQ(localNames(), std::vector<std::string>{"kept.txt"});
    }

    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody || nobody->pw_uid == 0)
        GTEST_SKIP() << "the cases of another user need root and the user nobody";
    // The folder that nobody owns holds their files. folder_ at 0711 lets nobody pass through it
    // but neither list it nor create entries in it.
    const fs::path theirs = folder_ / "nobody";
    fs::create_directory(theirs);
    ASSERT_EQ(chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0711), 0);
    const struct {
        const char* what;
        const char* name;
        uid_t owner;
        mode_t mode;
        cs::Code code;
    } cases[] = {
        {"their own file, read-only", "own-ro.txt", nobody->pw_uid, 0444, cs::AccessDenied},
        {"root's file they may only read", "roots.txt", 0, 0644, cs::AccessDenied},
        {"their own file, writable", "own-rw.txt", nobody->pw_uid, 0644, cs::Success},
        {"in a folder they may not write to", "../kept.txt", 0, 0666, cs::AccessDenied},
    };
    // kept.txt is made writable by all, so the last case fails only for want of write access to
    // folder_, not to the file.
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path local = theirs / c.name;
        // The last case reuses the existing kept.txt; every other case writes its file with the
        // owner and mode it names.
        if (c.owner != 0 || c.mode != 0666) {
            WriteFile(local, "the user's own");
            ASSERT_EQ(chown(local.c_str(), c.owner, nobody->pw_gid), 0);
            ASSERT_EQ(chmod(local.c_str(), c.mode), 0);
        }
        const std::string before = ReadFile(local);
        const int code = asNobody([&] {
            const cs::Code got = cs::DownloadUrlToFile(url("/rw/doc.txt"), local.u16string());
            // The outcome returns through the exit status: 0 for success, 1 for access denied, 2
            // for anything else.
            return got == cs::Success ? 0 : got == cs::AccessDenied ? 1 : 2;
        });
        ASSERT_NE(code, -1) << "the user nobody could not be taken";
        EXPECT_EQ(code, c.code == cs::Success ? 0 : 1);
        EXPECT_EQ(ReadFile(local), c.code == cs::Success ? "document" : before);
    }
}

TEST_F(csUrlTransfer, ADownloadReplacesAFileWholeOrNotAtAll)
{
    int served = 0;
    // Each call serves the content at a fresh address, so no download can get an earlier content.
    // It gives back a function that downloads over the target, together with the content the
    // target should then hold.
    EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
        folder_ / "property",
        [&](const std::string& content) -> userfile::testing::Prepared {
            const std::string path = "/rw/served" + std::to_string(++served) + ".bin";
            WriteFile(server_->File(path), content);
            return {[address = url(path)](const fs::path& target) {
                        return cs::DownloadUrlToFile(address, target.u16string()) == cs::Success;
                    },
                    content};
        },
        8));
}

TEST_F(csUrlTransfer, DownloadsGoToAnyNameTheFolderTakesAndOnlyOverRegularFiles)
{
    WriteFile(server_->File("/rw/doc.txt"), "document");
    fs::create_directories(folder_ / "folder");
    ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    std::string accented;
    // Two-byte sequences up to 240 bytes, so the name is 244 bytes long but has half as many
    // letters.
    while (accented.size() < 240)
        accented += "\xC3\xA8";
    const struct {
        const char* what;
        std::string name;
        cs::Code code;
    } cases[] = {
        {"244 bytes", std::string(240, 'a') + ".rpt", cs::Success},
        {"255 bytes, the most", std::string(251, 'b') + ".rpt", cs::Success},
        {"244 bytes of two-byte letters", accented + ".rpt", cs::Success},
        {"a folder", "folder", cs::AccessDenied},
        {"a pipe", "pipe", cs::AccessDenied},
    };
    // The folder and the pipe stay, and each successful download adds its name, so anything else
    // in the folder is a leftover.
    std::vector<std::string> expected = {"folder", "pipe"};
    for (const auto& c : cases) {
        const fs::path target = folder_ / c.name;
        EXPECT_EQ(cs::DownloadUrlToFile(url("/rw/doc.txt"), target.u16string()), c.code) << c.what;
        if (c.code == cs::Success) {
            EXPECT_EQ(ReadFile(target), "document") << c.what;
            expected.push_back(c.name);
        }
    }
    EXPECT_TRUE(fs::is_directory(folder_ / "folder"));
    EXPECT_TRUE(fs::is_fifo(folder_ / "pipe"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(localNames(), expected) << "no partial file is left";
}

// Transfers against servers that stall, drip or cut short, with limits short enough for a
// test: each ends as the server's failure and leaves the local file as it was.
class csHostileTransfer : public CsTest
{
  protected:
    static void SetUpTestSuite()
    {
        // The limits are saved before the suite and restored after it, so suites that run later
        // keep the limits they had.
        saved_ = webdav::CurrentLimits();
        webdav::SetLimits(
            {.connectSeconds = 2, .lowSpeedBytes = 100, .lowSpeedSeconds = 1, .listingMilliseconds = 1500});
    }
    static void TearDownTestSuite() { webdav::SetLimits(saved_); }

    static webdav::Limits saved_;
    // Each test gets its own hostile server.
    webdav_test::HostileServer server_;
};
webdav::Limits csHostileTransfer::saved_;

TEST_F(csHostileTransfer, EveryTransferEndsAndTheLocalFileStaysAsItWas)
{
    ASSERT_TRUE(server_.Running());
    WriteFile(folder_ / "upload.txt", std::string(200000, 'u'));
    const struct {
        const char* what;
        bool download;
        const char* path;
        bool stop; // the caller's progress stops it at once
        cs::Code code;
    } cases[] = {
        {"silent download", true, "/silent/a", false, cs::WebRetrieveFailed},
        {"dripped download", true, "/drip/a", false, cs::WebRetrieveFailed},
        {"short download", true, "/short/a", false, cs::WebRetrieveFailed},
        {"download of a length past 2^64", true, "/huge-length/a", false, cs::WebRetrieveFailed},
        {"download stopped while the server is silent", true, "/silent/b", true, cs::UserCancelled},
        {"silent upload", false, "/silent/c", false, cs::WebSaveFailed},
        {"upload to a dripping server", false, "/drip-head/c", false, cs::WebSaveFailed},
        {"upload stopped while the server is silent", false, "/silent/d", true, cs::UserCancelled},
    };
    // All transfers run at once, so the test waits about as long as its slowest case rather than
    // the sum of all cases.
    std::vector<std::future<cs::Code>> results;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Each download gets its own kept file so its outcome can be checked alone. The uploads
        // share one 200000-byte file, which they only read.
        const fs::path local = c.download ? folder_ / ("kept" + std::to_string(i)) : folder_ / "upload.txt";
        if (c.download)
            WriteFile(local, "the user's work");
        // A progress that answers false stops the transfer, which then ends as UserCancelled.
        const cs::TransferProgress progress = [stop = c.stop](uint64_t, uint64_t) { return !stop; };
        const std::u16string address = u16(server_.Url(c.path));
        results.push_back(std::async(std::launch::async, [=] {
            return c.download ? cs::DownloadUrlToFile(address, local.u16string(), progress)
                              : cs::UploadFileToUrl(local.u16string(), address, true, progress);
        }));
    }
    std::vector<std::string> expected = {"upload.txt"};
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].get(), cases[i].code) << cases[i].what;
        if (cases[i].download) {
            EXPECT_EQ(ReadFile(folder_ / ("kept" + std::to_string(i))), "the user's work") << cases[i].what;
            expected.push_back("kept" + std::to_string(i));
        }
    }
    std::vector<std::string> names;
    // Unlike localNames, this lists every entry, since this suite makes no home folder.
    for (const auto& entry : fs::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << "no partial file is left";
}
// A Web folder's nodes are made while its listing is read: a listing that fails after some
// of its entries arrived leaves the folder with none of them.
TEST_F(csHostileTransfer, AListingThatFailsPartwayLeavesTheFolderEmpty)
{
    ASSERT_TRUE(server_.Running());
    const std::string entry = "<D:response><D:href>/listing/a.txt</D:href></D:response>";
    // Two complete entries are followed by one that opens and never closes, so parsing fails after
    // entries were read.
    server_.SetListing("<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">" + entry + entry +
                       "<D:response>");
    // Stops once a few blocks of the endless listing arrived, so entries were read.
    const cs::TransferProgress stopLate = [](uint64_t done, uint64_t) { return done < 8192; };
    const struct {
        const char* what;
        const char* path;
        cs::TransferProgress progress;
        HRESULT expected;
    } cases[] = {
        {"answer cut short", "/listing/", {}, S_OK},
        {"stopped by the caller", "/endless/", stopLate, E_ABORT},
    };
    // Each folder is a child of root at the server's address. The lambda keeps a reference to its
    // case, which lives until the results are read.
    CWebFolderCollection root;
    std::vector<std::unique_ptr<CWebFolderCollection>> folders;
    std::vector<std::future<HRESULT>> results;
    for (const auto& c : cases) {
        folders.push_back(
            std::make_unique<CWebFolderCollection>(&root, u"f", u16(server_.Url(c.path)), true));
        results.push_back(std::async(std::launch::async, [folder = folders.back().get(), &c] {
            return folder->EnumerateChildren(c.progress);
        }));
    }
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].get(), cases[i].expected) << cases[i].what;
        // Whether the listing was cut or stopped, none of the entries that were read stays as a
        // child.
        EXPECT_EQ(folders[i]->ChildCount(), 0) << cases[i].what;
    }
}
} // namespace
