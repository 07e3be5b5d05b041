// A server of the tests' own on 127.0.0.1 that misbehaves as the path of each request
// asks, to show that a client ends every request within its limits:
//   /silent/...        reads the request and never answers (nor reads an upload's body)
//   /drip-head/...     writes its status line a byte every 100 ms
//   /drip/...          answers 200 (207 to a PROPFIND) and then its body a byte every 100 ms
//   /short/...         announces 1000 bytes, sends 14 and closes
//   /huge-length/...   announces a length past 2^64
//   /endless/...       a 207 listing that never ends, 2 KB every 50 ms
//   /listing/...       a 207 with the body given to SetListing
//   /redirect/...      307 to the address given to SetRedirect (the same method again);
//                      under /redirect/kept/ the connection stays open for the next request
// A request in a proxy's form (an absolute address) is served by its path alone.
// Each connection is served on a thread of its own, so cases may run side by side; a
// connection ends when its client goes or the server is destroyed.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webdav_test
{
class HostileServer
{
  public:
    HostileServer();
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    bool Running() const { return listener_ >= 0; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path) const;
    void SetListing(std::string body);
    void SetRedirect(std::string location);
    // How many requests arrived so far.
    int Requests() const { return requests_; }

  private:
    void acceptLoop();
    void serve(int client);
    // False once the client is gone or the server stops.
    bool send(int client, const std::string& bytes);
    bool pause(int milliseconds);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::mutex guard_;
    std::shared_ptr<const std::string> listing_ = std::make_shared<const std::string>();
    std::shared_ptr<const std::string> redirect_ = std::make_shared<const std::string>();
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};
} // namespace webdav_test
