#include "com/error_info.h"

#include "com/object.h"
#include "com/ptr.h"

namespace
{

class ErrorObject : public com::ObjectRoot, public IErrorInfo, public ICreateErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<ErrorObject, IErrorInfo, ICreateErrorInfo>(this, iid);
    }

    HRESULT GetGUID(GUID* guid) override { return guid ? (*guid = guid_, S_OK) : E_INVALIDARG; }
    HRESULT GetSource(BSTR* source) override { return copy(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return copy(description_, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return copy(helpFile_, helpFile); }
    HRESULT GetHelpContext(DWORD* context) override
    {
        return context ? (*context = helpContext_, S_OK) : E_INVALIDARG;
    }

    HRESULT SetGUID(REFGUID guid) override
    {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override
    {
        source_ = CComBSTR(source);
        return S_OK;
    }
    HRESULT SetDescription(LPOLESTR description) override
    {
        description_ = CComBSTR(description);
        return S_OK;
    }
    HRESULT SetHelpFile(LPOLESTR helpFile) override
    {
        helpFile_ = CComBSTR(helpFile);
        return S_OK;
    }
    HRESULT SetHelpContext(DWORD context) override
    {
        helpContext_ = context;
        return S_OK;
    }

  private:
    static HRESULT copy(const CComBSTR& from, BSTR* to)
    {
        if (!to)
            return E_INVALIDARG;
        *to = from.Copy();
        return S_OK;
    }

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
    current = info;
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
