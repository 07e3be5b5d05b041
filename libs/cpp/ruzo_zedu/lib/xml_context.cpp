/*
 * Implements the in-process serialisation context and the class factory that makes it.
 * RegisterObject and FindObject keep a map from id to object as a load or save meets them. Plan,
 * called only from PlanSharedObjects, numbers the shared objects of a save by their IUnknown
 * identity. GetContentId joins the two: it gives an id only once the planned object has been
 * registered under that id. The maps and the version share one callout mutex, and every identity
 * query to a client's object runs before that mutex is taken. EnsureSerializationContextClass
 * registers the factory once per module, so that CoCreateInstance reaches
 * CreateBuiltinSerializationContext.
 */
#include "xml_context.h"

#include "com/callout_lock.h"
#include "com/client_calls.h"
#include "com/object.h"
#include "com/ptr.h"
#include "com/runtime.h"

#include <map>
#include <utility>

namespace _xml_util
{
namespace
{
class SerializationContext : public com::ObjectRoot,
                             public ISerializationContext,
                             public ISerializationContextEx
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<SerializationContext, ISerializationContext, ISerializationContextEx>(this, iid);
    }

    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT FindObject(LONG id, IUnknown** object) override
    {
        if (!object)
            return E_POINTER;
        // The object is a client's: copied under the lock, its AddRef after it.
        return Calling([&] {
            // An unknown id leaves `found` empty, so the caller gets a null object and still S_OK.
            com::SharedRef<IUnknown> found;
            {
                Guard lock(lock_);
                if (const auto it = objects_.find(id); it != objects_.end())
                    found = it->second.object;
            }
            *object = found.Counted().Detach();
            return S_OK;
        });
    }
    HRESULT RegisterObject(LONG id, IUnknown* object) override
    {
        // Id 0 is "no id": nothing to remember.
        if (id == 0)
            return S_OK;
        return Calling([&] {
            // The entry is built before the lock because identity asks the client's object. A
            // later registration under the same id replaces the earlier one.
            Registered registered{com::SharedRef<IUnknown>(object), identity(object)};
            Guard lock(lock_);
            objects_[id] = std::move(registered); // the one replaced is released after the lock
            return S_OK;
        });
    }

    HRESULT GetObjectId(IUnknown* object, LONG* id) override
    {
        if (!id)
            return E_POINTER;
        return Calling([&] {
            // Only planned objects have ids here; any object that was not planned gets 0.
            IUnknown* const self = identity(object);
            Guard lock(lock_);
            const auto it = planned_.find(self);
            *id = it == planned_.end() ? 0 : it->second;
            return S_OK;
        });
    }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT GetFlags(LONG* flags) override
    {
        if (!flags)
            return E_POINTER;
        Guard lock(lock_);
        *flags = XmlContextOmitEmptyText | (planned_.empty() ? 0 : XmlContextSharedByContentId);
        return S_OK;
    }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    // This context has no factory of its own: callers get null with S_OK.
    HRESULT GetDefaultFactory(IXmlObjectFactory** factory) override
    {
        if (!factory)
            return E_POINTER;
        *factory = nullptr;
        return S_OK;
    }
    // A planned object whose content is written already (it was registered under its id).
    HRESULT GetContentId(IUnknown* object, LONG* id) override
    {
        if (!id)
            return E_POINTER;
        return Calling([&] {
            IUnknown* const self = identity(object);
            Guard lock(lock_);
            *id = 0;
            // Example: with B planned as 2, B gets 2 only after RegisterObject(2, B). Before that,
            // or while id 2 holds another object, B gets 0.
            const auto it = planned_.find(self);
            if (it != planned_.end())
                if (const auto written = objects_.find(it->second);
                    written != objects_.end() && written->second.identity == it->first)
                    *id = it->second;
            return S_OK;
        });
    }
    // Content ids are not resolved by this context: the result is always null with S_OK.
    HRESULT FindObjectByContentId(LONG, IUnknown** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        return S_OK;
    }
    HRESULT GetVersion(BSTR* version) override
    {
        if (!version)
            return E_POINTER;
        Guard lock(lock_);
        *version = version_.Copy();
        return S_OK;
    }
    HRESULT SetVersion(BSTR version) override
    {
        Guard lock(lock_);
        // The length comes from SysStringLen, so embedded zeros are kept, and a null BSTR becomes
        // an empty version.
        version_ = CComBSTR(std::u16string_view(version ? version : u"", SysStringLen(version)));
        return S_OK;
    }

