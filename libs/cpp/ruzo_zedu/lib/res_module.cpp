/*
 * Finds, loads and caches resource-only satellite libraries beside a module, and drives the module
 * object's lock and use counts around them. FindResourceDll picks a satellite by file name and
 * packed version. The resource manager caches one lookup per locale and falls back to a default
 * resource instance, then to the module. CResComModule loads the user-default satellite on its
 * first Lock, points the manager at it, and releases it in CanUnloadNow or Term.
 */
#include "res_module.h"

#include "com/bstr.h"
#include "com/locale.h"
#include "com/resources.h"
#include "com/utf.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace
{

std::u16string resourceString(HINSTANCE module, UINT id)
{
    std::u16string text;
    com::LoadStringResource(module, id, text);
    return text;
}

// Keeps a loaded candidate when it answers the right version, else frees it.
HINSTANCE accept(HINSTANCE candidate, uint32_t version)
{
    const auto versionOf = reinterpret_cast<uint32_t (*)()>(GetProcAddress(candidate, "GetResDllVersion"));
    if (versionOf && versionOf() == version)
        return candidate;
    FreeLibrary(candidate);
    return nullptr;
}

} // namespace

uint32_t ReadResourceVersion(HINSTANCE module)
{
    std::u16string text;
    if (!com::LoadStringResource(module, IDS_RESOURCE_VERSION, text))
        return 0;
    uint32_t packed = 0;
    int count = 0;
    size_t i = 0;
    // Numbers fill the bytes from the highest down, so "1,2,3,4" gives 0x01020304 and "1, 2" gives
    // 0x01020000. Spaces, commas, tabs and line breaks only separate the numbers.
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u' ' || c == u',' || c == u'\t' || c == u'\n' || c == u'\r') {
            ++i;
            continue;
        }
        // A sign or anything that is not a digit makes the whole version invalid.
        if (c < u'0' || c > u'9' || count == 4)
            return 0;
        uint32_t number = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            number = number * 10 + uint32_t(text[i] - u'0');
            // A number over 255 does not fit its byte, so the whole version is 0, as it is for a
            // fifth number.
            if (number > 255)
                return 0;
            ++i;
        }
        packed |= number << (8 * (3 - count));
        ++count;
    }
    return packed;
}

HINSTANCE FindResourceDll(HINSTANCE module, LCID locale)
{
    const std::string modulePath = com::ModulePath(module);
    // Only an absolute module path is used, so candidates are always built from the module's own
    // folder.
    if (modulePath.empty() || modulePath.front() != '/')
        return nullptr;
    const std::filesystem::path path(modulePath);
    std::u16string base = resourceString(module, IDS_RESOURCE_BASE_NAME);
    if (base.empty())
        base = com::ToUtf16(path.stem().string());
    // Only a plain file name: a base name with a folder in it could point anywhere.
    if (base.find(u'/') != std::u16string::npos || base == u"." || base == u"..")
        return nullptr;
    // With module /opt/x/app.so and no base-name string, stem is /opt/x/app_RES.
    const std::string stem = (path.parent_path() / com::ToUtf8(base)).string() + "_RES";
    const uint32_t version = ReadResourceVersion(module);
    const std::string abbreviation = com::ToUtf8(com::LanguageAbbreviation(locale));
    // The language-neutral name comes first; for a three-letter abbreviation ABC the order is _xx,
    // _ABC, then _AB.
    std::vector<std::string> names = {stem + "_xx.so"};
    if (!abbreviation.empty()) {
        names.push_back(stem + "_" + abbreviation + ".so");
        if (abbreviation.size() == 3)
            names.push_back(stem + "_" + abbreviation.substr(0, 2) + ".so");
    }
    // The first candidate that loads decides; its version is then checked alone.
    for (const std::string& name : names)
        if (HINSTANCE candidate = com::LoadModule(name))
            return accept(candidate, version);
    return nullptr;
}

HINSTANCE FindResourceDllForUserDefault(HINSTANCE module)
{
    return FindResourceDll(module, LOCALE_USER_DEFAULT);
}

bool LoadStringToBSTR(LCID locale, UINT id, BSTR* out)
{
    OLECHAR buffer[512];
    // The string comes through the shared manager, so it is read from the satellite chosen for the
    // locale; text longer than the buffer arrives cut short.
    const int length = _res_util::ResourceManager().LoadString(locale, id, buffer, 512);
    if (length <= 0 || !out)
        return false;
    *out = SysAllocStringLen(buffer, UINT(length));
    return *out != nullptr;
}

