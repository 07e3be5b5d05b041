// The store's handling of files named by its callers (outside its own folders): reading only
// regular files, writing whole buffers, and temporary files beside a target.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace repository
{

// Opens `path` for reading; refuses anything but a regular file (a FIFO, a device, a
// folder) without blocking on it. Throws StoreError (NotFound when it does not exist).
int OpenRegularFileForReading(const std::filesystem::path& path);

// Opens `path` for writing, made when missing and emptied when present; refuses anything but
// a regular file without blocking on it (a FIFO with no reader). Throws StoreError.
int OpenRegularFileForWriting(const std::filesystem::path& path);

void WriteAll(int fd, const std::byte* data, size_t size);

// Copies what is left of the open file `in` into `target` (`source` names it in messages).
void CopyOpenFileInto(int in, int target, const std::filesystem::path& source);

// Copies the whole of the regular file `source` into the open descriptor.
void CopyRegularFileInto(const std::filesystem::path& source, int target);

// Refuses (AccessDenied) a write over `path` when it is a file the user may not write: one
// with no write permission for anyone (read-only, which holds for root as well) or one whose
// permissions deny this user. A missing path passes; what is not a regular file is left to
// the caller.
void RefuseReadOnlyTarget(const std::filesystem::path& path);

// A new file named `pattern` plus a unique ending, open for writing with owner-only access;
// a folder the user may not write to is AccessDenied.
int MakeTemporary(const std::filesystem::path& pattern, std::filesystem::path& made);

// The mode a copy written over `target` is given: the replaced file's own permissions when
// it is there, else what the umask leaves of read and write for all.
unsigned ModeForReplacing(const std::filesystem::path& target);

// A partial copy beside `target` while it is written: locked for as long as its writer runs,
// so that the copies of a writer that was killed (unlocked, and older than a minute) are
// removed by the next copy to the same target instead of staying for ever.
int MakePartialCopy(const std::filesystem::path& target, std::filesystem::path& made);

} // namespace repository
