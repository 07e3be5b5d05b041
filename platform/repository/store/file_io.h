// The store's file handling: reading only regular files, writing whole buffers, and the
// staged copies a writer keeps in the incoming folder until its commit adopts them.
//
// A writer holds an exclusive lock (flock) on each staged file for as long as the file is
// its own; the lock goes with the process, so a staged file nobody holds locked was left by
// a writer that died (killed during a put) and may be removed. This works across hosts on
// file systems that carry flock, with no process ids to compare.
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

// Copies the whole of the regular file `source` into the open descriptor.
void CopyRegularFileInto(const std::filesystem::path& source, int target);

// A new file named `pattern` plus a unique ending, open for writing with owner-only access.
int MakeTemporary(const std::filesystem::path& pattern, std::filesystem::path& made);

// A new staged file in `incoming`, locked by this process; `fd` is open for writing.
int MakeLockedStagedFile(const std::filesystem::path& incoming, std::filesystem::path& made);

// Staged files in `incoming` whose writer is gone (nobody holds their lock). With `remove`,
// each is removed while its lock is held, so a live writer's file is never touched. The
// names of those found (and, with `remove`, not removed because that failed).
std::vector<std::string> StaleStagedFiles(const std::filesystem::path& incoming, bool remove);

} // namespace repository
