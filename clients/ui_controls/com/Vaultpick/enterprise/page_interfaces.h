// The repository page's own interface, through which the file dialog control configures it.
#pragma once

#include "com/guid.h"
#include "com/interfaces.h"

inline constexpr CLSID CLSID_EnterprisePageInfo = com::Guid("{30A9FB85-BD2F-4F14-A968-282A2420722F}");

struct ISEnterprisePageInfo : IUnknown {
    static constexpr IID iid = com::Guid("{D38C14FA-419D-11D4-9E0C-00902741EE80}");
    virtual HRESULT get_EnterpriseSession(IUnknown** session) = 0;
    virtual HRESULT put_EnterpriseSession(IUnknown* session) = 0;
    // A query condition for the documents the browser lists.
    virtual HRESULT put_Filter(BSTR filter) = 0;
    virtual HRESULT put_LatestVersionVKOnly(VARIANT_BOOL latestOnly) = 0;
    virtual HRESULT get_LatestVersionVKOnly(VARIANT_BOOL* latestOnly) = 0;
    // Makes the browser, the icon and the page's name.
    virtual HRESULT Init() = 0;
    virtual HRESULT put_MultiColumn(VARIANT_BOOL multiColumn) = 0;
    virtual HRESULT get_MultiColumn(VARIANT_BOOL* multiColumn) = 0;
    virtual HRESULT AddColumn(BSTR bsHeader, BSTR bsPropertyName) = 0;
    // Property names, ", "-separated, appended to those held.
    virtual HRESULT put_MoreProperties(BSTR names) = 0;
};
