// A WebDAV server for tests: lighttpd with mod_webdav on 127.0.0.1 at a free port, its
// configuration and document root written into a folder of the test's. The root holds
//   /rw/     writable
//   /ro/     read-only (PUT answers 403)
//   /basic/  writable behind Basic authentication of User / Password
// The server is started by the constructor (waiting until it answers) and stopped by the
// destructor; it runs as root in CI as well as under a normal user. It is tied to the thread
// that constructs it (testmain/child_process.h): it ends when that thread or the test program
// ends, however, so construct it on the main thread or on one that outlives it. Its output
// goes to lighttpd.out beside its configuration, never to the test's.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace webdav_test
{
// A port on 127.0.0.1 that no one listens on now (the kernel's choice for port 0); 0 when
// none can be had. Test servers of other kinds start on it too.
int FreeLoopbackPort();
// Whether something accepts connections on that port of 127.0.0.1.
bool LoopbackAnswers(int port);

class DavServer
{
  public:
    static constexpr char User[] = "reader";
    static constexpr char Password[] = "s3cret-pass";

    explicit DavServer(const std::string& folder);
    ~DavServer();
    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    bool Running() const { return pid_ > 0; }
    // The server's process while it runs, for tests of its end.
    pid_t Pid() const { return pid_; }
    // Why the server did not start (empty while it runs).
    const std::string& Failure() const { return failure_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path) const;
    // The file behind the server path `path` ("/rw/a.txt").
    std::string File(const std::string& path) const;
    // A netrc text that logs in to this server.
    std::string Netrc() const;

  private:
    bool start(const std::string& folder);
    bool waitUntilAnswering();

    std::string root_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string failure_;
};

// One server for a whole test suite, in a folder of its own below the temporary folder:
// Start in SetUpTestSuite, Stop in TearDownTestSuite.
class SuiteServer
{
  public:
    void Start(const std::string& name);
    void Stop();
    DavServer* operator->() const { return server_.get(); }

  private:
    std::string folder_;
    std::unique_ptr<DavServer> server_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Points HOME at `folder` (where libcurl looks for .netrc) while it lives.
class ScopedHome
{
  public:
    explicit ScopedHome(const std::string& folder);
    ~ScopedHome();

  private:
    std::string previous_;
    bool hadPrevious_ = false;
};
} // namespace webdav_test