namespace _res_util
{

CResourceDLLManager::~CResourceDLLManager()
{
    for (const auto& [locale, library] : locales_)
        if (library)
            FreeLibrary(library);
}

bool CResourceDLLManager::Init(HINSTANCE module, HINSTANCE defaultResource)
{
    std::lock_guard lock(lock_);
    // The satellites found so far belong to the module they were found for.
    if (module != module_) {
        for (const auto& [locale, library] : locales_)
            if (library)
                FreeLibrary(library);
        locales_.clear();
    }
    // The default resource is replaced on every call, even for the same module; this is how the
    // module object points lookups at its satellite or back at itself.
    module_ = module;
    defaultResource_ = defaultResource;
    return true;
}

HINSTANCE CResourceDLLManager::GetResourceInstance(LCID locale)
{
    std::lock_guard lock(lock_);
    // The user-default locale goes straight to the default resource, without a search, when one is
    // set.
    if (locale == LOCALE_USER_DEFAULT && defaultResource_)
        return defaultResource_;
    auto it = locales_.find(locale);
    if (it == locales_.end())
        it = locales_.emplace(locale, module_ ? FindResourceDll(module_, locale) : nullptr).first;
    if (it->second)
        return it->second;
    return defaultResource_ ? defaultResource_ : module_;
}

int CResourceDLLManager::LoadString(LCID locale, UINT id, OLECHAR* buffer, int size)
{
    return LoadStringW(GetResourceInstance(locale), id, buffer, size);
}

size_t CResourceDLLManager::SearchedLocales()
{
    std::lock_guard lock(lock_);
    return locales_.size();
}

CResourceDLLManager& ResourceManager()
{
    static CResourceDLLManager manager;
    return manager;
}

} // namespace _res_util

HRESULT CResComModule::Init(com::ObjectMapRow* map, HINSTANCE instance, const GUID* libraryId)
{
    com::ModuleBase::Init(nullptr, instance, libraryId);
    // Strings asked for before the first lock come from the module itself.
    _res_util::ResourceManager().Init(instance, instance);
    SetObjectMap(map);
    return S_OK;
}

void CResComModule::Term()
{
    com::ModuleBase::Term();
    std::lock_guard lock(moduleLock_);
    if (resourceLoaded_)
        UnloadResourceDll();
}

LONG CResComModule::Lock()
{
    // The count rises before any loading; once the satellite state is set, later locks return at
    // once without taking the module lock.
    const LONG count = ++lockCount_;
    if (resourceLoaded_)
        return count;
    std::lock_guard lock(moduleLock_);
    try {
        if (!resourceLoaded_)
            LoadResourceDll();
        if (!classStarted_) {
            classStarted_ = true;
            // The start-up functions run only once in the object's life, even after an unload and
            // a new first lock.
            RunObjectMain(true);
        }
    } catch (...) {
    }
    // A failure while loading is swallowed; the caller still gets its count.
    return count;
}

LONG CResComModule::CanUnloadNow()
{
    if (lockCount_ != 0)
        return lockCount_;
    std::lock_guard lock(moduleLock_);
    if (lockCount_ == 0 && resourceLoaded_) {
        try {
            UnloadResourceDll();
        } catch (...) {
        }
    }
    return lockCount_;
}

void CResComModule::LoadResourceDll()
{
    // Marked loaded before the search, so a module without a satellite is not searched again on
    // each lock.
    resourceLoaded_ = true;
    satellite_ = FindResourceDll(ModuleInstance(), LOCALE_USER_DEFAULT);
    if (satellite_)
        SetResourceInstance(satellite_);
    _res_util::ResourceManager().Init(ModuleInstance(), ResourceInstance());
    modulePath_ = com::ToUtf16(com::ModulePath(ModuleInstance()));
}

void CResComModule::UnloadResourceDll()
{
    resourceLoaded_ = false;
    // The manager is pointed back at the module before the satellite is freed, so it never hands
    // out the released instance.
    _res_util::ResourceManager().Init(ModuleInstance(), ModuleInstance());
    if (satellite_)
        FreeLibrary(std::exchange(satellite_, nullptr));
    SetResourceInstance(ModuleInstance());
}

LONG CResComModule::AddUseCount()
{
    const LONG count = ++useCount_;
    // OnUseStart runs once per rise from no users, checked again under the lock; an exception from
    // it is swallowed and the start still counts.
    if (!started_) {
        std::lock_guard lock(moduleLock_);
        if (!started_) {
            try {
                OnUseStart();
            } catch (...) {
            }
            started_ = 1;
        }
    }
    return count;
}

LONG CResComModule::ReleaseUseCount()
{
    const LONG count = --useCount_;
    // Only the release that reaches 0 tries OnUseEnd; the check under the lock lets a user who
    // arrived meanwhile keep it started.
    if (count == 0 && started_) {
        std::lock_guard lock(moduleLock_);
        if (useCount_ == 0 && started_) {
            try {
                OnUseEnd();
            } catch (...) {
            }
            started_ = 0;
        }
    }
    return count;
}
