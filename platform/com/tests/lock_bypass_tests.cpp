// The lock rule against the locks a hurried developer reaches for instead of our own: each row is
// a small notifier that calls its client while it holds a lock of one more spelling (another
// library's, a C interface, a lock hidden in a helper, a base class or a once-routine), and the
// count (held_locks.h) must see it from inside the client's call. Each row checks that its client
// did run, so that a row whose notifier called nobody does not pass as seen.
//
// Spellings the count cannot see, so not planted here (each takes its lock with no call that a
// library in front of the C library could stand before, or holds it on another thread); each was
// planted as a row and went unreported:
// - Qt's QMutex (QMutexLocker, tryLock with a timeout), QRecursiveMutex, QReadWriteLock (both
//   lockers) and QSemaphore; GLib's GMutex and G_LOCK: an atomic instruction and, contended, a
//   futex; lock_kinds_tests looks for Qt's and GLib's in the build's objects;
// - std::binary_semaphore, std::counting_semaphore, a std::atomic_flag spin, a std::atomic<bool>
//   taken with wait, a hand-made futex (syscall): the same, with no name left to look for;
// - a POSIX semaphore (sem_wait) used as a lock: it has no owner, so no thread holds it;
// - a file lock (flock, lockf, QLockFile): the process holds it on an open file, not a thread;
//   lock_kinds_tests looks for their calls in the build's objects;
// - pthread_mutex_lock looked up in the C library's own handle (dlopen("libc.so.6"), dlsym): the
//   call goes past whatever stands in front of the C library;
// - a lock held while this thread waits for another that runs the client (a joined std::thread):
//   the client's thread holds none. std::async and QThread::create are reported, but only through
//   a lock their thread's start holds around the task, not the notifier's.
#include "held_locks.h"
#include "lock_rule.h"

#include <QObject>

