/*
 * Builds the dispatch tables of the logon control and the logon dialog. Shared parameter lists
 * come first, then one Member for each property accessor or method, with its name, dispatch id,
 * kind, parameters and thunk. A property's get and put share one name and id and differ only in
 * kind. LOGON_FIELDS expands the five properties both interfaces have for either interface type,
 * so each table binds them to its own vtable methods.
 */
#include "logon_interfaces.h"

#include "com/font.h"

namespace
{
using namespace com::dispatch;

// Puts take their value as an In parameter. Gets mark it Out | Retval, so the value comes back as
// the dispatch call's result.
constexpr Param colorIn[] = {{u"color", VT_I4, In}};
constexpr Param colorOut[] = {{u"color", VT_I4, Out | Retval}};
constexpr Param widthIn[] = {{u"width", VT_I4, In}};
constexpr Param widthOut[] = {{u"width", VT_I4, Out | Retval}};
constexpr Param fontIn[] = {{u"font", VT_DISPATCH, In}};
constexpr Param fontOut[] = {{u"font", VT_DISPATCH, Out | Retval}};
constexpr Param visibleIn[] = {{u"visible", VT_BOOL, In}};
constexpr Param visibleOut[] = {{u"visible", VT_BOOL, Out | Retval}};
constexpr Param unknownIn[] = {{u"object", VT_UNKNOWN, In}};
constexpr Param unknownOut[] = {{u"object", VT_UNKNOWN, Out | Retval}};
constexpr Param textIn[] = {{u"text", VT_BSTR, In}};
constexpr Param textOut[] = {{u"text", VT_BSTR, Out | Retval}};
// The parent window travels as VT_I4. The dialog's return code is the call's result.
constexpr Param doModalParams[] = {{u"hwndParent", VT_I4, In}, {u"plDlgRetCode", VT_I4, Out | Retval}};

// Ten entries: get and put of SessionMgr, UserName, Password, ZrsName and Authentication, each
// bound to I's method. The last entry has no trailing comma, so each use is followed by a comma in
// its array.
#define LOGON_FIELDS(I)                                                                                      \
    {u"SessionMgr", DISPID_LOGON_SESSIONMGR, PropGet, unknownOut, ThunkOf<&I::get_SessionMgr>},              \
        {u"SessionMgr", DISPID_LOGON_SESSIONMGR, PropPut, unknownIn, ThunkOf<&I::put_SessionMgr>},           \
        {u"UserName", DISPID_LOGON_USERNAME, PropGet, textOut, ThunkOf<&I::get_UserName>},                   \
        {u"UserName", DISPID_LOGON_USERNAME, PropPut, textIn, ThunkOf<&I::put_UserName>},                    \
        {u"Password", DISPID_LOGON_PASSWORD, PropGet, textOut, ThunkOf<&I::get_Password>},                   \
        {u"Password", DISPID_LOGON_PASSWORD, PropPut, textIn, ThunkOf<&I::put_Password>},                    \
        {u"ZrsName", DISPID_LOGON_ZRSNAME, PropGet, textOut, ThunkOf<&I::get_ZrsName>},                      \
        {u"ZrsName", DISPID_LOGON_ZRSNAME, PropPut, textIn, ThunkOf<&I::put_ZrsName>},                       \
        {u"Authentication", DISPID_LOGON_AUTHENTICATION, PropGet, textOut, ThunkOf<&I::get_Authentication>}, \
    {                                                                                                        \
        u"Authentication", DISPID_LOGON_AUTHENTICATION, PropPut, textIn, ThunkOf<&I::put_Authentication>     \
    }

// The stock properties come first with their standard negative ids, then the shared logon fields,
// then Logon. Font has both PropPutRef and PropPut, routed to putref_Font and put_Font. Logon's
// only parameter is Out | Retval, so the session is the call's result.
constexpr Member controlMembers[] = {
    {u"BackColor", DISPID_BACKCOLOR, PropPut, colorIn, ThunkOf<&ISEnterpriseLogonControl::put_BackColor>},
    {u"BackColor", DISPID_BACKCOLOR, PropGet, colorOut, ThunkOf<&ISEnterpriseLogonControl::get_BackColor>},
    {u"BorderWidth", DISPID_BORDERWIDTH, PropPut, widthIn,
     ThunkOf<&ISEnterpriseLogonControl::put_BorderWidth>},
    {u"BorderWidth", DISPID_BORDERWIDTH, PropGet, widthOut,
     ThunkOf<&ISEnterpriseLogonControl::get_BorderWidth>},
    {u"Font", DISPID_FONT, PropPutRef, fontIn, ThunkOf<&ISEnterpriseLogonControl::putref_Font>},
    {u"Font", DISPID_FONT, PropPut, fontIn, ThunkOf<&ISEnterpriseLogonControl::put_Font>},
    {u"Font", DISPID_FONT, PropGet, fontOut, ThunkOf<&ISEnterpriseLogonControl::get_Font>},
    {u"ForeColor", DISPID_FORECOLOR, PropPut, colorIn, ThunkOf<&ISEnterpriseLogonControl::put_ForeColor>},
    {u"ForeColor", DISPID_FORECOLOR, PropGet, colorOut, ThunkOf<&ISEnterpriseLogonControl::get_ForeColor>},
    {u"BorderVisible", DISPID_BORDERVISIBLE, PropPut, visibleIn,
     ThunkOf<&ISEnterpriseLogonControl::put_BorderVisible>},
    {u"BorderVisible", DISPID_BORDERVISIBLE, PropGet, visibleOut,
     ThunkOf<&ISEnterpriseLogonControl::get_BorderVisible>},
    LOGON_FIELDS(ISEnterpriseLogonControl),
    {u"Logon", DISPID_LOGON_LOGON, Method, unknownOut, ThunkOf<&ISEnterpriseLogonControl::Logon>},
};

// Besides the shared fields, EnterpriseSession has only a get, while Title and Icon have only
// puts.
constexpr Member dialogMembers[] = {
    LOGON_FIELDS(ISEnterpriseLogonDialog),
    {u"EnterpriseSession", DISPID_LOGON_ENTERPRISESESSION, PropGet, unknownOut,
     ThunkOf<&ISEnterpriseLogonDialog::get_EnterpriseSession>},
    {u"DoModalDlg", DISPID_LOGON_DOMODALDLG, Method, doModalParams,
     ThunkOf<&ISEnterpriseLogonDialog::DoModalDlg>},
    {u"Title", DISPID_LOGON_TITLE, PropPut, textIn, ThunkOf<&ISEnterpriseLogonDialog::put_Title>},
    {u"Icon", DISPID_LOGON_ICON, PropPut, unknownIn, ThunkOf<&ISEnterpriseLogonDialog::put_Icon>},
};
} // namespace

// Pairs each interface's IID and name with its member list.
const com::dispatch::InterfaceTable logonControlTable{ISEnterpriseLogonControl::iid,
                                                      u"ISEnterpriseLogonControl", controlMembers};
const com::dispatch::InterfaceTable logonDialogTable{ISEnterpriseLogonDialog::iid, u"ISEnterpriseLogonDialog",
                                                     dialogMembers};
