// The one way a library writes a file a user named: the new content goes to a partial file
// beside the target and is moved over it only once it is whole and on disk, so that the target
// holds either its old content or the new one, never a mixture, a truncated file or nothing.
//
// - The partial is made with O_EXCL under a name only this writer makes (see IsPartialName),
//   in the target's folder, private (0600) while it is written. Just before it is moved in it
//   takes the replaced file's mode (its special bits too; the set-user bit only where the owner
//   stays), group, access list (or none) and, for root, owner as they
//   are then, so that a change made during the write is kept and another user's file passes to
//   that user only whole. A new file gets what the process's umask leaves of 0666, applied by
//   the kernel at creation (the umask is never read or changed).
// - A target the user may not write (no write bit for anyone, which holds for root too, or
//   permissions that deny this user) is refused, and so is one that is not a regular file, and
//   another user's file (or link) in a folder that keeps each file to its owner (the sticky bit).
// - A symbolic link as target is replaced by the new file, never written through; its mode and
//   group are those of the file it points to. A link to nothing (or round in a loop) is replaced
//   like a missing file.
// - The partial is locked while its writer runs; each writer into a folder removes the partials
//   there whose writer is gone (killed), found by that name and that lock alone. The names are
//   one short series per folder, looked up one by one, never by listing the folder: a write costs
//   the same beside no other file as beside a hundred thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace userfile
{

// What stopped a write, as the writer met it: the first five are the user's rights refused,
// each by a cause of its own, which the user is told.
enum class Failure {
    ReadOnlyFile,       // the target is there and read-only for this user
    FolderNotWritable,  // the user may not make or move a file in the target's folder
    ReadOnlyFileSystem, // the target's folder lies on a file system mounted read-only
    OwnershipNotKept,   // the replaced file's group (owner, access list) cannot pass to the new one
    KeptToOwner,        // the folder lets only the file's owner replace it (its sticky bit, as /tmp's),
                        // and neither the file nor the folder is this user's
    NotRegular,         // the target is a folder, a device or a pipe
    NoSpace,            // the file system (or the process's file size limit) is full
    Io,                 // anything else; error() has the errno
};

// The user's rights refused the write: one of the first five failures, each told by its cause.
constexpr bool refusesRights(Failure failure)
{
    switch (failure) {
    case Failure::ReadOnlyFile:
    case Failure::FolderNotWritable:
    case Failure::ReadOnlyFileSystem:
    case Failure::OwnershipNotKept:
    case Failure::KeptToOwner:
        return true;
    case Failure::NotRegular:
    case Failure::NoSpace:
    case Failure::Io:
        break;
    }
    return false;
}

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
    // Throws the failure `error` is; a refusal (EACCES, EPERM) is `refused`.
    [[noreturn]] void fail(int error, const std::string& doing,
                           Failure refused = Failure::FolderNotWritable) const;
    void makePartial(mode_t created, const std::filesystem::path& folder);
    void giveGroup() const;
    void takeOnReplaced();

    std::filesystem::path shown_;
    std::filesystem::path target_; // absolute, for the replaced file's access list
    bool replacing_ = false;
    // The replaced file's, as last read.
    unsigned mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    std::string name_;
    std::string partial_;
    int folder_ = -1;
    int fd_ = -1;
    bool committed_ = false;
};

// Whether `name` is one this writer gives its partials: ".tesmocad-write." + a tag + ".partial~",
// the tag being the slot's number in eight lowercase hex digits and eight that check them (so a
// file a user named by hand is almost never one).
bool IsPartialName(std::string_view name);

// Writes `size` bytes as the whole new content of `target`.
void WriteUserFile(const std::filesystem::path& target, const void* data, size_t size);

namespace testing
{
// The name of the partial in `slot` of a folder's series (the first free one is taken, from 0):
// a test makes a killed writer's partial with it.
std::string PartialName(uint32_t slot);
// Called with "created", "written", "synced" and "renamed" as a write reaches each step, so
// that a test can stop a writer there (kill it, fail). Empty: none.
void SetStepObserver(std::function<void(std::string_view step)> observer);
} // namespace testing

} // namespace userfile
