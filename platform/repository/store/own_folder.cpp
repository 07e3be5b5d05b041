#include "own_folder.h"

#include "store_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace repository
{
namespace
{

[[noreturn]] void ioFailure(const std::string& what)
{
    throw StoreError(Failure::Io, what);
}

std::string errorText(int error)
{
    return std::strerror(error);
}

// Why an entry that should be a folder cannot be opened as one.
std::string whyNoFolder(int parent, const std::string& name, int error)
{
    struct stat info {
    };
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode))
            return "it is a symbolic link, not a folder of its own";
        if (!S_ISDIR(info.st_mode))
            return "it is not a folder";
    }
    return errorText(error);
}

} // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::shared_ptr<OwnFolder> OpenOwnFolder(int parent, const std::string& name, std::string& why)
{
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = whyNoFolder(parent, name, errno);
        return nullptr;
    }
    return std::make_shared<OwnFolder>(FileDescriptor(fd), name);
}

FileDescriptor OpenOwnFile(const OwnFolder& folder, const std::string& name)
{
    const std::string shown = folder.name() + "/" + name;
    // Non-blocking, so that a FIFO put in the folder does not hold the reader.
    FileDescriptor fd(
        ::openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT)
            throw StoreError(Failure::NotFound, "A stored file is missing: " + shown + ".");
        if (error == ELOOP)
            throw StoreError(Failure::InvalidArgument,
                             "A stored file is a symbolic link, not read: " + shown + ".");
        ioFailure("Cannot read " + shown + ": " + errorText(error) + ".");
    }
    struct stat info {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw StoreError(Failure::InvalidArgument,
                         "A stored file is not a regular file, not read: " + shown + ".");
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool RemoveOwnFile(const OwnFolder& folder, const std::string& name)
{
    struct stat info {
    };
    return ::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           ::unlinkat(folder.fd(), name.c_str(), 0) == 0;
}

std::vector<FolderEntry> EntriesOf(const OwnFolder& folder)
{
    // A directory stream of its own, from the start, on the same open folder.
    const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        ioFailure("Cannot read the folder " + folder.name() + ": " + errorText(error) + ".");
    }
    std::vector<FolderEntry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // The kind as the listing gives it (never a link's target), asked for only where it does not.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {
            };
            regular = ::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISREG(info.st_mode);
        }
        entries.push_back({name, regular});
        errno = 0;
    }
    const int error = errno;
    ::closedir(listing);
    if (error != 0)
        ioFailure("Cannot read the folder " + folder.name() + ": " + errorText(error) + ".");
    return entries;
}

int MakeLockedStagedFile(const OwnFolder& incoming, std::string& name)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    struct stat folder {
    };
    if (::fstat(incoming.fd(), &folder) != 0)
        ioFailure("Cannot read the folder " + incoming.name() + ": " + errorText(errno) + ".");
    const bool shared = (folder.st_mode & 0070) != 0;
    // Between making the file and locking it another process may take it for a dead
    // writer's and remove it; then the name is gone (no links left) and a new one is made.
    for (;;) {
        char made[32];
        std::snprintf(made, sizeof made, "in.%016llx", static_cast<unsigned long long>(random()));
        const int fd =
            ::openat(incoming.fd(), made, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            ioFailure("Cannot create a file in " + incoming.name() + ": " + errorText(errno) + ".");
        }
        const auto fail = [&](const char* what) {
            const int error = errno;
            ::close(fd);
            ::unlinkat(incoming.fd(), made, 0);
            ioFailure(std::string(what) + " a file in " + incoming.name() + ": " + errorText(error) + ".");
        };
        struct stat info {
        };
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &info) != 0)
            fail("Cannot lock");
        if (info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        // The file becomes a stored file by its name, and belongs to the store as its folder
        // does: in a repository shared with a group it is the group's to read (the folder's
        // group, owner and group access), elsewhere the owner's alone. A file that root
        // stores into another user's repository is that user's, not root's.
        const bool root = ::geteuid() == 0;
        const uid_t owner = root && info.st_uid != folder.st_uid ? folder.st_uid : uid_t(-1);
        const gid_t group = (root || shared) && info.st_gid != folder.st_gid ? folder.st_gid : gid_t(-1);
        if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd, owner, group) != 0)
            fail("Cannot share");
        if (shared && ::fchmod(fd, 0660) != 0)
            fail("Cannot share");
        name = made;
        return fd;
    }
}

std::vector<std::string> StaleStagedFiles(const OwnFolder& incoming, bool remove)
{
    std::vector<std::string> stale;
    for (const auto& entry : EntriesOf(incoming)) {
        if (!entry.regular) {
            stale.push_back(entry.name + " (not a regular file)");
            continue;
        }
        const int fd = ::openat(incoming.fd(), entry.name.c_str(),
                                O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            // Another user's file that this one may not read cannot be told alive or dead.
            if (errno != EACCES && errno != ENOENT)
                stale.push_back(entry.name);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // its writer lives
            continue;
        }
        // Still the regular file that was locked, not a new one made under the same name meanwhile.
        struct stat locked {
        }, named{};
        const bool same = ::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
                          ::fstatat(incoming.fd(), entry.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                          locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
        if (same && !(remove && ::unlinkat(incoming.fd(), entry.name.c_str(), 0) == 0))
            stale.push_back(entry.name);
        ::close(fd);
    }
    return stale;
}

} // namespace repository
