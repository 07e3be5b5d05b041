/*
 * Per-test setup for the control tests. Each test gets its own temporary registry folder, the
 * runtime and an in-process class factory for the swatch control. It also maps the ProgID to the
 * class id, so hosts can create the control by that text. TearDown undoes these steps in reverse
 * order.
 */
#pragma once
// A fresh registry per test with the swatch control registered in this process under its
// ProgID, and helpers to look at what a control drew.
#include "uilib/control/tests/swatch/swatch.h"

#include "com/class_factory.h"
#include "com/events.h"
#include "com/registry.h"
#include "uilib/control/control_host.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline constexpr char16_t kSwatchProgId[] = u"Tesmocad.Swatch.1";

class ControlFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmocad-control-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern becomes the path of the folder it
        // created.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // Set before the runtime starts and before the ProgID key is written, so each test's
        // registry entries land in its own folder.
        setenv("TESMOCAD_REGISTRY_DIR", folder_.c_str(), 1);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(com::registry::WriteString(HKEY_CLASSES_ROOT, std::u16string(kSwatchProgId) + u"\\CLSID",
                                             u"", com::GuidToString(CLSID_Swatch)),
                  ERROR_SUCCESS);
        CComPtr<IUnknown> factory;
        // A single factory serves every CreateSwatch call. REGCLS_MULTIPLEUSE lets that one
        // registration serve every creation in the test.
        ASSERT_EQ(com::CachedFactory::Make(com::ThisModule(), CreateSwatch, IUnknown::iid, factory.out()),
                  S_OK);
        ASSERT_EQ(
            CoRegisterClassObject(CLSID_Swatch, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
            S_OK);
    }
    void TearDown() override
    {
        // The class is revoked before the runtime is shut down. The folder is removed last, and
        // removal errors are ignored.
        CoRevokeClassObject(cookie_);
        CoUninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string Path(const char* name) const { return (std::filesystem::path(folder_) / name).string(); }

    std::string folder_;
    DWORD cookie_ = 0;
};

// What a sink heard: each event as "id(arg,arg,...)".
struct EventLog {
    std::vector<std::string> lines;
    void Listen(com::EventSink& sink)
    {
        // Each event becomes one line: every argument is converted to text and joined with commas,
        // in index order.
        sink.OnAny([this](DISPID id, DISPPARAMS& params) {
            std::string line = std::to_string(id) + "(";
            for (UINT i = 0; i < params.cArgs; ++i) {
                CComVariant text;
                VariantChangeType(&text, &com::EventArgument(params, i), 0, VT_BSTR);
                line += (i ? "," : "") + CComBSTR(text.bstrVal).utf8();
            }
            lines.push_back(line + ")");
            return S_OK;
        });
    }
};
