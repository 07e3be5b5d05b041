// The lock rule seen from a client's side: no lock is held while a client's code runs. Every
// client object of the tests (the probes, the hostile clients) calls ClientCodeRuns first in
// each of its calls; a lock the calling thread holds then, of whatever kind, fails the test at
// once, naming the call, instead of waiting for a second thread to block on it.
#pragma once

#include "held_locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace lockrule
{

// Reports of a test that plants faults on purpose: while one lives, a client's call under a
// lock is counted here instead of failing the test.
class PlantedFaults
{
  public:
    PlantedFaults() { current().store(this); }
    ~PlantedFaults() { current().store(nullptr); }
    PlantedFaults(const PlantedFaults&) = delete;
    PlantedFaults& operator=(const PlantedFaults&) = delete;

    long reported() const { return reported_.load(); }

    static std::atomic<PlantedFaults*>& current()
    {
        static std::atomic<PlantedFaults*> taking{nullptr};
        return taking;
    }
    void report() { ++reported_; }

  private:
    std::atomic<long> reported_{0};
};

// Called first thing in each call of a client's object: `what` names the call.
inline void ClientCodeRuns(const char* what)
{
    const int locks = heldlocks::HeldByThisThread();
    if (locks == 0)
        return;
    if (PlantedFaults* planted = PlantedFaults::current().load()) {
        planted->report();
        return;
    }
    ADD_FAILURE() << "a client's " << what << " ran while its thread held " << locks << " lock(s)";
}

} // namespace lockrule
