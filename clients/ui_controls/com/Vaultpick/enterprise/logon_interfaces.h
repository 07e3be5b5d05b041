// The logon control's and the logon dialog's dual interfaces with their dispatch tables.
// The control's interface starts with the stock properties the composite control keeps.
#pragma once

#include "com/dispatch.h"
#include "com/guid.h"

inline constexpr CLSID CLSID_EnterpriseLogonControl = com::Guid("{36FEFB14-BEC8-4135-987A-85AFB62ACCFA}");
inline constexpr CLSID CLSID_EnterpriseLogonDialog = com::Guid("{3FF9D427-2052-419D-A4B9-237EFDB8D57F}");
// The control's outgoing interface: no members, nothing is fired.
inline constexpr IID DIID__ISEnterpriseLogonControlEvents =
    com::Guid("{D38C1502-419D-11D4-9E0C-00902741EE80}");

// The stock properties' standard dispatch ids (the font's is DISPID_FONT).
inline constexpr DISPID DISPID_BACKCOLOR = -501;
inline constexpr DISPID DISPID_BORDERWIDTH = -505;
inline constexpr DISPID DISPID_FORECOLOR = -513;
inline constexpr DISPID DISPID_BORDERVISIBLE = -519;
// Dispatch ids of the members after the stock properties.
inline constexpr DISPID DISPID_LOGON_SESSIONMGR = 1;
inline constexpr DISPID DISPID_LOGON_USERNAME = 2;
inline constexpr DISPID DISPID_LOGON_PASSWORD = 3;
inline constexpr DISPID DISPID_LOGON_ZRSNAME = 4;
inline constexpr DISPID DISPID_LOGON_AUTHENTICATION = 5;
inline constexpr DISPID DISPID_LOGON_LOGON = 6;
inline constexpr DISPID DISPID_LOGON_ENTERPRISESESSION = 7;
inline constexpr DISPID DISPID_LOGON_DOMODALDLG = 8;
inline constexpr DISPID DISPID_LOGON_TITLE = 9;
inline constexpr DISPID DISPID_LOGON_ICON = 10;

struct ISEnterpriseLogonControl : IDispatch {
    static constexpr IID iid = com::Guid("{D38C1500-419D-11D4-9E0C-00902741EE80}");
    virtual HRESULT put_BackColor(LONG color) = 0;
    virtual HRESULT get_BackColor(LONG* color) = 0;
    virtual HRESULT put_BorderWidth(LONG width) = 0;
    virtual HRESULT get_BorderWidth(LONG* width) = 0;
    virtual HRESULT putref_Font(IDispatch* font) = 0;
    virtual HRESULT put_Font(IDispatch* font) = 0;
    virtual HRESULT get_Font(IDispatch** font) = 0;
    virtual HRESULT put_ForeColor(LONG color) = 0;
    virtual HRESULT get_ForeColor(LONG* color) = 0;
    virtual HRESULT put_BorderVisible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_BorderVisible(VARIANT_BOOL* visible) = 0;

    virtual HRESULT get_SessionMgr(IUnknown** manager) = 0;
    virtual HRESULT put_SessionMgr(IUnknown* manager) = 0;
    virtual HRESULT get_UserName(BSTR* name) = 0;
    virtual HRESULT put_UserName(BSTR name) = 0;
    virtual HRESULT get_Password(BSTR* password) = 0;
    virtual HRESULT put_Password(BSTR password) = 0;
    virtual HRESULT get_ZrsName(BSTR* name) = 0;
    virtual HRESULT put_ZrsName(BSTR name) = 0;
    virtual HRESULT get_Authentication(BSTR* progId) = 0;
    virtual HRESULT put_Authentication(BSTR progId) = 0;
    virtual HRESULT Logon(IUnknown** ppEnterpriseSession) = 0;
};

struct ISEnterpriseLogonDialog : IDispatch {
    static constexpr IID iid = com::Guid("{D38C1506-419D-11D4-9E0C-00902741EE80}");
    virtual HRESULT get_SessionMgr(IUnknown** manager) = 0;
    virtual HRESULT put_SessionMgr(IUnknown* manager) = 0;
    virtual HRESULT get_UserName(BSTR* name) = 0;
    virtual HRESULT put_UserName(BSTR name) = 0;
    virtual HRESULT get_Password(BSTR* password) = 0;
    virtual HRESULT put_Password(BSTR password) = 0;
    virtual HRESULT get_ZrsName(BSTR* name) = 0;
    virtual HRESULT put_ZrsName(BSTR name) = 0;
    virtual HRESULT get_Authentication(BSTR* progId) = 0;
    virtual HRESULT put_Authentication(BSTR progId) = 0;
    virtual HRESULT get_EnterpriseSession(IUnknown** session) = 0;
    // `hwndParent` 0: the active window. `plDlgRetCode` 1 after OK, 2 after Cancel.
    virtual HRESULT DoModalDlg(LONG hwndParent, LONG* plDlgRetCode) = 0;
    virtual HRESULT put_Title(BSTR title) = 0;
    // A picture object (IPicture) whose icon becomes the window's small icon.
    virtual HRESULT put_Icon(IUnknown* picture) = 0;
};

extern const com::dispatch::InterfaceTable logonControlTable;
extern const com::dispatch::InterfaceTable logonDialogTable;
