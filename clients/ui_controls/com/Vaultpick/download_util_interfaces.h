// The transfer interfaces of the download utilities: the general one (dual, shared by the
// repository and the Web folder utility) and the repository's own.
#pragma once

#include "com/dispatch.h"
#include "com/guid.h"

struct ISDownloadUtil : IDispatch {
    static constexpr IID iid = com::Guid("{11715348-1A16-11D4-9DFE-00902741EE80}");
    virtual HRESULT DownloadFile(VARIANT vObjFile, BSTR localFilename) = 0;                              // id 1
    virtual HRESULT UploadFile(BSTR FileName, VARIANT vObj) = 0;                                         // id 2
    virtual HRESULT CreateAndUploadFile(BSTR localFilename, VARIANT vObjDirectory, BSTR fileDisplayName, // id 3
                                        BSTR extension, VARIANT_BOOL vbOverwriteIfExists, VARIANT* pvObjFile) = 0;
};

struct ISEnterpriseDownloadUtil : IUnknown {
    static constexpr IID iid = com::Guid("{4A16FE34-89EF-11D4-9E23-00902741EE80}");
    virtual HRESULT get_EnterpriseSession(IUnknown** session) = 0;
    virtual HRESULT put_EnterpriseSession(IUnknown* session) = 0;
    // `vlocalFile` is read as the local path.
    virtual HRESULT DownloadInfoObject(BSTR bsURI, VARIANT* vlocalFile) = 0;
    virtual HRESULT UploadInfoObject(VARIANT vlocalFile, BSTR bsURI) = 0;
    virtual HRESULT CreateAndUploadInfoObject(VARIANT vlocalFile, VARIANT vObjParentFolder, BSTR bsObjectDisplayName,
                                              VARIANT vInfoObjectPlugInKey, VARIANT_BOOL vbOverwriteIfExists,
                                              BSTR* pbsURI) = 0;
    virtual HRESULT put_RefreshRepositoryOnUpload(VARIANT_BOOL refresh) = 0;
    virtual HRESULT get_RefreshRepositoryOnUpload(VARIANT_BOOL* refresh) = 0;
    virtual HRESULT put_RefreshInfoObjectProperties(VARIANT_BOOL refresh) = 0;
    virtual HRESULT get_RefreshInfoObjectProperties(VARIANT_BOOL* refresh) = 0;
};
