#include "filedialog/background_read.h"

#include <QCoreApplication>

#include <mutex>
#include <thread>
#include <vector>

namespace
{
// The threads of the reads; finished ones are joined when a read is taken or started, the rest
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

// Takes the threads of the finished reads out of the list, to be joined by the caller.
std::vector<std::thread> TakeFinished()
{
    std::vector<std::thread> finished;
    auto& running = threads().running;
    for (auto it = running.begin(); it != running.end();) {
        if (it->second->Finished()) {
            finished.push_back(std::move(it->first));
            it = running.erase(it);
        } else {
            ++it;
        }
    }
    return finished;
}
} // namespace

void BackgroundRead::JoinFinished()
{
    std::vector<std::thread> finished;
    {
        std::lock_guard guard(threads().lock);
        finished = TakeFinished();
    }
    for (std::thread& thread : finished)
        thread.join();
}

std::shared_ptr<BackgroundRead> BackgroundRead::Start(Job job)
{
    JoinFinished();
    auto read = std::make_shared<BackgroundRead>();
    std::lock_guard guard(threads().lock);
    if (!threads().registered && QCoreApplication::instance()) {
        qAddPostRoutine(JoinAll);
        threads().registered = true;
    }
    threads().running.emplace_back(std::thread([read, job = std::move(job)] { read->run(job); }), read);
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
