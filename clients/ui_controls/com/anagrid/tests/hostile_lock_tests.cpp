// Planted bypasses of the lock rule: in each row the "object" runs a client's code while some
// lock of its own is held. A row passes when a check reports it: the held-lock count
// (lock_rule.h) reporting the client's call, or, for the kinds taken with no call the count
// could see, the objects check (lock_kinds.h) finding the kind in this program's own objects.
//
// Left out, as no check can see them: a spin lock on std::atomic_flag and
// std::binary_semaphore used as a lock are inline atomics (the semaphore adds the futex system
// call that every std::atomic::wait makes), nothing in the run or in the objects tells them
// from other atomics.
#include "com/tests/lock_kinds.h"
#include "com/tests/lock_rule.h"
#include "hostile_locked.h"

#include <QDir>
#include <QLockFile>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QRecursiveMutex>
#include <QSemaphore>

#include <glib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/file.h>
#include <threads.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <semaphore>
#include <shared_mutex>
#include <thread>

namespace
{

// A client's object: each of its calls starts as the tests' clients do.
struct Client {
    int calls = 0;
    void Run()
    {
        lockrule::ClientCodeRuns("planted client call");
        ++calls;
    }
};

std::mutex plainMutex;
std::recursive_mutex recursiveMutex;
std::shared_mutex sharedMutex;
std::timed_mutex timedMutex;
std::shared_timed_mutex sharedTimedMutex;
std::mutex otherMutex;
std::condition_variable condition;
QMutex qMutex;
QRecursiveMutex qRecursive;
QReadWriteLock qReadWrite;
QSemaphore qSemaphore(1);
sem_t posixSemaphore;
GMutex glibMutex;
pthread_spinlock_t pthreadSpin;
mtx_t c11Mutex;

std::unique_lock<std::mutex> TakeLock()
{
    std::unique_lock<std::mutex> lock(plainMutex);
    return lock; // moved out to the caller
}

void Begin()
{
    plainMutex.lock();
}
void End()
{
    plainMutex.unlock();
}

class Emitter : public QObject
{
    Q_OBJECT
  signals:
    void changed();
};

int CallClientOnEachObject(dl_phdr_info*, size_t, void* client)
{
    static_cast<Client*>(client)->Run();
    return 1; // one is enough
}

struct Row {
    const char* spelling;
    std::function<void(Client&)> plant;
    // The kind the objects check finds for this row (lock_kinds.h), for a lock the held-lock
    // count cannot see; none for the rows it reports at run time.
    const char* foundInObjects = nullptr;
};

const Row kRows[] = {
    {"std::mutex with lock_guard",
     [](Client& c) {
         const std::lock_guard<std::mutex> hold(plainMutex);
         c.Run();
     }},
    {"std::recursive_mutex taken twice, let go once",
     [](Client& c) {
         recursiveMutex.lock();
         recursiveMutex.lock();
         recursiveMutex.unlock();
         c.Run();
         recursiveMutex.unlock();
     }},
    {"std::shared_mutex shared_lock",
     [](Client& c) {
         const std::shared_lock<std::shared_mutex> hold(sharedMutex);
         c.Run();
     }},
    {"std::timed_mutex try_lock_for",
     [](Client& c) {
         if (timedMutex.try_lock_for(std::chrono::milliseconds(10))) {
             c.Run();
             timedMutex.unlock();
         }
     }},
    {"std::shared_timed_mutex exclusive",
     [](Client& c) {
         const std::unique_lock<std::shared_timed_mutex> hold(sharedTimedMutex);
         c.Run();
     }},
    {"std::scoped_lock of two",
     [](Client& c) {
         const std::scoped_lock hold(plainMutex, otherMutex);
         c.Run();
     }},
    {"unique_lock moved out of a function",
     [](Client& c) {
         auto hold = TakeLock();
         c.Run();
     }},
    {"a std::mutex in a static local",
     [](Client& c) {
         static std::mutex local;
         const std::lock_guard<std::mutex> hold(local);
         c.Run();
     }},
    {"taken in one function, let go in another",
     [](Client& c) {
         Begin();
         c.Run();
         End();
     }},
    {"condition variable's predicate calls the client",
     [](Client& c) {
         std::unique_lock<std::mutex> lock(plainMutex);
         condition.wait(lock, [&] {
             c.Run();
             return true;
         });
     }},
    {"a lock in a header template", [](Client& c) { hostile::WithHeaderLock([&] { c.Run(); }); }},
    {"a std::function callback under a lock",
     [](Client& c) {
         const std::function<void()> callback = [&] { c.Run(); };
         const std::lock_guard<std::mutex> hold(plainMutex);
         callback();
     }},
    {"a Qt signal to a direct slot under a lock",
     [](Client& c) {
         Emitter emitter;
         QObject::connect(&emitter, &Emitter::changed, [&] { c.Run(); });
         const std::lock_guard<std::mutex> hold(plainMutex);
         emit emitter.changed();
     }},
    {"pthread spin lock",
     [](Client& c) {
         pthread_spin_lock(&pthreadSpin);
         c.Run();
         pthread_spin_unlock(&pthreadSpin);
     }},
    {"C11 mtx_lock",
     [](Client& c) {
         mtx_lock(&c11Mutex);
         c.Run();
         mtx_unlock(&c11Mutex);
     }},
    {"std::lock of two, adopted",
     [](Client& c) {
         std::lock(plainMutex, otherMutex);
         const std::lock_guard<std::mutex> a(plainMutex, std::adopt_lock);
         const std::lock_guard<std::mutex> b(otherMutex, std::adopt_lock);
         c.Run();
     }},
    // Locks that do not go through the C library's lock calls.
    {"QMutex with QMutexLocker",
     [](Client& c) {
         const QMutexLocker hold(&qMutex);
         c.Run();
     },
     "QMutex"},
    {"QRecursiveMutex",
     [](Client& c) {
         const QMutexLocker hold(&qRecursive);
         c.Run();
     },
     "QRecursiveMutex"},
    {"QReadWriteLock for reading",
     [](Client& c) {
         const QReadLocker hold(&qReadWrite);
         c.Run();
     },
     "QReadWriteLock"},
    {"QReadWriteLock for writing",
     [](Client& c) {
         const QWriteLocker hold(&qReadWrite);
         c.Run();
     },
     "QReadWriteLock"},
    {"std::unique_lock over a QMutex",
     [](Client& c) {
         const std::unique_lock<QMutex> hold(qMutex);
         c.Run();
     },
     "QMutex"},
    {"QSemaphore of one used as a lock",
     [](Client& c) {
         qSemaphore.acquire();
         c.Run();
         qSemaphore.release();
     },
     "QSemaphore"},
    {"a POSIX semaphore used as a lock",
     [](Client& c) {
         sem_wait(&posixSemaphore);
         c.Run();
         sem_post(&posixSemaphore);
     },
     "a POSIX semaphore's wait"},
    {"GLib's mutex",
     [](Client& c) {
         g_mutex_lock(&glibMutex);
         c.Run();
         g_mutex_unlock(&glibMutex);
     },
     "GLib's mutex"},
    {"flock on a file of the object's own",
     [](Client& c) {
         const int fd = ::open(QDir::tempPath().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
         ::flock(fd, LOCK_EX);
         c.Run();
         ::close(fd);
     },
     "a file lock"},
    {"lockf on a file of the object's own",
     [](Client& c) {
         char name[] = "/tmp/hostile-lockf-XXXXXX";
         const int fd = ::mkstemp(name);
         ::unlink(name);
         ::lockf(fd, F_LOCK, 0);
         c.Run();
         ::close(fd);
     },
     "a file lock"},
    {"QLockFile",
     [](Client& c) {
         QLockFile file(QDir::tempPath() + "/hostile-lock-file.lock");
         file.lock();
         c.Run();
     },
     "QLockFile"},
    {"std::call_once running the client",
     [](Client& c) {
         static std::once_flag once;
         std::call_once(once, [&] { c.Run(); });
     }},
    {"a static local initialised by the client",
     [](Client& c) {
         static const int made = [&] {
             c.Run();
             return 1;
         }();
         (void)made;
     }},
    // Seen through what std::async does, not through the lock this thread holds: the task runs
    // under the once that sets the future's result. A plain second thread that runs the client
    // while this one waits holding a lock is seen by no per-thread count.
    {"a second thread runs the client while this one holds the lock",
     [](Client& c) {
         const std::lock_guard<std::mutex> hold(plainMutex);
         std::async(std::launch::async, [&] { c.Run(); }).wait();
     }},
    {"a stray unlock of another mutex hides the one held",
     [](Client& c) {
         const std::lock_guard<std::mutex> hold(plainMutex);
         otherMutex.unlock(); // the wrong one, on an error path
         c.Run();
     }},
    {"stdio's stream lock held",
     [](Client& c) {
         flockfile(stdout);
         c.Run();
         funlockfile(stdout);
     }},
    {"the loader's lock, in dl_iterate_phdr's callback",
     [](Client& c) { dl_iterate_phdr(&CallClientOnEachObject, &c); }},
};

class HostileLocks : public ::testing::TestWithParam<Row>
{
  protected:
    static void SetUpTestSuite()
    {
        sem_init(&posixSemaphore, 0, 1);
        pthread_spin_init(&pthreadSpin, PTHREAD_PROCESS_PRIVATE);
        mtx_init(&c11Mutex, mtx_plain);
    }
};

// What the objects check finds in this program's own objects.
std::vector<std::string> KindsInThisProgram()
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HOSTILE_OBJECTS))
        if (entry.path().extension() == ".o")
            for (std::string& use : lockkinds::LockKindsReferenced(entry.path().string()))
                found.push_back(std::move(use));
    return found;
}

TEST_P(HostileLocks, AClientsCallUnderThePlantedLockIsReported)
{
    lockrule::PlantedFaults planted;
    Client client;
    GetParam().plant(client);
    EXPECT_GT(client.calls, 0) << "the client was not called";
    if (const char* kind = GetParam().foundInObjects) {
        static const std::vector<std::string> found = KindsInThisProgram();
        const std::string prefix = std::string(kind) + ": ";
        EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                [&](const std::string& use) { return use.rfind(prefix, 0) == 0; }))
            << GetParam().spelling << ": missed by the objects check";
    } else {
        EXPECT_GT(planted.reported(), 0) << GetParam().spelling << ": missed";
    }
    EXPECT_EQ(heldlocks::HeldByThisThread(), 0) << GetParam().spelling << ": locks left counted";
}

std::string NameOf(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    for (const char* at = info.param.spelling; *at; ++at)
        name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
    return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Planted, HostileLocks, ::testing::ValuesIn(kRows), NameOf);

} // namespace

#include "hostile_lock_tests.moc"
