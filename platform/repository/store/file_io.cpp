#include "repository/store/file_io.h"

#include "store_error.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace repository
{
namespace
{

[[noreturn]] void ioFailure(const std::string& what)
{
    throw StoreError(Failure::Io, what);
}

// Copies in the kernel where it can (no bytes through this process, shared extents where the
// file system has them). False, with nothing copied, where the file systems cannot.
bool copyInKernel(int in, int out, const fs::path& source)
{
    bool started = false;
    for (;;) {
        const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (moved > 0) {
            started = true;
            continue;
        }
        if (moved == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (!started && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return false;
        ioFailure("Cannot copy " + source.string() + ": " + std::strerror(errno) + ".");
    }
}

void copyByReading(int in, int target, const fs::path& source)
{
    std::vector<std::byte> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ioFailure("Cannot read " + source.string() + ": " + std::strerror(errno) + ".");
        }
        WriteAll(target, buffer.data(), size_t(got));
    }
}

} // namespace

int OpenRegularFileForReading(const fs::path& path)
{
    // Non-blocking, so that opening a FIFO with no writer does not wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw StoreError(errno == ENOENT ? Failure::NotFound : Failure::Io,
                         "Cannot read " + path.string() + ": " + std::strerror(errno) + ".");
    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw StoreError(Failure::InvalidArgument,
                         "Cannot read " + path.string() + ": only a regular file is taken.");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int OpenRegularFileForWriting(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        ioFailure("Cannot write " + path.string() + ": " + std::strerror(errno) + ".");
    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw StoreError(Failure::InvalidArgument,
                         "Cannot write " + path.string() + ": only a regular file is written.");
    }
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        ioFailure("Cannot write " + path.string() + ": " + std::strerror(error) + ".");
    }
    return fd;
}

void WriteAll(int fd, const std::byte* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ioFailure(std::string("Cannot write the file: ") + std::strerror(errno) + ".");
        }
        data += written;
        size -= size_t(written);
    }
}

void CopyOpenFileInto(int in, int target, const fs::path& source)
{
    if (!copyInKernel(in, target, source))
        copyByReading(in, target, source);
}

void CopyRegularFileInto(const fs::path& source, int target)
{
    const int in = OpenRegularFileForReading(source);
    try {
        CopyOpenFileInto(in, target, source);
    } catch (...) {
        ::close(in);
        throw;
    }
    ::close(in);
}

void RefuseReadOnlyTarget(const fs::path& path)
{
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if ((info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throw StoreError(Failure::AccessDenied,
                         "Cannot write " + path.string() + ": the file is read-only for this user.");
}

int MakeTemporary(const fs::path& pattern, fs::path& made)
{
    std::string name = pattern.string() + "XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        throw StoreError(Failure::AccessDenied, "Cannot create a file in " + pattern.parent_path().string() +
                                                    ": " + std::strerror(errno) + ".");
    if (fd < 0)
        ioFailure("Cannot create a file in " + pattern.parent_path().string() + ": " + std::strerror(errno) +
                  ".");
    made = name;
    return fd;
}

unsigned ModeForReplacing(const fs::path& target)
{
    struct stat present {
    };
    if (::stat(target.c_str(), &present) == 0 && S_ISREG(present.st_mode))
        return present.st_mode & 0777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

namespace
{
// Removes the partial copies `prefix` + six characters in `folder` whose writers are gone.
void removeAbandonedCopies(const fs::path& folder, const std::string& prefix)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    const int folderFd = ::dirfd(listing);
    const time_t now = ::time(nullptr);
    constexpr time_t abandonedAfter = 60; // seconds without a lock and without a write
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {
        };
        struct stat named {
        };
        // Only a regular file of this user, unlocked, untouched for a while, and still the
        // file of that name.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            now - info.st_mtime > abandonedAfter && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == info.st_ino && named.st_dev == info.st_dev)
            ::unlinkat(folderFd, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(listing);
}
} // namespace

int MakePartialCopy(const fs::path& target, fs::path& made)
{
    const std::string prefix = "." + target.filename().string() + ".";
    removeAbandonedCopies(target.parent_path(), prefix);
    const int fd = MakeTemporary(target.parent_path() / prefix, made);
    ::flock(fd, LOCK_EX);
    return fd;
}

} // namespace repository
