#include "dav_server.h"

#include "testmain/child_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace webdav_test
{
namespace fs = std::filesystem;

int FreeLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

bool LoopbackAnswers(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
}

namespace
{
std::string lighttpdProgram()
{
    for (const char* candidate : {"/usr/sbin/lighttpd", "/usr/local/sbin/lighttpd"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return "lighttpd";
}
} // namespace

DavServer::DavServer(const std::string& folder)
{
    // A port taken between choosing and binding makes lighttpd exit: choose again.
    for (int attempt = 0; attempt < 3 && !Running(); ++attempt)
        start(folder);
}

DavServer::~DavServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool DavServer::start(const std::string& folder)
{
    const fs::path base = fs::path(folder) / "dav";
    root_ = (base / "root").string();
    std::error_code ignored;
    for (const char* area : {"rw", "ro", "basic"})
        fs::create_directories(fs::path(root_) / area, ignored);
    port_ = FreeLoopbackPort();
    if (port_ == 0) {
        failure_ = "no free port";
        return false;
    }
    WriteFile(base / "users", std::string(User) + ":" + Password + "\n");
    const fs::path config = base / "lighttpd.conf";
    WriteFile(config, "server.document-root = \"" + root_ +
                          "\"\n"
                          "server.bind = \"127.0.0.1\"\n"
                          "server.port = " +
                          std::to_string(port_) +
                          "\n"
                          "server.errorlog = \"" +
                          (base / "error.log").string() +
                          "\"\n"
                          // Tests change files behind the server's back and at once after a PUT.
                          "server.stat-cache-engine = \"disable\"\n"
                          "server.modules = (\"mod_webdav\", \"mod_auth\", \"mod_authn_file\")\n"
                          "webdav.activate = \"enable\"\n"
                          "webdav.is-readonly = \"disable\"\n"
                          "$HTTP[\"url\"] =~ \"^/ro/\" { webdav.is-readonly = \"enable\" }\n"
                          "auth.backend = \"plain\"\n"
                          "auth.backend.plain.userfile = \"" +
                          (base / "users").string() +
                          "\"\n"
                          "auth.require = (\"/basic/\" => (\"method\" => \"basic\", \"realm\" => \"tests\", "
                          "\"require\" => \"valid-user\"))\n");
    std::string why;
    const pid_t pid = testmain::SpawnTiedToThisThread({lighttpdProgram(), "-D", "-f", config.string()},
                                                      (base / "lighttpd.out").string(), &why);
    if (pid < 0) {
        failure_ = "lighttpd cannot be started (is it installed?): " + why;
        return false;
    }
    pid_ = pid;
    if (waitUntilAnswering()) {
        failure_.clear();
        return true;
    }
    return false;
}

bool DavServer::waitUntilAnswering()
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(10);
    while (steady_clock::now() < deadline) {
        if (LoopbackAnswers(port_))
            return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "lighttpd ended at start (see its error.log)";
            return false;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    failure_ = "lighttpd did not answer";
    return false;
}

std::string DavServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string DavServer::File(const std::string& path) const
{
    return root_ + path;
}

std::string DavServer::Netrc() const
{
    return std::string("machine 127.0.0.1 login ") + User + " password " + Password + "\n";
}

void SuiteServer::Start(const std::string& name)
{
    folder_ = (fs::temp_directory_path() / (name + "." + std::to_string(getpid()))).string();
    fs::create_directories(folder_);
    server_ = std::make_unique<DavServer>(folder_);
}

void SuiteServer::Stop()
{
    server_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

ScopedHome::ScopedHome(const std::string& folder)
{
    if (const char* home = std::getenv("HOME")) {
        previous_ = home;
        hadPrevious_ = true;
    }
    setenv("HOME", folder.c_str(), 1);
}

ScopedHome::~ScopedHome()
{
    if (hadPrevious_)
        setenv("HOME", previous_.c_str(), 1);
    else
        unsetenv("HOME");
}
} // namespace webdav_test
