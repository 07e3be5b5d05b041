// A server module loaded into the test's registry the way an installer does it: loaded by path,
// then registered through its own DllRegisterServer.
#pragma once

#include "com/library.h"

#include <gtest/gtest.h>

#include <string>

// The loaded module, or null (with a test failure naming the path) when loading or
// registering fails.
inline HINSTANCE LoadRegisteredModule(const std::string& path)
{
    HINSTANCE module = com::LoadModule(path);
    if (!module) {
        ADD_FAILURE() << "cannot load " << path;
        return nullptr;
    }
    auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    if (!registerServer || registerServer() != S_OK) {
        ADD_FAILURE() << "cannot register " << path;
        return nullptr;
    }
    return module;
}
