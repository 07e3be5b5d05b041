// The logon control: asks for the repository's system name, user name, password and
// authentication kind, logs on through the session manager and remembers the last values
// (never the password) for the current user in the registry. A composite control: its
// window is the logon form, and while the window exists the fields hold the values.
#pragma once

#include "logon_form.h"
#include "logon_interfaces.h"
#include "repository/repository_interfaces.h"

#include "com/object.h"
#include "com/ptr.h"
#include "uilib/control/control_base.h"

#include <QPointer>

#include <map>
#include <string>

// Where the last logon is remembered, under HKEY_CURRENT_USER.
inline constexpr char16_t kLogonHistoryKey[] =
    u"SOFTWARE\\Quarzel Group\\10.0\\Components\\EnterpriseLogonControl";

class CSEnterpriseLogonControl : public com::ModuleObjectRoot,
                                 public com::DispatchImpl<ISEnterpriseLogonControl, logonControlTable>,
                                 public ISupportErrorInfo,
                                 public uilib::ControlBase
{
  public:
    CSEnterpriseLogonControl();
    // Reads the history key (read-only) and fills in host and user names where it has none.
    HRESULT FinalConstruct();
    void* FindInterface(REFIID iid)
    {
        if (void* own =
                com::FindIn<CSEnterpriseLogonControl, ISEnterpriseLogonControl,
                            com::Via<IDispatch, ISEnterpriseLogonControl>, ISupportErrorInfo>(this, iid))
            return own;
        return FindControlInterface(iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISEnterpriseLogonControl::iid ? S_OK : S_FALSE;
    }

    HRESULT put_BackColor(LONG color) override;
    HRESULT get_BackColor(LONG* color) override;
    HRESULT put_BorderWidth(LONG width) override;
    HRESULT get_BorderWidth(LONG* width) override;
    HRESULT putref_Font(IDispatch* font) override;
    HRESULT put_Font(IDispatch* font) override { return putref_Font(font); }
    HRESULT get_Font(IDispatch** font) override;
    HRESULT put_ForeColor(LONG color) override;
    HRESULT get_ForeColor(LONG* color) override;
    HRESULT put_BorderVisible(VARIANT_BOOL visible) override;
    HRESULT get_BorderVisible(VARIANT_BOOL* visible) override;

    HRESULT get_SessionMgr(IUnknown** manager) override;
    HRESULT put_SessionMgr(IUnknown* manager) override;
    HRESULT get_UserName(BSTR* name) override;
    HRESULT put_UserName(BSTR name) override;
    HRESULT get_Password(BSTR* password) override;
    HRESULT put_Password(BSTR password) override;
    HRESULT get_ZrsName(BSTR* name) override;
    HRESULT put_ZrsName(BSTR name) override;
    HRESULT get_Authentication(BSTR* progId) override;
    HRESULT put_Authentication(BSTR progId) override;
    HRESULT Logon(IUnknown** ppEnterpriseSession) override;

    // The used-systems text as it stands (for the history).
    const std::u16string& UsedZrsNames() const { return usedSystems_; }

  protected:
    HRESULT OnDraw(HDC dc, const RECTL& bounds) override;
    QWidget* CreateControlWindow(QWidget* parent) override;
    void OnWindowDestroying() override;

  private:
    // The manager, made when none is held; raises a failure.
    ISessionManager* SessionManager();
    // Fills the form from the manager's authentications and the held values.
    void FillForm();
    // Takes the fields' values into the members while the window exists.
    void ReadFields();
    void RebuildUsedSystems();
    void SelectAuthentication();
    void WriteHistory() const;

    CComPtr<ISessionManager> manager_;
    std::u16string userName_;
    std::u16string password_;
    std::u16string system_;
    std::u16string progId_;
    std::u16string usedSystems_;
    // Display text to prog id, ordered by display text.
    std::map<std::u16string, std::u16string> authentications_;
    QPointer<vaultpick::LogonForm> form_;

    LONG backColor_ = 0x8000000F;
    LONG foreColor_ = 0x80000012;
    LONG borderWidth_ = 0;
    VARIANT_BOOL borderVisible_ = VARIANT_FALSE;
    CComPtr<IDispatch> font_;
};
