// The general transfer interface of the file dialog's pages: a document chosen on a page is
// copied to a local file and back by an object of the page's kind.
#pragma once

#include "com/dispatch.h"

struct ISDownloadUtil : IDispatch {
    static constexpr IID iid = com::Guid("{11715348-1A16-11D4-9DFE-00902741EE80}");
    virtual HRESULT DownloadFile(VARIANT vObjFile, BSTR localFilename) = 0;
    virtual HRESULT UploadFile(BSTR FileName, VARIANT vObj) = 0;
    virtual HRESULT CreateAndUploadFile(BSTR localFilename, VARIANT vObjDirectory, BSTR fileDisplayName,
                                        BSTR extension, VARIANT_BOOL vbOverwriteIfExists,
                                        VARIANT* pvObjFile) = 0;
};

// Members and dispatch ids 1 to 3.
extern const com::dispatch::InterfaceTable downloadUtilTable;
