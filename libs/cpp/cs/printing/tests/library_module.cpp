// The library's module, as an application of the library has one: loads report their
// errors through the thread's current error, which lives in the module's thread state.
#include "cs_module.h"

#include <gtest/gtest.h>

namespace
{
class PrintingModule : public CSModule
{
  public:
    std::u16string GetResourcePrefix() const override { return u"vaultpick_res_"; }
};

class ModuleEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        module_ = new PrintingModule;
        ASSERT_TRUE(module_->AttachThreadState(nullptr));
    }
    void TearDown() override
    {
        module_->DetachThreadState();
        delete module_;
    }

  private:
    PrintingModule* module_ = nullptr;
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new ModuleEnvironment);
} // namespace
