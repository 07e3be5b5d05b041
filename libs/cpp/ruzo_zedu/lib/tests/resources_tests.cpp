// Resource versions of modules.
#include "ruzo_zedu/lib/res_module.h"

#include <gtest/gtest.h>

TEST(ruzoResources, ResourceVersionPacking)
{
    const struct {
        const char* module;
        uint32_t packed;
    } cases[] = {
        {"version_standard.so", 0x09000000u},  // "9, 0, 0, 0"
        {"version_wide.so", 0u},               // a number above 255
        {"version_separators.so", 0x01020304u}, // blanks, commas and line feeds
        {"version_negative.so", 0u},
        {"version_missing.so", 0u},
    };
    for (const auto& c : cases) {
        HINSTANCE module = com::LoadModule(std::string(VERSION_MODULES) + "/" + c.module);
        ASSERT_NE(module, nullptr) << c.module;
        EXPECT_EQ(ReadResourceVersion(module), c.packed) << c.module;
        FreeLibrary(module);
    }
}
