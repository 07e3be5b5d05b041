// The repository page's own interface: how the file dialog control sets the page up before a
// run (session, query filter, columns) and reads the session back after it.
#pragma once

#include "user_page_interfaces.h"

inline constexpr CLSID CLSID_EnterprisePageInfo = com::Guid("{30A9FB85-BD2F-4F14-A968-282A2420722F}");

struct ISEnterprisePageInfo : IUnknown {
    static constexpr IID iid = com::Guid("{D38C14FA-419D-11D4-9E0C-00902741EE80}");
    virtual HRESULT get_EnterpriseSession(IUnknown** session) = 0;
    virtual HRESULT put_EnterpriseSession(IUnknown* session) = 0;
    // A query condition; null for no filter.
    virtual HRESULT put_Filter(BSTR filter) = 0;
    virtual HRESULT put_LatestVersionVKOnly(VARIANT_BOOL latestOnly) = 0;
    virtual HRESULT get_LatestVersionVKOnly(VARIANT_BOOL* latestOnly) = 0;
    virtual HRESULT Init() = 0;
    virtual HRESULT put_MultiColumn(VARIANT_BOOL multiColumn) = 0;
    virtual HRESULT get_MultiColumn(VARIANT_BOOL* multiColumn) = 0;
    virtual HRESULT AddColumn(BSTR bsHeader, BSTR bsPropertyName) = 0;
    virtual HRESULT put_MoreProperties(BSTR properties) = 0;
};
