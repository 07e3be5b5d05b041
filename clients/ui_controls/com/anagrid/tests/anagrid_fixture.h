// Tests of Anagrid's classes: a fresh registry with Anagrid registered in it, objects
// created by ProgID, and calls by dispatch id as late-bound clients make them.
#pragma once

#include "com/tests/dispatch_call.h"
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "com/tests/run_command.h"

#include "com/library.h"
#include "com/ptr.h"
#include "com/runtime.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// ProgIDs that create() resolves through the registry filled by the module's own registration; the
// trailing ".1" makes each the versioned ProgID.
inline constexpr char16_t kRegistryKeyProgId[] = u"QuarzelReports10.CommonControl.RegistryKey.1";
inline constexpr char16_t kRecentFilesProgId[] = u"QuarzelReports10.CommonControl.RecentFiles.1";

class AnagridFixture : public FreshRegistry
{
  protected:
    // Order matters: the fresh registry comes first so that loading the module registers Anagrid
    // into it, and COM is initialised multithreaded before the module is loaded. An ASSERT failing
    // here ends the test before its body runs.
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        module_ = LoadRegisteredModule(ANAGRID_MODULE);
        ASSERT_NE(module_, nullptr);
    }
    // Undoes SetUp in reverse order, leaving COM before the registry it read from is discarded.
    void TearDown() override
    {
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    // Uses EXPECT, not ASSERT, so a failed lookup or creation returns a null pointer and the test
    // goes on to its next check.
    template <class I> CComPtr<I> create(const char16_t* progId)
    {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        CComPtr<I> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.out()), S_OK);
        return object;
    }
    static HRESULT invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> arguments,
                          VARIANT* result = nullptr)
    {
        return InvokeByDispid(object, id, flags, std::move(arguments), result);
    }
    // A borrowed text argument.
    static VARIANT text(BSTR s)
    {
        VARIANT v{};
        v.vt = VT_BSTR;
        v.bstrVal = s;
        return v;
    }
    // Only VT_I2 is written to iVal, truncated to SHORT; any other type goes to lVal, so number(7,
    // VT_I2) gives iVal 7.
    static VARIANT number(LONG n, VARTYPE type = VT_I4)
    {
        VARIANT v{};
        v.vt = type;
        if (type == VT_I2)
            v.iVal = SHORT(n);
        else
            v.lVal = n;
        return v;
    }

    HINSTANCE module_ = nullptr;
};
