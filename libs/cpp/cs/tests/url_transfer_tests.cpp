// Copies between local files and Web folder addresses, against a real WebDAV server.
#include "cs_fixture.h"

#include "cs_error.h"
#include "cs_url_transfer.h"
#include "dav_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <thread>

namespace
{
namespace fs = std::filesystem;

using webdav_test::ReadFile;
using webdav_test::WriteFile;

// One WebDAV server serves every test in the suite: it is started once before the first test and
// stopped after the last. Each test gets its own home folder inside the fixture's folder_.
class csUrlTransfer : public CsTest
{
  protected:
    // server_ is static, so files one test writes on the server are still there for the tests
    // after it. Tests that write use their own paths, such as /rw/round5120.bin and
    // /rw/round0.bin.
    static void SetUpTestSuite() { server_.Start("cs-url-transfer"); }
    static void TearDownTestSuite() { server_.Stop(); }
    void SetUp() override
    {
        CsTest::SetUp();
        // If the server failed to start, every test stops here with the server's failure text,
        // rather than each transfer failing with a less useful code.
        ASSERT_TRUE(server_->Running()) << server_->Failure();
        // No netrc of the user's logs in.
        fs::create_directories(folder_ / "home");
        // home_ is held for the whole test. TearDown releases it before the base fixture's
        // teardown, in the reverse of the order SetUp set things up.
        home_ = std::make_unique<webdav_test::ScopedHome>(folder_ / "home");
    }
    void TearDown() override
    {
        home_.reset();
        CsTest::TearDown();
    }
    // Turns a server path into the UTF-16 address that the cs transfer calls take, built from the
    // running server's Url for that path.
    static std::u16string url(const std::string& path) { return u16(server_->Url(path)); }
    // The files in the test's folder, to show a failure left nothing behind.
    std::vector<std::string> localNames() const
    {
        // The "home" folder made by SetUp is left out, so the list holds only what the test or the
        // transfer code left behind. Sorting makes the comparison independent of directory order.
        std::vector<std::string> names;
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
    // Bytes run i % 251, so the values 0 to 250 repeat through the 5120 bytes. Zero bytes and
    // bytes above 127 both occur, and the pattern does not line up with 256.
    std::string fiveK;
    for (int i = 0; i < 5120; ++i)
        fiveK.push_back(char(i % 251));
    // A second pass with an empty string checks that a zero-byte file survives both the upload and
    // the download.
    for (const std::string& bytes : {fiveK, std::string()}) {
        SCOPED_TRACE(bytes.size());
        WriteFile(folder_ / "up.bin", bytes);
        const std::string path = "/rw/round" + std::to_string(bytes.size()) + ".bin";
        ASSERT_EQ(cs::UploadFileToUrl((folder_ / "up.bin").u16string(), url(path)), cs::Success);
        EXPECT_EQ(ReadFile(server_->File(path)), bytes);
        // down.bin first holds text longer than either body. A download that overwrote the file
        // without shortening it would leave those extra bytes, and the equality check below would
        // fail.
        WriteFile(folder_ / "down.bin", "an older copy, longer than the new one");
        ASSERT_EQ(cs::DownloadUrlToFile(url(path), (folder_ / "down.bin").u16string()), cs::Success);
        EXPECT_EQ(ReadFile(folder_ / "down.bin"), bytes);
    }
    // Exactly the two files the test wrote remain, so neither transfer direction left a temporary
    // file in the folder.
    EXPECT_EQ(localNames(), (std::vector<std::string>{"down.bin", "up.bin"}));
}

TEST_F(csUrlTransfer, AFailedDownloadLeavesTheLocalFileAsItWas)
{
    // The /basic area asks for a login. The home set up in SetUp supplies none, which gives the
    // second case its WebRetrieveFailed.
    WriteFile(server_->File("/basic/private.txt"), "private");
    const struct {
        const char* path;
        cs::Code code;
    } cases[] = {
        {"/rw/missing.txt", cs::FileNotFound},
        {"/basic/private.txt", cs::WebRetrieveFailed}, // a login is wanted and none is known
    };
    // kept.txt stands for a user's file that each failed download must leave byte for byte as it
    // was.
    WriteFile(folder_ / "kept.txt", "the user's work");
    for (const auto& c : cases) {
        // Clearing the thread error first means the check two lines down sees only the code that
        // this call set.
        cs::ClearThreadError();
        EXPECT_EQ(cs::DownloadUrlToFile(url(c.path), (folder_ / "kept.txt").u16string()), c.code) << c.path;
        EXPECT_EQ(cs::GetThreadError().Code(), c.code);
        EXPECT_EQ(ReadFile(folder_ / "kept.txt"), "the user's work");
        // No partial or temporary download is left beside the kept file.
        EXPECT_EQ(localNames(), std::vector<std::string>{"kept.txt"});
    }
}

TEST_F(csUrlTransfer, ADownloadIntoAMissingFolderFailsBeforeAnyRequest)
{
    // Nothing listens at port 1: a request would answer 14567.
    EXPECT_EQ(cs::DownloadUrlToFile(u"http://127.0.0.1:1/x.txt", (folder_ / "no" / "x.txt").u16string()),
              cs::InvalidDirectory);
    // Same unreachable address, but into an existing folder, so the call now fails on the request
    // itself. Set against the previous call, this shows the folder check happens before any
    // connection is tried.
    EXPECT_EQ(cs::DownloadUrlToFile(u"http://127.0.0.1:1/x.txt", (folder_ / "x.txt").u16string()),
              cs::WebRetrieveFailed);
}

// A server that announces more than it sends: the body ends early.
class ShortBodyServer
{
  public:
    // Opens a loopback listener on a port the system chooses and serves a single connection on its
    // own thread.
    ShortBodyServer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        // Value-initialising the address leaves sin_port at zero, so bind takes any free port.
        // getsockname then reads back which one was given.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        listen(listener_, 1);
        // The thread takes one client, reads its request once without parsing it, then answers
        // Content-Length 1000 with only the 14 bytes "only this much" before closing.
        thread_ = std::thread([this] {
            const int client = accept(listener_, nullptr, nullptr);
            // accept fails when the destructor shuts the listener down before any client came. The
            // thread then ends without writing anything.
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
        // Shutting the listener down makes a blocked accept return, so join does not wait forever
        // when the download never connected.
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
    // Announcing 1000 bytes and sending 14 must count as a failed retrieval, not a short file.
    EXPECT_EQ(cs::DownloadUrlToFile(server.url(), (folder_ / "target.bin").u16string()), cs::WebRetrieveFailed);
    EXPECT_EQ(ReadFile(folder_ / "target.bin"), "before");
    EXPECT_EQ(localNames(), std::vector<std::string>{"target.bin"});
}

TEST_F(csUrlTransfer, UploadFailuresAnswerTheirCodes)
{
    WriteFile(folder_ / "local.txt", "new text");
    // existing.txt is given known content so the refused upload below can be shown to have left it
    // alone.
    WriteFile(server_->File("/rw/existing.txt"), "server text");
    const std::u16string local = (folder_ / "local.txt").u16string();
    const struct {
        const char* what;
        std::function<cs::Code()> call;
        cs::Code code;
    } cases[] = {
        {"read-only area", [&] { return cs::UploadFileToUrl(local, url("/ro/new.txt")); }, cs::WebSaveFailed},
        {"missing parent", [&] { return cs::UploadFileToUrl(local, url("/rw/none/new.txt")); }, cs::InvalidDirectory},
        {"missing local file", [&] { return cs::UploadFileToUrl((folder_ / "none.txt").u16string(), url("/rw/n.txt")); },
         cs::FileNotFound},
        {"kept existing", [&] { return cs::UploadFileToUrl(local, url("/rw/existing.txt"), false); },
         cs::FileAlreadyExists},
    };
    for (const auto& c : cases) {
        cs::ClearThreadError();
        EXPECT_EQ(c.call(), c.code) << c.what;
        EXPECT_EQ(cs::GetThreadError().Code(), c.code) << c.what;
    }
    // None of the four failures changed the server's existing file or created one in the read-only
    // area.
    EXPECT_EQ(ReadFile(server_->File("/rw/existing.txt")), "server text");
    EXPECT_FALSE(fs::exists(server_->File("/ro/new.txt")));
    // Without the third argument, the same upload replaces the existing file. So the
    // FileAlreadyExists above came from passing false.
    EXPECT_EQ(cs::UploadFileToUrl(local, url("/rw/existing.txt")), cs::Success);
    EXPECT_EQ(ReadFile(server_->File("/rw/existing.txt")), "new text");
}
} // namespace
