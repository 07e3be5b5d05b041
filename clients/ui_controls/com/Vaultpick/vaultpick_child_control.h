// VaultpickChildControl: the scriptable object behind the file dialog's own check box. The
// client sets visibility, enabled state, captions (one for every page, or one per page) and
// the value before a run and reads the value after it. The owner (the file dialog control)
// hears every Value put, so a value set while the dialog is shown reaches its check box.
//
// The object may be called from any thread: one lock guards every member, and the owner is
// told of a new value while the lock is held, so the owner cannot go in between.
#pragma once

#include "vaultpick_interfaces.h"

#include "com/object.h"
#include "com/ptr.h"

#include <map>
#include <mutex>

class CVaultpickChildControl : public com::ModuleObjectRoot,
                               public com::DispatchImpl<ISVaultpickChildControl2, childControl2Table>,
                               public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CVaultpickChildControl, ISVaultpickChildControl2,
                           com::Via<ISVaultpickChildControl, ISVaultpickChildControl2>,
                           com::Via<IDispatch, ISVaultpickChildControl2>, ISupportErrorInfo>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISVaultpickChildControl::iid || iid == ISVaultpickChildControl2::iid ? S_OK : S_FALSE;
    }

    // The owner and the id it knows this object by; null detaches (the owner going).
    void SetOwner(IControlContainer* owner, LONG controlId);

    // Stored and returned unchanged, whatever 16-bit value.
    HRESULT get_Visible(VARIANT_BOOL* visible) override { return GetFlag(visible_, visible); }
    HRESULT put_Visible(VARIANT_BOOL visible) override { return PutFlag(visible_, visible); }
    HRESULT get_Disabled(VARIANT_BOOL* disabled) override { return GetFlag(disabled_, disabled); }
    HRESULT put_Disabled(VARIANT_BOOL disabled) override { return PutFlag(disabled_, disabled); }
    HRESULT get_Caption(BSTR* caption) override;
    HRESULT put_Caption(BSTR caption) override;
    HRESULT get_Value(VARIANT* value) override;
    HRESULT put_Value(VARIANT value) override;
    HRESULT reserved10() override { return S_OK; }
    HRESULT reserved9() override { return S_OK; }
    HRESULT reserved8() override { return S_OK; }
    HRESULT reserved7() override { return S_OK; }
    HRESULT reserved6() override { return S_OK; }
    HRESULT reserved5() override { return S_OK; }
    HRESULT reserved4() override { return S_OK; }
    HRESULT reserved3() override { return S_OK; }
    HRESULT reserved2() override { return S_OK; }
    HRESULT reserved1() override { return S_OK; }
    HRESULT get_Caption2(LONG pageID, BSTR* caption) override;
    HRESULT put_Caption2(LONG pageID, BSTR caption) override;

  private:
    HRESULT GetFlag(const VARIANT_BOOL& field, VARIANT_BOOL* out) const;
    HRESULT PutFlag(VARIANT_BOOL& field, VARIANT_BOOL value);

    mutable std::recursive_mutex lock_;
    VARIANT_BOOL visible_ = 0;
    VARIANT_BOOL disabled_ = 0;
    CComBSTR caption_;
    CComVariant value_;
    std::map<LONG, CComBSTR> pageCaptions_;
    LONG controlId_ = 0;
    IControlContainer* owner_ = nullptr;
};
