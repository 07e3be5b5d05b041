#include "xml_context.h"

#include "com/object.h"
#include "com/ptr.h"
#include "com/runtime.h"

#include <map>
#include <mutex>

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
        std::lock_guard lock(lock_);
        const auto it = objects_.find(id);
        *object = it == objects_.end() ? nullptr : it->second.get();
        if (*object)
            (*object)->AddRef();
        return S_OK;
    }
    HRESULT RegisterObject(LONG id, IUnknown* object) override
    {
        // Id 0 is "no id": nothing to remember.
        if (id == 0)
            return S_OK;
        std::lock_guard lock(lock_);
        objects_[id] = object;
        return S_OK;
    }

    HRESULT GetObjectId(IUnknown* object, LONG* id) override
    {
        if (!id)
            return E_POINTER;
        std::lock_guard lock(lock_);
        const auto it = planned_.find(identity(object));
        *id = it == planned_.end() ? 0 : it->second;
        return S_OK;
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
        std::lock_guard lock(lock_);
        *flags = XmlContextOmitEmptyText | (planned_.empty() ? 0 : XmlContextSharedByContentId);
        return S_OK;
    }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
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
        std::lock_guard lock(lock_);
        *id = 0;
        const auto it = planned_.find(identity(object));
        if (it != planned_.end())
            if (const auto written = objects_.find(it->second);
                written != objects_.end() && identity(written->second) == it->first)
                *id = it->second;
        return S_OK;
    }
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
        std::lock_guard lock(lock_);
        *version = version_.Copy();
        return S_OK;
    }
    HRESULT SetVersion(BSTR version) override
    {
        std::lock_guard lock(lock_);
        version_ = CComBSTR(std::u16string_view(version ? version : u"", SysStringLen(version)));
        return S_OK;
    }

    void Plan(const std::vector<CComPtr<IUnknown>>& shared)
    {
        std::lock_guard lock(lock_);
        for (const CComPtr<IUnknown>& object : shared)
            planned_.try_emplace(identity(object), LONG(planned_.size() + 1));
    }

  private:
    static IUnknown* identity(IUnknown* object)
    {
        CComPtr<IUnknown> unknown;
        if (object)
            object->QueryInterface(IUnknown::iid, unknown.out());
        return unknown.get();
    }

    std::mutex lock_;
    std::map<LONG, CComPtr<IUnknown>> objects_;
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
    static Registration registration;
    return registration.hr;
}
} // namespace _xml_util
