// Building blocks of COM objects: reference counting, interface lookup, aggregation and
// creation. A class derives from one of the roots and from its interfaces and names its
// interfaces once:
//
//     class Counter : public com::ModuleObjectRoot, public ICounter, public ISupportErrorInfo {
//       public:
//         void* FindInterface(REFIID iid)
//         { return com::FindIn<Counter, ICounter, com::Via<IDispatch, ICounter>, ISupportErrorInfo>(this, iid); }
//     };
//
// `com::Object<Counter>` supplies IUnknown; `com::AggregatedObject<Counter>` the inner
// unknown of an aggregated instance; `com::Create<Counter>` picks one of them.
#pragma once

#include "com/interfaces.h"

#include <atomic>
#include <exception>
#include <new>
#include <utility>

namespace com
{

class ModuleBase;
// The module object of the server library being built, defined once by each server library
// and never by the runtime: hidden, so every library reaches its own, and a use of it
// inside the runtime fails to link instead of borrowing some module's.
__attribute__((visibility("hidden"))) ModuleBase& ThisModule();
LONG LockModule(ModuleBase& module);
LONG UnlockModule(ModuleBase& module);
// Inline, so that each library locks its own module.
inline LONG LockThisModule()
{
    return LockModule(ThisModule());
}
inline LONG UnlockThisModule()
{
    return UnlockModule(ThisModule());
}

// Root of objects that do not keep a library loaded (runtime objects, helpers).
class ObjectRoot
{
  public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    static void ModuleLock() {}
    static void ModuleUnlock() {}

  protected:
    std::atomic<ULONG> refs_{0};
    // Controlling unknown while aggregated, else none.
    IUnknown* outer_ = nullptr;
    template <class T> friend class Object;
    template <class T> friend class AggregatedObject;
};

// Root of the objects of a server library: each instance locks the module while it lives.
class ModuleObjectRoot : public ObjectRoot
{
  public:
    static void ModuleLock() { LockThisModule(); }
    static void ModuleUnlock() { UnlockThisModule(); }
};

// An interface reached through one of its derived interfaces (IDispatch through a dual one).
template <class I, class Path> struct Via {
};

namespace detail
{
template <class T, class Entry> struct Cast {
    static Entry* apply(T* self) { return static_cast<Entry*>(self); }
    static constexpr const IID& iid = Entry::iid;
};
template <class T, class I, class Path> struct Cast<T, Via<I, Path>> {
    static I* apply(T* self) { return static_cast<I*>(static_cast<Path*>(self)); }
    static constexpr const IID& iid = I::iid;
};
} // namespace detail

// Finds `iid` among the entries; IUnknown is the first entry's own unknown.
template <class T, class First, class... Rest> void* FindIn(T* self, REFIID iid)
{
    if (iid == IUnknown::iid)
        return static_cast<IUnknown*>(detail::Cast<T, First>::apply(self));
    void* found = nullptr;
    auto test = [&](auto* entry) {
        using E = std::remove_pointer_t<decltype(entry)>;
        if (!found && iid == detail::Cast<T, E>::iid)
            found = detail::Cast<T, E>::apply(self);
    };
    test(static_cast<First*>(nullptr));
    (test(static_cast<Rest*>(nullptr)), ...);
    return found;
}

// A stand-alone instance: IUnknown over the class's own reference count.
template <class T> class Object final : public T
{
  public:
    template <class... Args> explicit Object(Args&&... args) : T(std::forward<Args>(args)...)
    {
        T::ModuleLock();
    }
    ~Object()
    {
        this->FinalRelease();
        T::ModuleUnlock();
    }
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
    ULONG AddRef() override { return ++this->refs_; }
    ULONG Release() override
    {
        const ULONG left = --this->refs_;
        if (left == 0)
            delete this;
        return left;
    }

    // Makes an instance with no reference yet; the caller's first QueryInterface takes one.
    template <class... Args> static HRESULT Make(Object** result, Args&&... args)
    {
        *result = nullptr;
        auto* object = new (std::nothrow) Object(std::forward<Args>(args)...);
        if (!object)
            return E_OUTOFMEMORY;
        object->AddRef();
        const HRESULT hr = object->FinalConstruct();
        if (FAILED(hr)) {
            object->Release();
            return hr;
        }
        --object->refs_;
        *result = object;
        return S_OK;
    }
};

// An aggregated instance: this object is the inner (non-delegating) unknown; the class's
// interfaces delegate IUnknown to the outer object.
template <class T> class AggregatedObject final : public IUnknown
{
    class Contained final : public T
    {
      public:
        HRESULT QueryInterface(REFIID iid, void** object) override
        {
            return this->outer_->QueryInterface(iid, object);
        }
        ULONG AddRef() override { return this->outer_->AddRef(); }
        ULONG Release() override { return this->outer_->Release(); }
    };

  public:
    explicit AggregatedObject(IUnknown* outer)
    {
        contained_.outer_ = outer;
        T::ModuleLock();
    }
    ~AggregatedObject()
    {
        contained_.FinalRelease();
        T::ModuleUnlock();
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IUnknown::iid) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *object = contained_.FindInterface(iid);
        if (!*object)
            return E_NOINTERFACE;
        static_cast<IUnknown*>(*object)->AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    T& object() { return contained_; }

  private:
    std::atomic<ULONG> refs_{0};
    Contained contained_;
};

// Instance creators as the object map stores them.
using CreatorFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

// Creates a `T`, aggregated when `outer` is given (the caller must then ask for IUnknown).
template <class T> HRESULT Create(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    try {
        if (outer) {
            if (iid != IUnknown::iid)
                return CLASS_E_NOAGGREGATION;
            auto* inner = new AggregatedObject<T>(outer);
            inner->AddRef();
            HRESULT hr = inner->object().FinalConstruct();
            if (SUCCEEDED(hr))
                hr = inner->QueryInterface(iid, object);
            inner->Release();
            return hr;
        }
        Object<T>* instance = nullptr;
        if (const HRESULT hr = Object<T>::Make(&instance); FAILED(hr))
            return hr;
        instance->AddRef();
        const HRESULT hr = instance->QueryInterface(iid, object);
        instance->Release();
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Creates a `T` that cannot be aggregated.
template <class T> HRESULT CreateNotAggregatable(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return Create<T>(nullptr, iid, object);
}

} // namespace com
