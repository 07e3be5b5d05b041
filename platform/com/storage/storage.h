// Structured storage (IStorage): a tree of named streams and sub-storages held in memory,
// read from and written to compound files through libgsf. A storage opened on a file for
// writing writes the whole tree back on Commit and when its last reference goes.
#pragma once

#include "com/ole.h"

#include <span>
#include <string>

namespace com
{
// A storage that lives in memory only (containers saving objects into a buffer).
HRESULT CreateMemoryStorage(IStorage** storage);
// A new compound file: STGM_CREATE replaces an existing one, else an existing file is
// STG_E_FILEALREADYEXISTS. The file is written, whole, on Commit and when the last reference
// goes; until then a file that was there stays as it was.
HRESULT CreateStorageFile(const std::string& path, DWORD mode, IStorage** storage);
// Reads a compound file. With STGM_WRITE or STGM_READWRITE the changes go back to it.
// A file that is no compound file is STG_E_INVALIDHEADER; stream sizes are bounded by
// the file's own size, so a damaged directory cannot make it allocate more.
HRESULT OpenStorageFile(const std::string& path, DWORD mode, IStorage** storage);
// Reads a compound file held in memory into a storage that lives in memory only (writable,
// written nowhere). Bad bytes as OpenStorageFile.
HRESULT OpenStorageOnBytes(std::span<const BYTE> bytes, IStorage** storage);
} // namespace com
