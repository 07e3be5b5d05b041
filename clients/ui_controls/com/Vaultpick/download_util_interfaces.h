// The repository download utility's own interface, beside the general transfer interface it
// shares with the Web folder utility.
#pragma once

#include "download_util.h"

#include "com/guid.h"

struct ISEnterpriseDownloadUtil : IUnknown {
    static constexpr IID iid = com::Guid("{4A16FE34-89EF-11D4-9E23-00902741EE80}");
    virtual HRESULT get_EnterpriseSession(IUnknown** session) = 0;
    virtual HRESULT put_EnterpriseSession(IUnknown* session) = 0;
    // `vlocalFile` is read as the local path.
    virtual HRESULT DownloadInfoObject(BSTR bsURI, VARIANT* vlocalFile) = 0;
    virtual HRESULT UploadInfoObject(VARIANT vlocalFile, BSTR bsURI) = 0;
    virtual HRESULT CreateAndUploadInfoObject(VARIANT vlocalFile, VARIANT vObjParentFolder,
                                              BSTR bsObjectDisplayName, VARIANT vInfoObjectPlugInKey,
                                              VARIANT_BOOL vbOverwriteIfExists, BSTR* pbsURI) = 0;
    virtual HRESULT put_RefreshRepositoryOnUpload(VARIANT_BOOL refresh) = 0;
    virtual HRESULT get_RefreshRepositoryOnUpload(VARIANT_BOOL* refresh) = 0;
    virtual HRESULT put_RefreshInfoObjectProperties(VARIANT_BOOL refresh) = 0;
    virtual HRESULT get_RefreshInfoObjectProperties(VARIANT_BOOL* refresh) = 0;
};
