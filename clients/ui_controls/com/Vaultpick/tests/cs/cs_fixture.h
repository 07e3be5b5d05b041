// The support library as a test sees it: an application object like Vaultpick's (the
// company key "Quarzel Group", the profile "Vaultpick"), strings read from the built
// Vaultpick module, a registry of the test run's own and a temporary folder per test.
#pragma once

#include "cs/cs_module.h"

#include "com/library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

// An ASCII text (a URL, a file name) as UTF-16.
inline std::u16string u16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class TestApplication : public CSModule
{
  public:
    std::u16string GetResourcePrefix() const override { return u"vaultpick_res_"; }
};

// The module the strings come from (loaded once per process).
HINSTANCE VaultpickModule();
TestApplication& Application();

// A fresh temporary folder (removed afterwards) and a clean current error per test.
class CsTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path folder_;
};

// A home of the test's own: HOME points into the test's folder and the XDG variables are
// unset while the test runs, so the desktop's places are the ones the test writes.
class HomeTest : public CsTest
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a file below the home.
    void file(const std::filesystem::path& below, const std::string& text);

    std::filesystem::path home_;
    std::map<std::string, std::optional<std::string>> saved_;
};

inline std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}