#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <pthread.h>
#include <stdio.h>
#include <threads.h>

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace
{

// The client every notifier calls: it runs client code, as the tests' clients do.
class Client
{
  public:
    void Changed()
    {
        lockrule::ClientCodeRuns("Changed");
        ++calls;
    }
    int calls = 0;
};

// The notifier's clients, as a notifier keeps them.
using Clients = std::vector<Client*>;

void NotifyAll(const Clients& clients)
{
    for (Client* client : clients)
        client->Changed();
}

// A lock taken through a helper that hands back its guard, as a header might offer one.
template <class Mutex> [[nodiscard]] std::unique_lock<Mutex> Locked(Mutex& mutex)
{
    return std::unique_lock<Mutex>(mutex);
}

#define WITH_LOCK(mutex) if (std::lock_guard withLockGuard(mutex); true)

// A base whose members keep its state under its lock; the notifier inherits the lock.
class GuardedState
{
  protected:
    template <class Run> void UnderStateLock(Run&& run)
    {
        const std::lock_guard guard(stateLock_);
        run();
    }

  private:
    std::recursive_mutex stateLock_;
};

class InheritingNotifier : public GuardedState
{
  public:
    void Notify(const Clients& clients)
    {
        UnderStateLock([&] { NotifyAll(clients); });
    }
};

// A notifier that opens a batch (taking its lock) and closes it later: the lock lives in a member.
class BatchNotifier
{
  public:
    void Begin() { batch_ = std::unique_lock(mutex_); }
    void End() { batch_ = {}; }

  private:
    std::mutex mutex_;
    std::unique_lock<std::mutex> batch_;
};

// A stream whose writes reach the clients: the C library runs the writer under the stream's lock.
ssize_t WriteToClients(void* cookie, const char*, size_t size)
{
    NotifyAll(*static_cast<const Clients*>(cookie));
    return static_cast<ssize_t>(size);
}

struct Plant {
    const char* spelling;
    std::function<void(const Clients&)> notify;
};

// Clients seen by a static's initialiser (a magic static) or a once-routine that take no argument.
const Clients* onceClients = nullptr;

void NotifyOnce()
{
    NotifyAll(*onceClients);
}

const Plant plants[] = {
    {"std::unique_lock handed back by a helper template",
     [](const Clients& clients) {
         static std::mutex mutex;
         const auto guard = Locked(mutex);
         NotifyAll(clients);
     }},
    {"a lock_guard hidden in a macro's if-statement",
     [](const Clients& clients) {
         std::mutex mutex;
         WITH_LOCK(mutex)
         NotifyAll(clients);
     }},
    {"a range-for over a copy of the clients, its init-statement holding the lock",
     [](const Clients& clients) {
         std::mutex mutex;
         for (const std::lock_guard guard(mutex); Client * client : Clients(clients))
             client->Changed();
     }},
    {"a lock of an inherited member, held around a lambda",
     [](const Clients& clients) { InheritingNotifier().Notify(clients); }},
    {"a lock kept in a member between Begin and End",
     [](const Clients& clients) {
         BatchNotifier batch;
         batch.Begin();
         NotifyAll(clients);
         batch.End();
     }},
    {"std::mutex's native handle taken with pthread_mutex_lock",
     [](const Clients& clients) {
         std::mutex mutex;
         pthread_mutex_lock(mutex.native_handle());
         NotifyAll(clients);
         pthread_mutex_unlock(mutex.native_handle());
     }},
    {"std::shared_lock in a lambda stored and run later on this thread",
     [](const Clients& clients) {
         std::shared_mutex mutex;
         std::function<void()> later = [&] {
             const std::shared_lock guard(mutex);
             NotifyAll(clients);
         };
         later();
     }},
    {"std::call_once whose routine notifies",
     [](const Clients& clients) {
         std::once_flag once;
         std::call_once(once, [&] { NotifyAll(clients); });
     }},
    {"C11 call_once whose routine notifies",
     [](const Clients& clients) {
         onceClients = &clients;
         once_flag once = ONCE_FLAG_INIT;
         call_once(&once, &NotifyOnce);
     }},
    {"pthread_once whose routine notifies",
     [](const Clients& clients) {
         onceClients = &clients;
         pthread_once_t once = PTHREAD_ONCE_INIT;
         pthread_once(&once, &NotifyOnce);
     }},
    {"a static local initialised by a lambda that notifies",
     [](const Clients& clients) {
         onceClients = &clients;
         // A fresh static for this row: a lambda type of its own.
         static const bool notified = [] {
             NotifyOnce();
             return true;
         }();
         (void)notified;
     }},
    {"GLib's recursive mutex",
     [](const Clients& clients) {
         GRecMutex mutex;
         g_rec_mutex_init(&mutex);
         g_rec_mutex_lock(&mutex);
         NotifyAll(clients);
         g_rec_mutex_unlock(&mutex);
         g_rec_mutex_clear(&mutex);
     }},
    {"GLib's read-write lock held for writing",
     [](const Clients& clients) {
         GRWLock lock;
         g_rw_lock_init(&lock);
         g_rw_lock_writer_lock(&lock);
         NotifyAll(clients);
         g_rw_lock_writer_unlock(&lock);
         g_rw_lock_clear(&lock);
     }},
    {"GLib's read-write lock held for reading",
     [](const Clients& clients) {
         GRWLock lock;
         g_rw_lock_init(&lock);
         g_rw_lock_reader_lock(&lock);
         NotifyAll(clients);
         g_rw_lock_reader_unlock(&lock);
         g_rw_lock_clear(&lock);
     }},
    {"SQLite's fast mutex",
     [](const Clients& clients) {
         sqlite3_initialize();
         sqlite3_mutex* mutex = sqlite3_mutex_alloc(SQLITE_MUTEX_FAST);
         sqlite3_mutex_enter(mutex);
         NotifyAll(clients);
         sqlite3_mutex_leave(mutex);
         sqlite3_mutex_free(mutex);
     }},
    {"SQLite's recursive mutex, tried",
     [](const Clients& clients) {
         sqlite3_initialize();
         sqlite3_mutex* mutex = sqlite3_mutex_alloc(SQLITE_MUTEX_RECURSIVE);
         if (sqlite3_mutex_try(mutex) == SQLITE_OK) {
             NotifyAll(clients);
             sqlite3_mutex_leave(mutex);
         }
         sqlite3_mutex_free(mutex);
     }},
    {"a database connection's own mutex, held over the client",
     [](const Clients& clients) {
         sqlite3* db = nullptr;
         sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
         sqlite3_mutex_enter(sqlite3_db_mutex(db));
         NotifyAll(clients);
         sqlite3_mutex_leave(sqlite3_db_mutex(db));
         sqlite3_close(db);
     }},
    {"a SQL function that notifies, run by a connection that serialises its calls",
     [](const Clients& clients) {
         sqlite3* db = nullptr;
         sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
         sqlite3_create_function(
             db, "notify", 0, SQLITE_UTF8, const_cast<Clients*>(&clients),
             [](sqlite3_context* context, int, sqlite3_value**) {
                 NotifyAll(*static_cast<const Clients*>(sqlite3_user_data(context)));
                 sqlite3_result_null(context);
             },
             nullptr, nullptr);
         sqlite3_exec(db, "SELECT notify()", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
    {"a stream made with fopencookie whose writer notifies",
     [](const Clients& clients) {
         FILE* stream = fopencookie(const_cast<Clients*>(&clients), "w",
                                    cookie_io_functions_t{nullptr, &WriteToClients, nullptr, nullptr});
         std::fputs("changed", stream);
         std::fflush(stream);
         std::fclose(stream);
     }},
    {"flockfile around a stdio write that notifies in between",
     [](const Clients& clients) {
         flockfile(stderr);
         NotifyAll(clients);
         funlockfile(stderr);
     }},
    {"a Qt object's slot connected directly, emitted under a std::mutex",
     [](const Clients& clients) {
         QObject sender;
         std::mutex mutex;
         QObject::connect(&sender, &QObject::objectNameChanged, [&] { NotifyAll(clients); });
         const std::lock_guard guard(mutex);
         sender.setObjectName("changed");
     }},
};

class LockBypass : public ::testing::TestWithParam<Plant>
{
};

TEST_P(LockBypass, ClientCalledUnderTheLockIsReported)
{
    ASSERT_EQ(heldlocks::HeldByThisThread(), 0);
    Client client;
    const Clients clients{&client};
    long reported = 0;
    {
        const lockrule::PlantedFaults planted;
        GetParam().notify(clients);
        reported = planted.reported();
    }
    ASSERT_GT(client.calls, 0) << "the planted notifier called no client";
    EXPECT_GT(reported, 0) << GetParam().spelling << ": the client ran under the lock unseen";
    EXPECT_EQ(heldlocks::HeldByThisThread(), 0) << "the lock is still counted after it was let go";
}

std::string RowName(const ::testing::TestParamInfo<Plant>& info)
{
    return "row" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Spellings, LockBypass, ::testing::ValuesIn(plants), RowName);

} // namespace
