// A server module tested as a copy in a folder of its own: each copy is a fresh load (a
// fresh start-up, satellites chosen anew), registered into the test's fresh registry, in
// the "C" locale unless a test sets another.
#pragma once

#include "registry_fixture.h"

#include "com/library.h"
#include "com/runtime.h"

#include <filesystem>
#include <string>
#include <vector>

class ModuleCopyTest : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        unsetenv("LANG");
        unsetenv("LC_MESSAGES");
        setenv("LC_ALL", "C", 1);
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    }
    void TearDown() override
    {
        CoUninitialize();
        unsetenv("LC_ALL");
        FreshRegistry::TearDown();
    }
    // Copies `module` (and the files `besides`) into `folder` below the test's folder,
    // loads the copy and registers it.
    void installCopy(const std::string& module, const std::string& folder,
                     const std::vector<std::string>& besides)
    {
        namespace fs = std::filesystem;
        const fs::path where = fs::path(folder_) / folder;
        fs::create_directories(where);
        modulePath_ = (where / fs::path(module).filename()).string();
        fs::copy_file(module, modulePath_);
        for (const std::string& file : besides)
            fs::copy_file(file, where / fs::path(file).filename());
        module_ = com::LoadModule(modulePath_);
        ASSERT_NE(module_, nullptr);
        ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    }
    // Calls one of the module's four exports.
    HRESULT entry(const char* name)
    {
        auto function = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module_, name));
        return function ? function() : E_FAIL;
    }

    std::string modulePath_;
    HINSTANCE module_ = nullptr;
};
