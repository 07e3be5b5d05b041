#include "filedialog/background_read.h"

#include <QCoreApplication>

#include <mutex>
#include <thread>
#include <vector>

namespace
{
// The threads of the reads; finished ones are joined when the next read starts, the rest
// when the application object goes (cancelled first, so they end at their next progress call).
struct Threads {
    std::mutex lock;
    std::vector<std::pair<std::thread, std::shared_ptr<BackgroundRead>>> running;
    bool registered = false;
    // Without an application object the last chance is the end of the process.
    ~Threads()
    {
        for (auto& [thread, read] : running) {
            read->Cancel();
            thread.join();
        }
    }
};

Threads& threads()
{
    static Threads instance;
    return instance;
}

void JoinAll()
{
    std::vector<std::pair<std::thread, std::shared_ptr<BackgroundRead>>> all;
    {
        std::lock_guard guard(threads().lock);
        all.swap(threads().running);
        threads().registered = false;
    }
    for (auto& [thread, read] : all) {
        read->Cancel();
        thread.join();
    }
}
} // namespace

std::shared_ptr<BackgroundRead> BackgroundRead::Start(Job job)
{
    auto read = std::make_shared<BackgroundRead>();
    std::vector<std::thread> finished;
    {
        std::lock_guard guard(threads().lock);
        auto& running = threads().running;
        for (auto it = running.begin(); it != running.end();) {
            if (it->second->Finished()) {
                finished.push_back(std::move(it->first));
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        if (!threads().registered && QCoreApplication::instance()) {
            qAddPostRoutine(JoinAll);
            threads().registered = true;
        }
        running.emplace_back(std::thread([read, job = std::move(job)] { read->run(job); }), read);
    }
    for (std::thread& thread : finished)
        thread.join();
    return read;
}

void BackgroundRead::run(const Job& job)
{
    HRESULT hr = E_ABORT;
    if (!cancelled_) {
        hr = job([this](uint64_t done, uint64_t total) {
            done_ = done;
            total_ = total;
            return !cancelled_.load();
        });
    }
    result_ = hr;
    finished_ = true;
}
