// Byte streams (IStream) over memory and over files. Both seek, grow on writes past their
// end, copy to other streams and clone (a clone shares the bytes, not the position).
#pragma once

#include "com/ole.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace com
{
// Bytes that several streams (and a storage holding them) share.
using SharedBytes = std::shared_ptr<std::vector<BYTE>>;

// A stream over a growing block of memory, starting with a copy of `initial`.
HRESULT CreateMemoryStream(IStream** stream, std::span<const BYTE> initial = {});
// Every byte of a stream, read from its start; the position is kept.
// A stream over shared bytes that carries a name (what Stat reports).
HRESULT CreateStreamOnBytes(SharedBytes bytes, std::u16string name, bool writable, IStream** stream);
HRESULT ReadAllBytes(IStream* stream, std::vector<BYTE>& bytes);

// A stream over a file. STGM_READ opens an existing file for reading; STGM_WRITE or
// STGM_READWRITE opens it for writing too; STGM_CREATE makes it (emptied when it exists),
// else a missing file is STG_E_FILENOTFOUND.
HRESULT CreateFileStream(const std::string& path, DWORD mode, IStream** stream);
} // namespace com
