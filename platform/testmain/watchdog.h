// Ends the test program, saying what blocked, when it is not dismissed in time: a case whose
// thread waits for ever (a lock taken again by a call that came back into its holder) aborts
// the run with a message instead of hanging it until the runner's timeout.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace testmain
{

class Watchdog
{
  public:
    explicit Watchdog(const char* what, std::chrono::seconds patience = std::chrono::seconds(60))
        : thread_([this, what, patience] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, patience, [this] { return done_; })) {
                  std::fprintf(stderr, "blocked: %s\n", what);
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace testmain
