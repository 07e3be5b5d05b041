// The logon dialog: a modal, resizable window around one logon control. OK logs on through
// the control and keeps the session; a failed logon is shown and the window stays.
#pragma once

#include "logon_interfaces.h"

#include "com/object.h"
#include "com/picture.h"
#include "com/ptr.h"

#include <QPointer>

#include <string>

class QDialog;

class CSEnterpriseLogonDialog : public com::ModuleObjectRoot,
                                public com::DispatchImpl<ISEnterpriseLogonDialog, logonDialogTable>,
                                public ISupportErrorInfo
{
  public:
    // Makes the embedded control; anything but S_OK fails the dialog's creation.
    HRESULT FinalConstruct();
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSEnterpriseLogonDialog, ISEnterpriseLogonDialog,
                           com::Via<IDispatch, ISEnterpriseLogonDialog>, ISupportErrorInfo>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISEnterpriseLogonDialog::iid ? S_OK : S_FALSE;
    }

    HRESULT get_SessionMgr(IUnknown** manager) override { return control_->get_SessionMgr(manager); }
    HRESULT put_SessionMgr(IUnknown* manager) override { return control_->put_SessionMgr(manager); }
    HRESULT get_UserName(BSTR* name) override { return control_->get_UserName(name); }
    HRESULT put_UserName(BSTR name) override { return control_->put_UserName(name); }
    HRESULT get_Password(BSTR* password) override { return control_->get_Password(password); }
    HRESULT put_Password(BSTR password) override { return control_->put_Password(password); }
    HRESULT get_ZrsName(BSTR* name) override { return control_->get_ZrsName(name); }
    HRESULT put_ZrsName(BSTR name) override { return control_->put_ZrsName(name); }
    HRESULT get_Authentication(BSTR* progId) override { return control_->get_Authentication(progId); }
    HRESULT put_Authentication(BSTR progId) override { return control_->put_Authentication(progId); }
    HRESULT get_EnterpriseSession(IUnknown** session) override;
    HRESULT DoModalDlg(LONG hwndParent, LONG* plDlgRetCode) override;
    HRESULT put_Title(BSTR title) override;
    HRESULT put_Icon(IUnknown* picture) override;

  private:
    // OK: logs on; the window stays open when that fails.
    void OnOk(QDialog& dialog);

    CComPtr<ISEnterpriseLogonControl> control_;
    CComPtr<IUnknown> session_;
    CComPtr<IPicture> icon_;
    std::u16string title_;
    QPointer<QDialog> window_;
};
