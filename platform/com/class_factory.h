// Class factories of the object map. Each factory locks the module that made it, handed
// over by the module's GetClassObject, so the runtime never needs to know which library
// it is linked into.
#pragma once

#include "com/object.h"

#include <mutex>
#include <new>

namespace com
{

// IUnknown and LockServer of the object map's factories. The map holds the first
// reference; every further one locks the module, so a client holding a factory keeps the
// library loaded.
class FactoryBase : public IClassFactory
{
  public:
    explicit FactoryBase(ModuleBase& module) : module_(module) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object =
            iid == IUnknown::iid || iid == IClassFactory::iid ? static_cast<IClassFactory*>(this) : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        const ULONG count = ++refs_;
        if (count == 2)
            LockModule(module_);
        return count;
    }
    ULONG Release() override
    {
        // Once the count is down, another thread's Release may free this factory: nothing of
        // it is read after the decrement.
        ModuleBase& module = module_;
        const ULONG count = --refs_;
        if (count == 1)
            UnlockModule(module);
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            LockModule(module_);
        else
            UnlockModule(module_);
        return S_OK;
    }

  protected:
    virtual ~FactoryBase() = default;
    ModuleBase& module() const { return module_; }

    // Hands a new factory to the map: its first reference, then the asked interface.
    static HRESULT Publish(FactoryBase* factory, REFIID iid, void** object)
    {
        if (!object) {
            delete factory;
            return E_POINTER;
        }
        *object = nullptr;
        if (!factory)
            return E_OUTOFMEMORY;
        ++factory->refs_;
        const HRESULT hr = factory->QueryInterface(iid, object);
        factory->Release();
        return hr;
    }

  private:
    ModuleBase& module_;
    std::atomic<ULONG> refs_{0};
};

// The standard factory: one per class, cached in the object map.
class CachedFactory final : public FactoryBase
{
  public:
    CachedFactory(ModuleBase& module, CreatorFunction create) : FactoryBase(module), create_(create) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer && iid != IUnknown::iid)
            return CLASS_E_NOAGGREGATION;
        try {
            return create_(outer, iid, object);
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

    // The object map's factory creator.
    static HRESULT Make(ModuleBase& module, CreatorFunction create, REFIID iid, void** object)
    {
        return Publish(new (std::nothrow) CachedFactory(module, create), iid, object);
    }

  private:
    CreatorFunction create_;
};

// One instance per process: every creation hands out the same object, made on first
// request and kept until the library ends; it cannot be aggregated. While clients hold
// it, the module stays locked.
template <class T> class SingletonFactory final : public FactoryBase
{
    class Global final : public T
    {
      public:
        explicit Global(ModuleBase& module) : module_(module) {}

        HRESULT QueryInterface(REFIID iid, void** object) override
        {
            if (!object)
                return E_POINTER;
            *object = this->FindInterface(iid);
            if (!*object)
                return E_NOINTERFACE;
            AddRef();
            return S_OK;
        }
        ULONG AddRef() override { return ULONG(LockModule(module_)); }
        ULONG Release() override { return ULONG(UnlockModule(module_)); }

      private:
        ModuleBase& module_;
    };

  public:
    explicit SingletonFactory(ModuleBase& module) : FactoryBase(module) {}
    ~SingletonFactory() override
    {
        if (instance_) {
            instance_->FinalRelease();
            delete instance_;
        }
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        std::lock_guard lock(mutex_);
        if (!instance_) {
            auto* made = new (std::nothrow) Global(module());
            if (!made)
                return E_OUTOFMEMORY;
            if (const HRESULT hr = made->FinalConstruct(); FAILED(hr)) {
                delete made;
                return hr;
            }
            instance_ = made;
        }
        return instance_->QueryInterface(iid, object);
    }

    static HRESULT Make(ModuleBase& module, CreatorFunction, REFIID iid, void** object)
    {
        return Publish(new (std::nothrow) SingletonFactory(module), iid, object);
    }

  private:
    std::mutex mutex_;
    Global* instance_ = nullptr;
};

} // namespace com
