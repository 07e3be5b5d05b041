// Copies between a local file and a Web folder address (http:// or https://, through
// platform/webdav). Results are CS codes, 0 for success; a failure is also the thread's
// current error. Documents move in blocks, never whole in memory.
#pragma once

#include "cs_codes.h"

#include "com/types.h"

#include <string>

namespace cs
{
// The body goes to a new file beside `localPath` that replaces it only once the whole
// body has arrived, so a failed download leaves the local file as it was. The local side
// is opened before the server is asked: a missing folder answers 14532 unsent.
Code DownloadUrlToFile(const std::u16string& url, const std::u16string& localPath);

// With `replace` false an existing document is kept and the answer is 14561.
Code UploadFileToUrl(const std::u16string& localPath, const std::u16string& url, bool replace = true);

// E_FAIL is the server's refusal: 14567 when reading from it, 14568 when writing to it;
// any other HRESULT as StorageErrorToCode.
Code TransferErrorToCode(HRESULT hr, bool reading);
} // namespace cs
