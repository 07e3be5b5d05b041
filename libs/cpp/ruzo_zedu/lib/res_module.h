// Satellite resource libraries and the module object. A satellite is a resource-only
// library beside the module, named <base>_RES_xx.so (every language), then
// <base>_RES_<ABC>.so and <base>_RES_<AB>.so after the locale's three-letter language
// abbreviation; it is used only when its GetResDllVersion equals the module's packed
// resource version (string 64321). Satellites load only by absolute path from the
// module's own folder.
#pragma once

#include "com/library.h"
#include "com/module.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

constexpr UINT IDS_RESOURCE_VERSION = 64321;
constexpr UINT IDS_RESOURCE_BASE_NAME = 64322;

// The accepted satellite for `locale`, or none.
HINSTANCE FindResourceDll(HINSTANCE module, LCID locale);
HINSTANCE FindResourceDllForUserDefault(HINSTANCE module);
// "9, 0, 0, 0" packs to 0x09000000; a missing string or a number above 255 gives 0;
// missing numbers count as 0.
uint32_t ReadResourceVersion(HINSTANCE module);
// A new BSTR with the string, through the resource manager; false (out untouched) when
// the string is missing.
bool LoadStringToBSTR(LCID locale, UINT id, BSTR* out);

namespace _res_util
{
// Finds one satellite per locale on request and loads strings from it.
class CResourceDLLManager
{
  public:
    CResourceDLLManager() = default;
    CResourceDLLManager(const CResourceDLLManager&) = delete;
    CResourceDLLManager& operator=(const CResourceDLLManager&) = delete;
    ~CResourceDLLManager();

    bool Init(HINSTANCE module, HINSTANCE defaultResource);
    HINSTANCE GetResourceInstance(LCID locale);
    int LoadString(LCID locale, UINT id, OLECHAR* buffer, int size);
    // How many locales were searched (each is searched once).
    size_t SearchedLocales();

  private:
    std::mutex lock_;
    std::map<LCID, HINSTANCE> locales_;
    HINSTANCE module_ = nullptr;
    HINSTANCE defaultResource_ = nullptr;
};

// The library's one manager.
CResourceDLLManager& ResourceManager();
} // namespace _res_util

// The module object: chooses the satellite for the user's locale on the first lock,
// releases it when the library may unload, and runs the classes' start-up functions once.
class CResComModule : public com::ModuleBase
{
  public:
    HRESULT Init(com::ObjectMapRow* map, HINSTANCE instance, const GUID* libraryId);
    void Term() override;
    LONG Lock() override;
    // The lock count; at 0 the satellite state is released first.
    LONG CanUnloadNow();

    virtual void LoadResourceDll();
    virtual void UnloadResourceDll();
    virtual void OnUseStart() {}
    virtual void OnUseEnd() {}
    virtual LONG AddUseCount();
    virtual LONG ReleaseUseCount();

    HINSTANCE SatelliteInstance() const { return satellite_; }
    bool ResourceLoaded() const { return resourceLoaded_; }
    const std::u16string& ModulePath() const { return modulePath_; }

  private:
    std::atomic<LONG> useCount_{0};
    std::atomic<LONG> started_{0};
    std::atomic<bool> resourceLoaded_{false};
    HINSTANCE satellite_ = nullptr;
    std::recursive_mutex moduleLock_;
    bool classStarted_ = false;
    std::u16string modulePath_;
};
