/*
 * Reads, copies and writes files that callers name, and turns failures into StoreError.
 * OpenRegularFileForReading refuses anything but a regular file. CopyOpenFileInto copies in the
 * kernel with copy_file_range and falls back to reading and writing through a buffer when the file
 * systems cannot do that. WriteAll writes a whole buffer despite short writes. TargetFile wraps
 * userfile::UserFileWriter and maps its failures onto store failure kinds. A full disk (ENOSPC,
 * EDQUOT, EFBIG) becomes DiskFull, and the message names the target.
 */
#include "repository/store/file_io.h"

#include "store_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Copies in the kernel where it can (no bytes through this process, shared extents where the
// file system has them). False, with nothing copied, where the file systems cannot.
bool copyInKernel(int in, int out, const fs::path& source, const fs::path& target)
{
    bool started = false;
    for (;;) {
        // With null offsets both descriptors' offsets advance. Each call asks for up to 1 GiB.
        const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (moved > 0) {
            started = true;
            continue;
        }
        // Nothing moved means the input is at its end.
        if (moved == 0)
            return true;
        if (errno == EINTR)
            continue;
        // Falling back is allowed only before any bytes have moved. Once the copy has started,
        // every error fails it.
        if (!started && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return false;
        // A full disk is the target's: the message names the file the user would not get.
        if (isDiskFull(errno))
            throw StoreError(Failure::DiskFull,
                             "Cannot write " + target.string() + ": " + std::strerror(errno) + ".");
        ioFailure("Cannot copy " + source.string() + ": " + std::strerror(errno) + ".");
    }
}

void copyByReading(int in, int target, const fs::path& source, const fs::path& shown)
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
        // shown names the target in a write error, or "the file" when empty.
        WriteAll(target, buffer.data(), size_t(got), shown);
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
    // The descriptor is closed before throwing, so no descriptor is left open when the file is
    // refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw StoreError(Failure::InvalidArgument,
                         "Cannot read " + path.string() + ": only a regular file is taken.");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void WriteAll(int fd, const std::byte* data, size_t size, const fs::path& shown)
{
    // A short write is continued from where it stopped, and an interrupted one is retried.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw StoreError(isDiskFull(errno) ? Failure::DiskFull : Failure::Io,
                             "Cannot write " + (shown.empty() ? std::string("the file") : shown.string()) +
                                 ": " + std::strerror(errno) + ".");
        }
        data += written;
        size -= size_t(written);
    }
}

void CopyOpenFileInto(int in, int target, const fs::path& source, const fs::path& shown)
{
    if (!copyInKernel(in, target, source, shown))
        copyByReading(in, target, source, shown);
}

// The source is closed on failure as well as on success, and the error is rethrown unchanged.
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

namespace
{
[[noreturn]] void rethrown(const userfile::WriteError& error)
{
    // Refused rights are checked before the other kinds, so they always become AccessDenied.
    if (userfile::refusesRights(error.failure()))
        throw StoreError(Failure::AccessDenied, error.what());
    switch (error.failure()) {
    case userfile::Failure::NotRegular:
        throw StoreError(Failure::InvalidArgument, error.what());
    case userfile::Failure::NoSpace:
        throw StoreError(Failure::DiskFull, error.what());
    default:
        throw StoreError(Failure::Io, error.what());
    }
}
} // namespace

TargetFile::TargetFile(const fs::path& target)
{
    try {
        // Making the writer inside the body lets its construction failure be caught and translated
        // here.
        writer_.emplace(target);
    } catch (const userfile::WriteError& error) {
        rethrown(error);
    }
}

void TargetFile::Write(const std::byte* data, size_t size)
{
    try {
        writer_->Write(data, size);
    } catch (const userfile::WriteError& error) {
        rethrown(error);
    }
}

// Write and Commit both use writer_, which the constructor has made or else thrown.
void TargetFile::Commit()
{
    try {
        writer_->Commit();
    } catch (const userfile::WriteError& error) {
        rethrown(error);
    }
}

} // namespace repository
