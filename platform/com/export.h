// Exported entry points of a server library (built with hidden visibility by default).
#pragma once

#include "com/types.h"

#define COM_EXPORT extern "C" __attribute__((visibility("default")))

namespace com
{
// Runs the body of an exported entry point: no exception leaves the library.
template <class Body> HRESULT Guarded(Body&& body, HRESULT onException = E_UNEXPECTED) noexcept
{
    try {
        return body();
    } catch (...) {
        return onException;
    }
}
} // namespace com
