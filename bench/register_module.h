// Loads a COM module and registers its classes in the benchmark's own registry.
#pragma once

#include "com/library.h"
#include "com/runtime.h"

#include <cstdlib>

inline void registerModule(const char* path)
{
    HINSTANCE module = com::LoadModule(path);
    auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    if (!registerServer || registerServer() != S_OK)
        std::abort();
}
