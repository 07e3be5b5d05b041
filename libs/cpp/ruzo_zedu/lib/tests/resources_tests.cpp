// Resource versions of modules.
#include "ruzo_zedu/lib/res_module.h"

#include <gtest/gtest.h>

TEST(ruzoResources, ResourceVersionPacking)
{
    // Each case pairs a test module with the value ReadResourceVersion should pack from it, the
    // first part in the top byte, so "9, 0, 0, 0" packs to 0x09000000; a part above 255, a
    // negative part or no version at all each give 0.
    const struct {
        const char* module;
        uint32_t packed;
    } cases[] = {
        {"version_standard.so", 0x09000000u},   // "9, 0, 0, 0"
        {"version_wide.so", 0u},                // a number above 255
        {"version_separators.so", 0x01020304u}, // blanks, commas and line feeds
        {"version_negative.so", 0u},
        {"version_missing.so", 0u},
    };
    for (const auto& c : cases) {
        HINSTANCE module = com::LoadModule(std::string(VERSION_MODULES) + "/" + c.module);
        // The assertion ends the test if a module fails to load, so ReadResourceVersion is never
        // handed a null module.
        ASSERT_NE(module, nullptr) << c.module;
        EXPECT_EQ(ReadResourceVersion(module), c.packed) << c.module;
        FreeLibrary(module);
    }
}

namespace
{
// These counters are shared by every test in this file; countingObjectMain adds one to startUps
// when starting is true and to shutDowns otherwise.
int startUps = 0, shutDowns = 0;
void countingObjectMain(bool starting)
{
    ++(starting ? startUps : shutDowns);
}
constexpr GUID someClass = com::Guid("{00000000-1111-2222-3333-444444444446}");
} // namespace

TEST(ruzoModule, FirstLockChoosesResourcesAndStartsClassesOnce)
{
    com::ObjectMapRow map[] = {
        {&someClass, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, countingObjectMain},
        {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    };
    CResComModule module;
    // The instance passed is the module that holds countingObjectMain, which is the test program
    // itself.
    module.Init(map, com::ModuleOfAddress(reinterpret_cast<const void*>(&countingObjectMain)), nullptr);
    EXPECT_EQ(startUps, 0) << "nothing starts when the module starts";
    EXPECT_FALSE(module.ResourceLoaded());
    // Lock returns the new lock count; the first lock loads the resources and runs the class
    // start-up, and the second only counts.
    EXPECT_EQ(module.Lock(), 1);
    EXPECT_EQ(module.Lock(), 2);
    EXPECT_EQ(startUps, 1);
    EXPECT_TRUE(module.ResourceLoaded());
    module.Unlock();
    // With one lock left CanUnloadNow gives 1, and with none left it gives 0.
    EXPECT_EQ(module.CanUnloadNow(), 1);
    EXPECT_TRUE(module.ResourceLoaded());
    module.Unlock();
    EXPECT_EQ(module.CanUnloadNow(), 0);
    EXPECT_FALSE(module.ResourceLoaded()) << "released at lock count 0";
    // Locking again after the count reached 0 loads the resources again, but the start-up counter
    // below stays at 1.
    module.Lock();
    EXPECT_TRUE(module.ResourceLoaded()) << "a later first lock chooses again";
    EXPECT_EQ(startUps, 1) << "class start-up runs once per process";
    module.Unlock();
    module.Term();
    EXPECT_EQ(shutDowns, 1);
}

TEST(ruzoModule, EachLocaleIsSearchedOnce)
{
    _res_util::CResourceDLLManager manager;
    HINSTANCE self = com::ModuleOfAddress(reinterpret_cast<const void*>(&countingObjectMain));
    // Both arguments are the test program, which has no satellite modules, so every lookup falls
    // back to it.
    manager.Init(self, self);
    EXPECT_EQ(manager.GetResourceInstance(0x0410), self) << "no satellite: the fallback";
    // A repeated locale adds no search: 0x0410 twice and 0x0407 once leave SearchedLocales at 2.
    EXPECT_EQ(manager.GetResourceInstance(0x0410), self);
    EXPECT_EQ(manager.GetResourceInstance(0x0407), self);
    EXPECT_EQ(manager.SearchedLocales(), 2u);
    EXPECT_EQ(manager.GetResourceInstance(1024), self) << "the user default goes to the default instance";
    EXPECT_EQ(manager.SearchedLocales(), 2u);
}
