/*
 * Implements the module object of a server library: an object map ended by a row with a null class
 * id, a lock count, class factories made on demand, and self-registration. GetClassObject finds a
 * row, makes its factory on first use and caches it under mapLock_; Term takes every cached
 * factory out under the same lock, releases them and then runs each row's shut-down function.
 * RegisterServer and UnregisterServer run each row's registry function, then write or remove the
 * type library keys under HKEY_CLASSES_ROOT. Until Init stores a map, the walks over it find no
 * rows.
 */
#include "com/module.h"

#include "com/ptr.h"
#include "com/registry.h"
#include "com/resources.h"
#include "com/utf.h"

#include <filesystem>
#include <vector>

namespace com
{

namespace
{

std::u16string typeLibraryKey(const GUID& id, const std::u16string& version)
{
    return u"TypeLib\\" + GuidToString(id) + u"\\" + version;
}

} // namespace

LONG LockModule(ModuleBase& module)
{
    return module.Lock();
}
LONG UnlockModule(ModuleBase& module)
{
    return module.Unlock();
}

void ModuleBase::Init(ObjectMapRow* map, HINSTANCE instance, const GUID* libraryId)
{
    map_ = map;
    instance_ = instance;
    resourceInstance_ = instance;
    // Without a library id the stored one is left as it was, all zero on a fresh module.
    if (libraryId)
        libraryId_ = *libraryId;
}

void ModuleBase::Term()
{
    if (!map_)
        return;
    // The factories are released, and the classes shut down, after the lock.
    std::vector<IUnknown*> factories;
    {
        CalloutGuard lock(mapLock_);
        // Each row's cache is left null, so a later GetClassObject makes a new factory instead of
        // reusing one that is about to be released.
        for (ObjectMapRow* row = map_; row->clsid; ++row)
            if (IUnknown* factory = std::exchange(row->cachedFactory, nullptr))
                factories.push_back(factory);
    }
    for (IUnknown* factory : factories)
        factory->Release();
    // Shut-down functions run only after every cached factory has been released.
    RunObjectMain(false);
}

LONG ModuleBase::Lock()
{
    // Atomic increment: the value returned is this call's own result even when threads race.
    return ++lockCount_;
}
LONG ModuleBase::Unlock()
{
    return --lockCount_;
}

void ModuleBase::RunObjectMain(bool starting)
{
    for (ObjectMapRow* row = map_; row && row->clsid; ++row)
        if (row->objectMain)
            row->objectMain(starting);
}

HRESULT ModuleBase::GetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (ObjectMapRow* row = map_; row && row->clsid; ++row) {
        if (*row->clsid != clsid)
            continue;
        // The factory is made, and asked for the interface, with no lock held: its code may
        // ask for another class, on this thread or another. It stays cached until Term, and
        // the reference taken here keeps it while it is asked, whenever Term runs.
        SharedRef<IUnknown> cached;
        {
            CalloutGuard lock(mapLock_);
            // Reading and referencing the cached pointer under one lock keeps Term from taking it
            // out in between.
            cached = SharedRef<IUnknown>::Own(row->cachedFactory);
        }
        if (!cached) {
            void* made = nullptr;
            // Two threads can both reach here and each make a factory; the locked check below
            // keeps only one.
            if (const HRESULT hr = row->createFactory(*this, row->createInstance, IUnknown::iid, &made);
                FAILED(hr))
                return hr;
            IUnknown* spare = static_cast<IUnknown*>(made);
            {
                CalloutGuard lock(mapLock_);
                // Only the first factory to arrive is cached; clearing spare makes the release
                // below skip it.
                if (!row->cachedFactory)
                    row->cachedFactory = std::exchange(spare, nullptr);
                cached = SharedRef<IUnknown>::Own(row->cachedFactory);
            }
            // Another thread cached its own first: this one goes.
            if (spare)
                spare->Release();
        }
        // The caller's interface comes from the cached factory, so the caller's reference is
        // separate from the cache's.
        return cached->QueryInterface(iid, object);
    }
    // Also the result before Init, since a null map has no rows.
    return CLASS_E_CLASSNOTAVAILABLE;
}

void ModuleBase::SetTypeLibrary(std::u16string version, std::u16string description)
{
    typeLibraryVersion_ = std::move(version);
    typeLibraryDescription_ = std::move(description);
}

HRESULT ModuleBase::RegisterServer(bool typeLibrary)
{
    for (ObjectMapRow* row = map_; row && row->clsid; ++row)
        if (const HRESULT hr = row->updateRegistry(TRUE); FAILED(hr))
            return hr;
    // Type library keys are written only when asked for and when SetTypeLibrary has given a
    // version.
    if (!typeLibrary || typeLibraryVersion_.empty())
        return S_OK;
    const std::string path = ModulePath(instance_);
    const std::u16string key = typeLibraryKey(libraryId_, typeLibraryVersion_);
    const LONG rc = registry::ApplyAll([&] {
        // Each write runs only if the one before succeeded, and the first failing code becomes the
        // HRESULT.
        LONG result = registry::WriteString(HKEY_CLASSES_ROOT, key, u"", typeLibraryDescription_);
        if (result == ERROR_SUCCESS)
            result = registry::WriteString(HKEY_CLASSES_ROOT, key + u"\\0\\linux", u"", ToUtf16(path));
        if (result == ERROR_SUCCESS)
            result = registry::WriteString(HKEY_CLASSES_ROOT, key + u"\\FLAGS", u"", u"0");
        if (result == ERROR_SUCCESS)
            result = registry::WriteString(HKEY_CLASSES_ROOT, key + u"\\HELPDIR", u"",
                                           ToUtf16(std::filesystem::path(path).parent_path().string()));
        return result;
    });
    return HRESULT_FROM_WIN32(rc);
}

HRESULT ModuleBase::UnregisterServer(bool typeLibrary)
{
    for (ObjectMapRow* row = map_; row && row->clsid; ++row)
        if (const HRESULT hr = row->updateRegistry(FALSE); FAILED(hr))
            return hr;
    if (!typeLibrary || typeLibraryVersion_.empty())
        return S_OK;
    const std::u16string library = u"TypeLib\\" + GuidToString(libraryId_);
    LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, typeLibraryKey(libraryId_, typeLibraryVersion_).c_str());
    // A version key that was already gone still counts as success, and the library key is checked
    // either way.
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) {
        // The library's key goes too once no other version is left in it.
        DWORD subKeys = 1;
        HKEY key = 0;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, library.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegQueryInfoKeyW(key, &subKeys, nullptr);
            RegCloseKey(key);
            if (subKeys == 0)
                RegDeleteTreeW(HKEY_CLASSES_ROOT, library.c_str());
        }
        rc = ERROR_SUCCESS;
    }
    return HRESULT_FROM_WIN32(rc);
}

HRESULT ModuleBase::UpdateRegistryFromResource(UINT id, bool registering, const Replacements& replacements)
{
    const auto script = FindResource(instance_, "REGISTRY", id);
    // A missing or empty REGISTRY resource gives E_INVALIDARG.
    if (script.empty())
        return E_INVALIDARG;
    Replacements table = replacements;
    // The copy gets the module's own path as MODULE after the caller's entries, so the script can
    // name the file it registers.
    table.emplace_back(u"MODULE", ToUtf16(ModulePath(instance_)));
    return RunRegistryScript(
        ToUtf16(std::string_view(reinterpret_cast<const char*>(script.data()), script.size())), table,
        registering);
}

} // namespace com
