// The module object of a server library: its object map (one row per creatable class),
// lock count, class factories, self-registration and resource instance.
#pragma once

#include "com/callout_lock.h"
#include "com/class_factory.h"
#include "com/interfaces.h"
#include "com/library.h"
#include "com/object.h"
#include "com/registrar.h"

#include <atomic>
#include <mutex>
#include <new>
#include <string>

namespace com
{

// One row of an object map; a map ends with a row without class id.
struct ObjectMapRow {
    const CLSID* clsid;
    HRESULT (*updateRegistry)(BOOL registering);
    // Makes the class factory for the row's instance creator; the factory locks `module`.
    HRESULT (*createFactory)(ModuleBase& module, CreatorFunction createInstance, REFIID iid, void** object);
    CreatorFunction createInstance;
    IUnknown* cachedFactory;
    DWORD registrationCookie;
    const OLECHAR* (*objectDescription)();
    const void* (*categoryMap)();
    void (*objectMain)(bool starting);
};

inline const OLECHAR* NoDescription()
{
    return nullptr;
}
inline const void* NoCategories()
{
    return nullptr;
}
inline void NoObjectMain(bool) {}

class ModuleBase
{
  public:
    ModuleBase() = default;
    ModuleBase(const ModuleBase&) = delete;
    ModuleBase& operator=(const ModuleBase&) = delete;
    virtual ~ModuleBase() = default;

    void Init(ObjectMapRow* map, HINSTANCE instance, const GUID* libraryId);
    // Releases the cached factories and runs the classes' shut-down functions.
    virtual void Term();

    virtual LONG Lock();
    virtual LONG Unlock();
    LONG GetLockCount() const { return lockCount_; }

    // The row's class factory, made on first request and cached (the map lock guards only the
    // cache: the factory's code runs with no lock held).
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
    // Every row's registration, then the type library's.
    HRESULT RegisterServer(bool typeLibrary);
    HRESULT UnregisterServer(bool typeLibrary);
    // Runs the REGISTRY resource `id` of the module with these replacements and MODULE.
    HRESULT UpdateRegistryFromResource(UINT id, bool registering, const Replacements& replacements);
    // Type library keys: TypeLib\{id}\<version> with the module's path.
    void SetTypeLibrary(std::u16string version, std::u16string description);

    HINSTANCE ModuleInstance() const { return instance_; }
    HINSTANCE ResourceInstance() const { return resourceInstance_; }
    void SetResourceInstance(HINSTANCE instance) { resourceInstance_ = instance; }
    ObjectMapRow* ObjectMap() const { return map_; }
    void SetObjectMap(ObjectMapRow* map) { map_ = map; }
    const GUID& LibraryId() const { return libraryId_; }

  protected:
    // Runs each row's start-up (true) or shut-down (false) function.
    void RunObjectMain(bool starting);

    std::atomic<LONG> lockCount_{0};
    CalloutMutex mapLock_;

  private:
    ObjectMapRow* map_ = nullptr;
    HINSTANCE instance_ = nullptr;
    HINSTANCE resourceInstance_ = nullptr;
    GUID libraryId_{};
    std::u16string typeLibraryVersion_;
    std::u16string typeLibraryDescription_;
};

// Holds a library's module object, made with the library. It goes with the library when
// nothing counts in it, as when the library is unloaded; while an object of the library is
// still alive (a client keeps one until the process exits, and lets go of it only after the
// library's static objects are gone) it is kept to the end of the process, so that the
// object's release counts in a module that is still there.
template <class T> class LastingModule
{
  public:
    LastingModule() : module_(new (storage_) T) {}
    ~LastingModule()
    {
        if (module_->GetLockCount() == 0)
            module_->~T();
    }
    LastingModule(const LastingModule&) = delete;
    LastingModule& operator=(const LastingModule&) = delete;

    T& operator*() const { return *module_; }

  private:
    alignas(T) unsigned char storage_[sizeof(T)];
    T* module_;
};

} // namespace com
