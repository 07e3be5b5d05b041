// Opening a document's storage for reading while another program may hold it: first from a
// copy in memory (small files, read-only modes), else the file itself, tried again while it
// is locked or denied.
#pragma once

#include "com/ole.h"

#include <chrono>
#include <functional>
#include <string>

namespace cs
{
// Files up to this size are read whole into memory first.
constexpr uint64_t kStorageInMemoryBytes = 0x100000;
constexpr int kStorageOpenAttempts = 10;
constexpr std::chrono::milliseconds kStorageRetryWait{100};

// What the retry loop stands on; tests replace them to play a locked file and a clock.
struct StorageOpeners {
    std::function<HRESULT(const std::string& path, DWORD mode, IStorage** storage)> openFile;
    std::function<void(std::chrono::milliseconds)> wait;
};
const StorageOpeners& DefaultStorageOpeners();

// In memory: only without priority storage, exclusions and reserved value
// (STG_E_INVALIDPARAMETER) and for a read-only mode (STG_E_INVALIDFLAG); a file over 1 MiB or
// one that cannot be read is STG_E_INSUFFICIENTMEMORY there. That failing, the file is opened
// directly (a priority storage or exclusions are not supported here: STG_E_INVALIDPARAMETER).
// STG_E_ACCESSDENIED and STG_E_LOCKVIOLATION are tried again after a wait, 10 attempts in all.
// Only regular files are opened: anything else (a pipe would block the caller) is
// STG_E_FILENOTFOUND.
HRESULT OpenStorageWithRetry(const OLECHAR* fileName, IStorage* priority, DWORD mode, void* exclusions,
                             DWORD reserved, IStorage** storage,
                             const StorageOpeners& openers = DefaultStorageOpeners());
} // namespace cs
