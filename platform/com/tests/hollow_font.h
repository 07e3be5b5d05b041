// A client's font object that answers success with no pointer when asked for IFont: a
// control handed it (putref_Font, or put_Font, which copies it) takes it as giving no font.
#pragma once

#include "counted_client.h"
#include "lock_rule.h"

#include "com/font.h"

namespace hostile
{

class HollowFont final : public comtest::FreeingClient<IFontDisp>
{
  public:
    HollowFont() : FreeingClient(0) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IFont::iid) {
            Entered("QueryInterface");
            *object = nullptr;
            return S_OK; // success with no pointer
        }
        return FreeingClient::QueryInterface(iid, object);
    }
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

  protected:
    void* Find(REFIID iid) override
    {
        return com::FindIn<HollowFont, IFontDisp, com::Via<IDispatch, IFontDisp>>(this, iid);
    }
    void Entered(const char* what) override { lockrule::ClientCodeRuns(what); }

  private:
    ~HollowFont() override = default;
};

} // namespace hostile
