// Copies between a local file and a Web folder address (http:// and https:// without query
// or fragment, through platform/webdav). Results are CS codes, 0 for success; a failure is
// also the thread's current error. A redirect that platform/webdav does not follow fails as
// the server's refusal (14567, 14568) whose error message names both addresses. Documents move in blocks, never whole in memory. A
// stalled transfer ends as a server failure (platform/webdav's limits).
#pragma once

#include "cs_codes.h"

#include "com/types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cs
{
// Asked on the calling thread while a transfer runs, also while it only waits for the
// server (about once a second then): bytes moved so far of the total (0 while unknown).
// False stops the transfer: 14597, and the local file and the server's document stay as
// they were. The same type as webdav::Progress.
using TransferProgress = std::function<bool(uint64_t done, uint64_t total)>;

// The body goes to a new file beside `localPath` that replaces it only once the whole
// body has arrived, so a failed download leaves the local file as it was; the new file has
// the permissions of the one it replaces. The local side
// is checked before the server is asked: a missing folder answers 14532 and a local path
// naming anything but a regular file (a folder, a device, a pipe) or a file the user may
// not write (read-only, for root as well) 14534, unsent.
Code DownloadUrlToFile(const std::u16string& url, const std::u16string& localPath,
                       const TransferProgress& progress = {});

// Sends a regular file with the size it has when the upload starts; anything else (a
// folder, a device, a pipe) answers 14534 unsent, and a file that shrinks or grows while it
// is sent 14530 (the server keeps its document). A file whose size reads 0 but that has
// content (the kernel's files in /proc) is sent as it reads, to its end. With `replace`
// false an existing document is kept and the answer is 14561.
Code UploadFileToUrl(const std::u16string& localPath, const std::u16string& url, bool replace = true,
                     const TransferProgress& progress = {});

// `name` as the one percent-encoded path segment a document saved into a Web folder takes;
// empty for a name no upload takes: "", ".", "..", one holding "/" or "\" (which servers may
// take for a separator however encoded) or a control character (which no server keeps as
// written). The save dialog and the upload judge names by it alike.
std::string WebDocumentSegment(const std::u16string& name);

// E_FAIL is the server's refusal: 14567 when reading from it, 14568 when writing to it;
// any other HRESULT as StorageErrorToCode.
Code TransferErrorToCode(HRESULT hr, bool reading);
} // namespace cs
