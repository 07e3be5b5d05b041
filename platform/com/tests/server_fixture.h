// A fresh registry with the sample server registered, and a thread in the runtime.
#pragma once

#include "com/tests/sample_server/sample.h"
#include "registry_fixture.h"

#include "com/library.h"
#include "com/ptr.h"
#include "com/runtime.h"

class SampleServer : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        // The registry is made fresh before DllRegisterServer runs, so the registration lands in
        // it.
        FreshRegistry::SetUp();
        server_ = com::LoadModule(SAMPLE_SERVER);
        ASSERT_NE(server_, nullptr);
        ASSERT_EQ(call("DllRegisterServer"), S_OK);
        // A failed assertion here ends SetUp early.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the runtime is left before the library is freed, and the
        // registry goes last.
        CoUninitialize();
        FreeLibrary(server_);
        FreshRegistry::TearDown();
    }
    HRESULT call(const char* entry)
    {
        // An export missing from the server gives E_FAIL instead of a call.
        auto function = reinterpret_cast<HRESULT (*)()>(GetProcAddress(server_, entry));
        return function ? function() : E_FAIL;
    }
    CComPtr<ISampleCounter> makeCounter()
    {
        CComPtr<ISampleCounter> counter;
        // A failed creation is recorded without stopping the test.
        EXPECT_EQ(CoCreateInstance(CLSID_SampleCounter, nullptr, CLSCTX_INPROC_SERVER, ISampleCounter::iid,
                                   counter.out()),
                  S_OK);
        return counter;
    }
    HINSTANCE server_ = nullptr;
};
