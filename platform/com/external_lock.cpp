#include "com/drag_drop.h"

#include "com/ptr.h"

#include <map>
#include <mutex>

namespace
{
struct ExternalLocks {
    std::mutex guard;
    // By COM identity, so that locks taken through different interfaces meet.
    std::map<IUnknown*, ULONG> counts;
};

ExternalLocks& Locks()
{
    static ExternalLocks locks;
    return locks;
}
} // namespace

extern "C" HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL)
{
    if (!object)
        return E_INVALIDARG;
    CComPtr<IUnknown> identity;
    if (FAILED(object->QueryInterface(IUnknown::iid, identity.out())))
        return E_INVALIDARG;
    ExternalLocks& locks = Locks();
    IUnknown* released = nullptr;
    {
        std::lock_guard hold(locks.guard);
        if (lock) {
            if (++locks.counts[identity.get()] == 1)
                identity->AddRef();
            return S_OK;
        }
        const auto found = locks.counts.find(identity.get());
        if (found == locks.counts.end())
            return E_INVALIDARG;
        if (--found->second == 0) {
            locks.counts.erase(found);
            released = identity.get();
        }
    }
    // Outside the guard: the final release may run code that locks or unlocks again.
    if (released)
        released->Release();
    return S_OK;
}
