// Threads that paint parts of one picture side by side: a repaint with a dense background in
// sight shares its bands of rows among them.
//
// The threads live as long as this object, each with text layouts of its own (a font and its
// glyphs belong to the thread that uses them), so a repaint at the same zoom finds the texts a
// thread laid out before and its glyphs cached.
#pragma once

#include "grvocx/view/text_layouts.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace grvocx::view
{

class BandPainters
{
  public:
    using Work = std::function<void(size_t thread, TextLayouts& texts)>;

    explicit BandPainters(size_t threads);
    BandPainters(const BandPainters&) = delete;
    BandPainters& operator=(const BandPainters&) = delete;
    ~BandPainters(); // the threads end first

    size_t size() const { return threads_.size(); }
    // Calls work(t, texts) on every thread t, with that thread's own text layouts, and returns
    // once all have returned; the first exception of a thread is thrown again here. One call
    // at a time.
    void run(const Work& work);

  private:
    void serve(size_t thread);

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const Work* work_ = nullptr;
    unsigned long round_ = 0; // rounds of work handed out so far
    size_t busy_ = 0;         // threads still at this round's work
    bool stopping_ = false;
    std::vector<std::exception_ptr> errors_;
    std::vector<std::jthread> threads_; // last: started once the rest is ready
};

} // namespace grvocx::view
