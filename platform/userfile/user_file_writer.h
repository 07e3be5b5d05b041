// The one way a library writes a file a user named: the new content goes to a partial file
// beside the target and is moved over it only once it is whole and on disk, so that the target
// holds either its old content or the new one, never a mixture, a truncated file or nothing.
//
// - The partial is made with O_EXCL under a name only this writer makes (see IsPartialName),
//   in the target's folder, with the replaced file's mode, group (and, for root, owner) before
//   a byte is written; a new file gets what the process's umask leaves of 0666, applied by the
//   kernel at creation (the umask is never read or changed).
// - A target the user may not write (no write bit for anyone, which holds for root too, or
//   permissions that deny this user) is refused, and so is one that is not a regular file.
// - A symbolic link as target is replaced by the new file, never written through; its mode and
//   group are those of the file it points to.
// - The partial is locked while its writer runs; each writer into a folder first removes the
//   partials there whose writer is gone (killed), found by that name and that lock alone.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace userfile
{

enum class Failure {
    AccessDenied, // read-only target, a folder the user may not write, a group not kept
    NotRegular,   // the target is a folder, a device or a pipe
    NoSpace,      // the file system (or the process's file size limit) is full
    Io,           // anything else; error() has the errno
};

class WriteError : public std::runtime_error
{
  public:
    WriteError(Failure failure, int error, const std::string& message)
        : std::runtime_error(message), failure_(failure), error_(error)
    {
    }
    Failure failure() const { return failure_; }
    int error() const { return error_; }

  private:
    Failure failure_;
    int error_;
};

class UserFileWriter
{
  public:
    // Checks `target`, removes abandoned partials of its folder and makes this writer's
    // partial. Throws WriteError; the messages name `target` as given.
    explicit UserFileWriter(const std::filesystem::path& target);
    // Without Commit the partial is removed and the target stays as it was.
    ~UserFileWriter();
    UserFileWriter(const UserFileWriter&) = delete;
    UserFileWriter& operator=(const UserFileWriter&) = delete;

    // The partial, open for reading and writing (a caller may copy into it in the kernel or
    // read back what it wrote); it stays owned by the writer.
    int fd() const { return fd_; }
    void Write(const void* data, size_t size);
    // Syncs the partial, moves it over the target and syncs the folder. Throws WriteError
    // (the target then is as it was).
    void Commit();

  private:
    [[noreturn]] void fail(int error, const std::string& doing) const;

    std::filesystem::path shown_;
    std::string name_;
    std::string partial_;
    int folder_ = -1;
    int fd_ = -1;
    bool committed_ = false;
};

// Whether `name` is one this writer gives its partials: "." + (the target's name, cut to fit)
// + "." + sixteen lowercase hex digits + ".partial~".
bool IsPartialName(std::string_view name);

// Writes `size` bytes as the whole new content of `target`.
void WriteUserFile(const std::filesystem::path& target, const void* data, size_t size);

namespace testing
{
// Called with "created", "written", "synced" and "renamed" as a write reaches each step, so
// that a test can stop a writer there (kill it, fail). Empty: none.
void SetStepObserver(std::function<void(std::string_view step)> observer);
} // namespace testing

} // namespace userfile
