// Loads a COM module and registers its classes in the benchmark's own registry.
#pragma once

#include "com/library.h"
#include "com/runtime.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

inline void registerModule(const char* path)
{
    HINSTANCE module = com::LoadModule(path);
    auto registerServer =
        module ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
    if (!registerServer || registerServer() != S_OK)
        std::abort();
}

// A registry folder of the benchmark's own, with one module registered in it, for as long as
// the object lives: the user's registry is never touched.
class PrivateRegistry
{
  public:
    PrivateRegistry(const char* modulePath, const char* folderPrefix, DWORD threadingModel)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(folderPrefix) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        setenv("TESMOCAD_REGISTRY_DIR", folder_.c_str(), 1);
        CoInitializeEx(nullptr, threadingModel);
        registerModule(modulePath);
    }
    ~PrivateRegistry()
    {
        CoUninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

  private:
    std::filesystem::path folder_;
};
