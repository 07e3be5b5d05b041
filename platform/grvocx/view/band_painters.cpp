/*
 * Hands each call of run() to every thread as one numbered round. run() publishes the work, sets
 * busy_ to the thread count and bumps round_ under the mutex; each serve() loop wakes on a round
 * it has not seen, runs the work unlocked and counts itself done. The last thread to finish wakes
 * run().
 */
#include "grvocx/view/band_painters.h"

namespace grvocx::view
{

BandPainters::BandPainters(size_t threads) : errors_(threads)
{
    threads_.reserve(threads);
    for (size_t t = 0; t < threads; ++t)
        threads_.emplace_back([this, t] { serve(t); });
}

BandPainters::~BandPainters()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    threads_.clear(); // joined
}

void BandPainters::run(const Work& work)
{
    std::unique_lock lock(mutex_);
    work_ = &work;
    busy_ = threads_.size();
    // Cleared each round, so an exception from an earlier round is not thrown again.
    std::fill(errors_.begin(), errors_.end(), nullptr);
    ++round_;
    wake_.notify_all();
    done_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
    for (const auto& e : errors_)
        if (e)
            std::rethrow_exception(e);
}

void BandPainters::serve(size_t thread)
{
    // Made and dropped on this thread, with the fonts it made.
    TextLayouts texts;
    unsigned long seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        // seen starts at 0, so a thread that starts after the first round is handed out still runs
        // that round.
        wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_)
            return;
        seen = round_;
        const Work& work = *work_;
        lock.unlock();
        try {
            work(thread, texts);
        } catch (...) {
            // Each thread writes only its own slot, and run() reads the slots once busy_ is 0.
            errors_[thread] = std::current_exception();
        }
        lock.lock();
        if (--busy_ == 0)
            done_.notify_all();
    }
}

} // namespace grvocx::view
