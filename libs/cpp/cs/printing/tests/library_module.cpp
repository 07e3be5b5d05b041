// The library's module, as an application of the library has one: loads report their
// errors through the thread's current error, which lives in the module's thread state.
#include "library_module.h"

#include "cs/cs_module.h"

#include <gtest/gtest.h>

namespace
{
class PrintingModule : public CSModule
{
  public:
    std::u16string GetResourcePrefix() const override { return u"vaultpick_res_"; }
};

PrintingModule* module = nullptr;

void startModule()
{
    module = new PrintingModule;
    ASSERT_TRUE(module->AttachThreadState(nullptr));
}

void endModule()
{
    module->DetachThreadState();
    delete module;
    module = nullptr;
}

class ModuleEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { startModule(); }
    void TearDown() override { endModule(); }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new ModuleEnvironment);
} // namespace

namespace printing_test
{
WithoutModule::WithoutModule()
{
    endModule();
}
WithoutModule::~WithoutModule()
{
    startModule();
}
} // namespace printing_test
