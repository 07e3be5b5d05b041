// Anagrid registered in a fresh registry; the editors' classes made by class identifier
// as clients make them, and the probe run as a user runs it.
#pragma once

#include "registered_module.h"
#include "registry_fixture.h"
#include "run_command.h"

#include "com/ptr.h"
#include "com/runtime.h"

#include <string>

class AnagridEditors : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        ASSERT_NE(LoadRegisteredModule(ANAGRID_MODULE), nullptr);
    }
    void TearDown() override
    {
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    template <class I>
    static CComPtr<I> make(REFCLSID clsid)
    {
        CComPtr<I> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.out()), S_OK);
        return object;
    }
    static std::string probe(const std::string& arguments) { return RunCommand(std::string(COMPROBE) + " " + arguments); }
};