    void Plan(const std::vector<CComPtr<IUnknown>>& shared)
    {
        // Identities are taken before the lock because each one queries a client's object.
        std::vector<IUnknown*> identities;
        for (const CComPtr<IUnknown>& object : shared)
            identities.push_back(identity(object));
        Guard lock(lock_);
        // try_emplace keeps the first id of an object met twice, and ids count up from 1 over
        // distinct objects: for [A, B, A], A gets 1 and B gets 2. Planning again only appends new
        // objects after those.
        for (IUnknown* self : identities)
            planned_.try_emplace(self, LONG(planned_.size() + 1));
    }

  private:
    // A member that asks or holds a client's object: the object's code may drop this
    // context's last reference or set the thread's error (CallingClients).
    template <class Member> HRESULT Calling(Member&& member)
    {
        return com::CallingClients(static_cast<ISerializationContext*>(this), std::forward<Member>(member));
    }

    // Asks the object (a client's): never under the lock.
    static IUnknown* identity(IUnknown* object)
    {
        // The IUnknown answered by QueryInterface is the object's identity, so two interface
        // pointers of one object give one key. The reference is dropped on return and the pointer
        // serves only as a map key. A null object or a failed query gives nullptr.
        CComPtr<IUnknown> unknown;
        if (object) {
            com::CallingOut("QueryInterface");
            object->QueryInterface(IUnknown::iid, unknown.out());
        }
        return unknown.get();
    }

    using Guard = com::CalloutGuard;
    // identity lets GetContentId check that the object registered under an id is the planned one.
    struct Registered {
        com::SharedRef<IUnknown> object;
        IUnknown* identity = nullptr;
    };
    com::CalloutMutex lock_;
    std::map<LONG, Registered> objects_;
    // The objects written once and referred to by id afterwards, with their ids.
    std::map<IUnknown*, LONG> planned_;
    CComBSTR version_;
};

// The class factory registered in process. It holds no lock on any module: the class
// lives in every module that links this library.
class ContextFactory : public com::ObjectRoot, public IClassFactory
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<ContextFactory, IClassFactory>(this, iid); }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Any interface the context answers may be asked for; the outcome is
        // CreateBuiltinSerializationContext's.
        return CreateBuiltinSerializationContext(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};
} // namespace

HRESULT CreateBuiltinSerializationContext(REFIID iid, void** context)
{
    return com::Create<SerializationContext>(nullptr, iid, context);
}

void PlanSharedObjects(IUnknown* context, const std::vector<CComPtr<IUnknown>>& shared)
{
    CComPtr<ISerializationContext> base;
    // An empty list plans nothing, so GetFlags goes on reporting no shared objects.
    if (shared.empty() || !context || FAILED(context->QueryInterface(ISerializationContext::iid, base.out())))
        return;
    if (auto* own = dynamic_cast<SerializationContext*>(base.get()))
        own->Plan(shared);
}

HRESULT EnsureSerializationContextClass()
{
    struct Registration {
        HRESULT hr = S_OK;
        DWORD cookie = 0;
        Registration()
        {
            CComPtr<IClassFactory> factory;
            hr = com::Create<ContextFactory>(nullptr, IClassFactory::iid, factory.out());
            if (SUCCEEDED(hr))
                hr = CoRegisterClassObject(CLSID_SerializationContext, factory, CLSCTX_INPROC_SERVER,
                                           REGCLS_MULTIPLEUSE, &cookie);
        }
        ~Registration()
        {
            if (SUCCEEDED(hr))
                CoRevokeClassObject(cookie);
        }
    };
    // A function-local static is built once, even under concurrent first calls. Every later call
    // returns its result, a failure included, without retrying. Its destructor revokes the class
    // when the module's statics are destroyed.
    static Registration registration;
    return registration.hr;
}
} // namespace _xml_util
