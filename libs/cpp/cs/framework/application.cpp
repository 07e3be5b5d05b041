/*
 * Holds the process-wide resource module handle in an atomic, so any thread can read or set it.
 */
#include "application.h"

#include <atomic>

namespace framework
{
namespace
{
// Null until SetResourceHandle is called.
std::atomic<HINSTANCE> resourceHandle{nullptr};
}

HINSTANCE ResourceHandle()
{
    return resourceHandle.load();
}
void SetResourceHandle(HINSTANCE module)
{
    resourceHandle.store(module);
}

} // namespace framework
