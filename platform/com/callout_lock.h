// The one lock rule of the runtime and of the objects built on it: no lock is held while code
// of a client runs (its members, QueryInterface, AddRef, Release, destructors, factories,
// sinks). A client's object may call into another thread that waits for the same lock, or
// come back on this thread into the object that called it.
//
// - A CalloutMutex guards what an object shares between threads. Under it, a member copies
//   what it needs and calls out only after it is unlocked.
// - A client's reference that is copied under the lock is a SharedRef: copying it runs no code
//   of the client. Its last holder releases it; when that happens on a thread holding a
//   CalloutMutex, the release waits until the thread holds none (AfterLocks).
// - Every call out can be checked with CalloutLockHeld(); CalledOut() counts the calls made
//   against the rule, which tests look at.
#pragma once

#include "com/ptr.h"

#include <functional>
#include <memory>
#include <mutex>

namespace com
{

// A recursive mutex that counts, per thread, how many such locks the thread holds.
class CalloutMutex
{
  public:
    void lock();
    void unlock();

  private:
    std::recursive_mutex mutex_;
};

using CalloutGuard = std::lock_guard<CalloutMutex>;

// True while the calling thread holds a CalloutMutex.
bool CalloutLockHeld();
// Runs `work` now, or, while the calling thread holds a CalloutMutex, right after it holds none.
void AfterLocks(std::function<void()> work);
// To be called where code of a client is about to run: counts the call when a CalloutMutex is
// held on this thread (and says so on the error stream).
void CallingOut(const char* what);
// The calls counted so far by CallingOut.
long CalloutsUnderLock();

// A reference to a client's object that can be copied and dropped under a CalloutMutex: the
// object's AddRef runs once, when the reference is taken, and its Release once, after the
// last copy goes and no CalloutMutex is held on that thread.
template <class T> class SharedRef
{
  public:
    SharedRef() = default;
    // Takes over the reference `owned` holds; no code of the object runs.
    explicit SharedRef(CComPtr<T>&& owned) { adopt(owned.Detach()); }
    // Takes a reference of its own: the object's AddRef runs, so never under the lock.
    explicit SharedRef(T* object)
    {
        if (!object)
            return;
        CallingOut("AddRef");
        object->AddRef();
        adopt(object);
    }

    // A reference to an object of the caller's own implementation, whose AddRef runs no code
    // of a client (its last Release may: that still waits for the locks to go).
    static SharedRef Own(T* object)
    {
        SharedRef ref;
        if (object) {
            object->AddRef();
            ref.adopt(object);
        }
        return ref;
    }

    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.get(); }
    operator T*() const { return ref_.get(); }
    explicit operator bool() const { return ref_ != nullptr; }
    // A reference of the caller's own (the object's AddRef runs).
    CComPtr<T> Counted() const
    {
        if (ref_)
            CallingOut("AddRef");
        return CComPtr<T>(ref_.get());
    }

  private:
    void adopt(T* object)
    {
        if (!object)
            return;
        ref_ = std::shared_ptr<T>(object, [](T* p) { AfterLocks([p] { p->Release(); }); });
    }

    std::shared_ptr<T> ref_;
};

// Shares a value that holds clients' references (a VARIANT, a list of references) so that its
// copies can be taken under the lock; it is destroyed after the last copy goes, with no lock held.
template <class T> std::shared_ptr<const T> ShareOutsideLocks(std::unique_ptr<T> value)
{
    return std::shared_ptr<const T>(value.release(), [](const T* p) { AfterLocks([p] { delete p; }); });
}

} // namespace com
