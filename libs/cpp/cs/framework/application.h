// The framework's application object and its process-wide resource handle: the module
// whose string table the library reads (a satellite while one is chosen).
#pragma once

#include "com/library.h"

#include <string>

namespace framework
{

class Application
{
  public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application() = default;

    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return 0; }

    // The company key under SOFTWARE where the application's settings live.
    void SetRegistryKey(std::u16string key) { registryKey_ = std::move(key); }
    const std::u16string& RegistryKey() const { return registryKey_; }
    // The application's name in its settings path (the module name for a library).
    void SetProfileName(std::u16string name) { profileName_ = std::move(name); }
    const std::u16string& ProfileName() const { return profileName_; }

  private:
    std::u16string registryKey_;
    std::u16string profileName_;
};

HINSTANCE ResourceHandle();
void SetResourceHandle(HINSTANCE module);

} // namespace framework
