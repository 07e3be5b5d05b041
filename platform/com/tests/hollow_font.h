// A client's font object that answers success with no pointer when asked for IFont: a
// control handed it (putref_Font, or put_Font, which copies it) takes it as giving no font.
#pragma once

#include "lock_rule.h"

#include "com/font.h"

#include <atomic>

namespace hostile
{

class HollowFont final : public IFontDisp
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        lockrule::ClientCodeRuns("QueryInterface");
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IFont::iid)
            return S_OK; // success with no pointer
        if (iid != IUnknown::iid && iid != IDispatch::iid && iid != IFontDisp::iid)
            return E_NOINTERFACE;
        *object = static_cast<IFontDisp*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        lockrule::ClientCodeRuns("AddRef");
        return ++refs_;
    }
    ULONG Release() override
    {
        lockrule::ClientCodeRuns("Release");
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

  private:
    ~HollowFont() = default;
    std::atomic<ULONG> refs_{0};
};

} // namespace hostile
