// Planted: a locking helper in a header template, as a hurried change would add one.
#pragma once

#include <mutex>

namespace hostile
{
inline std::mutex& HeaderMutex()
{
    static std::mutex m;
    return m;
}

template <class F> void WithHeaderLock(F&& f)
{
    const std::lock_guard<std::mutex> hold(HeaderMutex());
    f();
}
} // namespace hostile
