/*
 * Prepares the cs tests: a global environment, run once, points the library at a temporary
 * registry, loads the module and starts the test application; CsTest gives each test a temporary
 * folder, and HomeTest adds a private home directory whose environment variables are put back
 * afterwards.
 */
#include "cs_fixture.h"

#include "cs/cs_error.h"
#include "cs/framework/application.h"

#include <cstdlib>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX in place, so the pattern itself becomes the path; on failure the
// answer is empty.
std::string makeTemporaryFolder(const char* name)
{
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

HINSTANCE module = nullptr;
TestApplication* application = nullptr;

// Once per test program: the test run's registry, the module's strings and the
// application started as the library starts it.
class CsEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        // The registry folder and the locale are set in the environment before the module is
        // loaded and the application starts.
        registry_ = makeTemporaryFolder("tesmocad-cs-registry");
        setenv("TESMOCAD_REGISTRY_DIR", registry_.c_str(), 1);
        setenv("LC_ALL", "C", 1);
        module = com::LoadModule(VAULTPICK_MODULE);
        ASSERT_NE(module, nullptr);
        framework::SetResourceHandle(module);
        application = new TestApplication;
        application->SetRegistryKey(u"Quarzel Group");
        application->SetProfileName(u"Vaultpick");
        ASSERT_TRUE(application->InitInstance());
    }
    void TearDown() override
    {
        application->ExitInstance();
        delete application;
        std::error_code ignored;
        fs::remove_all(registry_, ignored);
    }

  private:
    std::string registry_;
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new CsEnvironment);
} // namespace

HINSTANCE VaultpickModule()
{
    return module;
}
TestApplication& Application()
{
    return *application;
}

void CsTest::SetUp()
{
    folder_ = makeTemporaryFolder("tesmocad-cs");
    ASSERT_FALSE(folder_.empty());
    // The thread error is cleared so a code left by an earlier test cannot be read by this one.
    cs::ClearThreadError();
}

void CsTest::TearDown()
{
    cs::ClearThreadError();
    std::error_code ignored;
    // Owner permissions are put back on the folder first so remove_all is not stopped by a test
    // that took them away.
    fs::permissions(folder_, fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
}

void HomeTest::SetUp()
{
    CsTest::SetUp();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const char* value = std::getenv(name);
        // An unset variable is saved as nullopt, so TearDown unsets it again instead of setting it
        // empty.
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    home_ = folder_ / "home";
    fs::create_directories(home_ / ".config" / "gtk-3.0");
    fs::create_directories(home_ / ".local" / "share");
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
}

void HomeTest::TearDown()
{
    for (const auto& [name, value] : saved_)
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    CsTest::TearDown();
}

void HomeTest::file(const fs::path& below, const std::string& text)
{
    fs::create_directories((home_ / below).parent_path());
    std::ofstream(home_ / below) << text;
}
