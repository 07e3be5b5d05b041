// A loopback HTTP server that never answers in full: it takes each connection and either
// stays silent or drips the start of an answer a byte at a time. It counts the connections
// that the client closed, so that a test sees a request really stopped.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class StallingServer
{
  public:
    enum Mode { Silent, Dripping };
    explicit StallingServer(Mode mode);
    ~StallingServer();
    StallingServer(const StallingServer&) = delete;
    StallingServer& operator=(const StallingServer&) = delete;

    // "http://127.0.0.1:<port>" followed by `path`; empty address when it could not listen.
    std::string Url(const std::string& path) const;
    int Accepted() const { return accepted_; }
    int ClosedByClient() const { return closed_; }

  private:
    void serve();
    void hold(int connection);

    Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> closed_{0};
    std::thread thread_;
    std::vector<std::thread> connections_;
};
