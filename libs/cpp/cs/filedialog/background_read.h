// A read that runs on a thread of its own while the window's thread goes on (a Web folder
// listed from a server that may answer slowly or not at all). The window polls it: the thread
// touches nothing but the read's own state, so a window closed meanwhile is never touched.
// A cancelled read stops at its job's next progress call; whatever it read is dropped.
// Reads still running when the application object goes are cancelled and waited for.
#pragma once

#include "com/types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class BackgroundRead
{
  public:
    // Asked by the job as it goes: bytes read so far and of how many (0 while unknown);
    // false tells the job to stop (the user cancelled).
    using Progress = std::function<bool(uint64_t done, uint64_t total)>;
    // Runs on the read's thread; its result is the read's.
    using Job = std::function<HRESULT(const Progress& progress)>;

    static std::shared_ptr<BackgroundRead> Start(Job job);
    // Joins the threads of the reads that finished (each ends right after its job).
    static void JoinFinished();

    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    bool Finished() const { return finished_; }
    // The job's result once finished; E_ABORT for a read cancelled before it ended.
    HRESULT Result() const { return cancelled_ ? E_ABORT : result_.load(); }
    uint64_t Done() const { return done_; }
    uint64_t Total() const { return total_; }

  private:
    void run(const Job& job);

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<HRESULT> result_{E_FAIL};
    std::atomic<uint64_t> done_{0};
    std::atomic<uint64_t> total_{0};
};
