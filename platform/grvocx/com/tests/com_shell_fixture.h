// Shared pieces of the tests of the add-ons' COM shells: a fresh registry with one server
// library registered, the runtime started, late-bound calls, and the command-line tools.
#pragma once

#include <com/library.h>
#include <com/ptr.h>
#include <com/registry.h>
#include <com/runtime.h>
#include <com/tests/run_command.h>
#include <com/utf.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace grvocx::comtest
{

class ServerFixture
{
  public:
    void start(const char* modulePath)
    {
        registry_.SetUp();
        module_ = com::LoadModule(modulePath);
        ASSERT_NE(module_, nullptr) << modulePath;
        ASSERT_EQ(entry("DllRegisterServer"), S_OK);
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        started_ = true;
    }
    void stop()
    {
        if (started_)
            CoUninitialize();
        if (module_)
            FreeLibrary(module_);
        registry_.TearDown();
    }
    HRESULT entry(const char* name)
    {
        auto function = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module_, name));
        return function ? function() : E_FAIL;
    }
    // A new object of the class, by its ProgID, as IDispatch.
    static CComPtr<IDispatch> create(const char16_t* progId)
    {
        CLSID clsid{};
        CComPtr<IDispatch> object;
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IDispatch::iid, object.out()), S_OK);
        return object;
    }
    static bool keyExists(const std::u16string& path)
    {
        HKEY key = 0;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    const std::string& registryFolder() const { return registry_.folder(); }

  private:
    // Every test gets a registry of its own in a fresh folder, removed afterwards.
    struct Registry {
        void SetUp()
        {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "tesmocad-registry-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            folder_ = pattern;
            setenv("TESMOCAD_REGISTRY_DIR", folder_.c_str(), 1);
        }
        void TearDown()
        {
            std::error_code ignored;
            if (!folder_.empty())
                std::filesystem::remove_all(folder_, ignored);
        }
        const std::string& folder() const { return folder_; }
        std::string folder_;
    } registry_;
    HINSTANCE module_ = nullptr;
    bool started_ = false;
};

// Calls a member by dispid with the arguments in call order; the member's result in `result`.
inline HRESULT invoke(IDispatch* object, DISPID id, std::vector<CComVariant> arguments,
                      CComVariant* result = nullptr, WORD flags = DISPATCH_METHOD,
                      EXCEPINFO* exception = nullptr)
{
    std::vector<VARIANTARG> reversed(arguments.rbegin(), arguments.rend());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      UINT(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    CComVariant ignored;
    EXCEPINFO ownException{};
    UINT argumentError = 0;
    const HRESULT hr = object->Invoke(id, IID{}, 0, flags, &params, result ? result : &ignored,
                                      exception ? exception : &ownException, &argumentError);
    if (!exception) {
        SysFreeString(ownException.bstrDescription);
        SysFreeString(ownException.bstrSource);
        SysFreeString(ownException.bstrHelpFile);
    }
    return hr;
}

// The member's id by name through the object's own IDispatch.
inline DISPID idOf(IDispatch* object, const char16_t* name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    object->GetIDsOfNames(IID{}, names, 1, 0, &id);
    return id;
}

// Runs a command line; its output, and its exit status in `status`.
inline std::string run(const std::string& command, int& status)
{
    return RunCommand(command, &status);
}

} // namespace grvocx::comtest
