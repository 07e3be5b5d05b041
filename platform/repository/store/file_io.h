// The store's handling of files named by its callers (outside its own folders): reading only
// regular files, writing whole buffers, and replacing a target whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "userfile/user_file_writer.h"

namespace repository
{

// Opens `path` for reading; refuses anything but a regular file (a FIFO, a device, a
// folder) without blocking on it. Throws StoreError (NotFound when it does not exist).
int OpenRegularFileForReading(const std::filesystem::path& path);

void WriteAll(int fd, const std::byte* data, size_t size, const std::filesystem::path& shown = {});

// Copies what is left of the open file `in` into `target` (`source` and `shown` name them in
// messages; a full disk is the target's).
void CopyOpenFileInto(int in, int target, const std::filesystem::path& source,
                      const std::filesystem::path& shown = {});

// Copies the whole of the regular file `source` into the open descriptor.
void CopyRegularFileInto(const std::filesystem::path& source, int target);

// The writer of a file the user named (see userfile/user_file_writer.h), its failures as
// StoreError: a read-only target AccessDenied, what is no regular file InvalidArgument.
class TargetFile
{
  public:
    explicit TargetFile(const std::filesystem::path& target);
    int fd() const { return writer_->fd(); }
    void Write(const std::byte* data, size_t size);
    void Commit();

  private:
    std::optional<userfile::UserFileWriter> writer_;
};

} // namespace repository
