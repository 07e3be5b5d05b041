#include "com/drag_drop.h"

#include "com/callout_lock.h"
#include "com/client_query.h"
#include "com/ptr.h"

#include <map>

namespace
{
struct ExternalLocks {
    com::CalloutMutex guard;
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
    if (FAILED(com::QueryClient(object, identity)))
        return E_INVALIDARG;
    ExternalLocks& locks = Locks();
    bool first = false, last = false;
    {
        com::CalloutGuard hold(locks.guard);
        if (lock) {
            first = ++locks.counts[identity.get()] == 1;
        } else {
            const auto found = locks.counts.find(identity.get());
            if (found == locks.counts.end())
                return E_INVALIDARG;
            if (--found->second == 0) {
                locks.counts.erase(found);
                last = true;
            }
        }
    }
    // The object's AddRef and Release run outside the guard: its code may lock or unlock again.
    // The caller's reference keeps it alive meanwhile.
    if (first)
        identity->AddRef();
    if (last)
        identity->Release();
    return S_OK;
}
