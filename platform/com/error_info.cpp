#include "com/error_info.h"

#include "com/object.h"
#include "com/ptr.h"

#include <mutex>
#include <utility>

namespace
{

class ErrorObject : public com::ObjectRoot, public IErrorInfo, public ICreateErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<ErrorObject, IErrorInfo, ICreateErrorInfo>(this, iid);
    }

    // One error object may be handed to several threads: each field is read and written
    // under the object's lock, and a reader gets a copy of its own.
    HRESULT GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return copy(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return copy(description_, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return copy(helpFile_, helpFile); }
    HRESULT GetHelpContext(DWORD* context) override
    {
        if (!context)
            return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        *context = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override
    {
        std::lock_guard lock(mutex_);
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return replace(source_, source); }
    HRESULT SetDescription(LPOLESTR description) override { return replace(description_, description); }
    HRESULT SetHelpFile(LPOLESTR helpFile) override { return replace(helpFile_, helpFile); }
    HRESULT SetHelpContext(DWORD context) override
    {
        std::lock_guard lock(mutex_);
        helpContext_ = context;
        return S_OK;
    }

  private:
    HRESULT copy(const CComBSTR& from, BSTR* to)
    {
        if (!to)
            return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        *to = from.Copy();
        return S_OK;
    }
    // The new text is made before the lock; the old one is freed after it.
    HRESULT replace(CComBSTR& field, LPOLESTR text)
    {
        CComBSTR made(text);
        {
            std::lock_guard lock(mutex_);
            std::swap(field, made);
        }
        return S_OK;
    }

    std::mutex mutex_;
    GUID guid_{};
    CComBSTR source_, description_, helpFile_;
    DWORD helpContext_ = 0;
};

thread_local CComPtr<IErrorInfo> current;

} // namespace

extern "C" {

HRESULT CreateErrorInfo(ICreateErrorInfo** created)
{
    if (!created)
        return E_INVALIDARG;
    return com::Create<ErrorObject>(nullptr, ICreateErrorInfo::iid, reinterpret_cast<void**>(created));
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* info)
{
    CComPtr<IErrorInfo> incoming(info);
    // The old object goes before the new one is stored: its Release may set or clear the
    // thread's error, and the error after this call must be the one just given.
    while (IErrorInfo* old = current.Detach())
        old->Release();
    current = std::move(incoming);
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info)
{
    if (!info)
        return E_INVALIDARG;
    *info = current.Detach();
    return *info ? S_OK : S_FALSE;
}
}

namespace com
{
HRESULT FailWithDescription(HRESULT hr, REFIID iid, const char16_t* source, const char16_t* description)
{
    CComPtr<ICreateErrorInfo> created;
    if (FAILED(CreateErrorInfo(&created)) || !created)
        return hr;
    created->SetGUID(iid);
    if (source)
        created->SetSource(const_cast<LPOLESTR>(source));
    created->SetDescription(const_cast<LPOLESTR>(description));
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(created.QueryInterface(info)))
        SetErrorInfo(0, info);
    return hr;
}
} // namespace com
