// The store's own folders and what is in them. Each folder is opened once, as a real folder
// (a link or anything else in its place is refused), and every entry in it is reached
// relative to that descriptor without following a link: nothing outside the store is read,
// written or removed through a name inside it, and a folder swapped for a link after the
// open is never entered. Only regular files are read or removed.
//
// A writer holds an exclusive lock (flock) on each staged file for as long as the file is
// its own; the lock goes with the process, so a staged file nobody holds locked was left by
// a writer that died (killed during a put) and may be removed. This works across hosts on
// file systems that carry flock, with no process ids to compare.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace repository
{

// Owns one open descriptor.
class FileDescriptor
{
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// An open folder of the store; `name` (like "files") is for messages.
class OwnFolder
{
  public:
    OwnFolder(FileDescriptor fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}
    int fd() const { return fd_.get(); }
    const std::string& name() const { return name_; }

  private:
    FileDescriptor fd_;
    std::string name_;
};

// `name` in the folder `parent` opened as a folder of the store. Null, with the reason in
// `why`, when it is a link, no folder, missing or closed to this user.
std::shared_ptr<OwnFolder> OpenOwnFolder(int parent, const std::string& name, std::string& why);

// The regular file `name` of `folder`, open for reading. Throws StoreError: NotFound when
// there is none, InvalidArgument when it is a link or anything but a regular file.
FileDescriptor OpenOwnFile(const OwnFolder& folder, const std::string& name);

// Removes `name` when it is a regular file; a link, a folder or a FIFO stays. Whether removed.
bool RemoveOwnFile(const OwnFolder& folder, const std::string& name);

struct FolderEntry {
    std::string name;
    bool regular = false; // a regular file (a link is none, whatever it points to)
};
// What the folder holds, "." and ".." left out. Throws StoreError when it cannot be read.
std::vector<FolderEntry> EntriesOf(const OwnFolder& folder);

// A new staged file in `incoming`, locked by this process and open for writing, with its
// name in `name`. It belongs to the store as the folder does (see the source).
int MakeLockedStagedFile(const OwnFolder& incoming, std::string& name);

// Staged files in `incoming` whose writer is gone (nobody holds their lock), and entries that
// are no regular file. With `remove`, each dead writer's file is removed while its lock is
// held, so a live writer's file is never touched; what is no regular file is never removed.
// The names of those found (and, with `remove`, not removed).
std::vector<std::string> StaleStagedFiles(const OwnFolder& incoming, bool remove);

} // namespace repository
