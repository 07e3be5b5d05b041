/*
 * Describes ISDownloadUtil to dispatch: each member's name, dispatch id, kind, parameters and the
 * thunk that calls its vtable method, gathered into downloadUtilTable.
 */
#include "download_util.h"

using namespace com::dispatch;

namespace
{
constexpr Param downloadParams[] = {{u"vObjFile", VT_VARIANT, In}, {u"localFilename", VT_BSTR, In}};
constexpr Param uploadParams[] = {{u"FileName", VT_BSTR, In}, {u"vObj", VT_VARIANT, In}};
// Only pvObjFile is an out parameter: the member writes what it made into the caller's variant.
constexpr Param createParams[] = {{u"localFilename", VT_BSTR, In},       {u"vObjDirectory", VT_VARIANT, In},
                                  {u"fileDisplayName", VT_BSTR, In},     {u"extension", VT_BSTR, In},
                                  {u"vbOverwriteIfExists", VT_BOOL, In}, {u"pvObjFile", VT_VARIANT, Out}};

constexpr Member members[] = {
    {u"DownloadFile", 1, Method, downloadParams, ThunkOf<&ISDownloadUtil::DownloadFile>},
    {u"UploadFile", 2, Method, uploadParams, ThunkOf<&ISDownloadUtil::UploadFile>},
    {u"CreateAndUploadFile", 3, Method, createParams, ThunkOf<&ISDownloadUtil::CreateAndUploadFile>},
};
} // namespace

const InterfaceTable downloadUtilTable{ISDownloadUtil::iid, u"ISDownloadUtil", members};
