/*
 * Reads and writes whole files. FileReader holds an unbuffered stdio stream for regular files
 * only. read, readUpTo and seek share the stream's position, and readAt uses pread at explicit
 * offsets without moving it. readFileBytes reads a file in one go with FileReader.
 * ReplacingFileWriter collects bytes in pending_ and passes them on to the user-file writer in
 * chunks of 64 KiB or more. commit() sends the rest, checks the byte count and only then replaces
 * the target.
 */
#include "grvocx/file_io.h"

#include "grvocx/error.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace grvocx
{

// Only a regular file is read: a pipe or a device of that name would block the open or the reads
// for ever (a pipe is opened without waiting for a writer, then refused), and a folder has no
// content.
FileReader::FileReader(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat info {
    };
    // Clearing the flags after the checks lets later reads block normally. On any failure the
    // descriptor is closed here; once fdopen succeeds, file_ owns it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0 ||
        !(file_ = ::fdopen(fd, "rb"))) {
        ::close(fd);
        return;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0); // reads go straight into the caller's buffer
    // The size is taken once at open, and seek() refuses offsets beyond it.
    size_ = static_cast<unsigned long long>(info.st_size);
}

FileReader::~FileReader()
{
    if (file_)
        std::fclose(file_);
}

bool FileReader::read(char* to, size_t n)
{
    return file_ && std::fread(to, 1, n, file_) == n;
}

bool FileReader::seek(unsigned long long offset)
{
    // An offset equal to the size is accepted and places the stream at the end.
    return file_ && offset <= size_ && fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool FileReader::readAt(char* to, size_t n, unsigned long long offset) const
{
    if (!file_)
        return false;
    const int fd = ::fileno(file_);
    while (n > 0) {
        // An interrupted call is retried. A result of 0 means the end of the file came first, so a
        // short read returns false.
        const ssize_t got = ::pread(fd, to, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        n -= static_cast<size_t>(got);
        offset += static_cast<unsigned long long>(got);
    }
    return true;
}

size_t FileReader::readUpTo(char* to, size_t n)
{
    return file_ ? std::fread(to, 1, n, file_) : 0;
}

bool readFileBytes(const fs::path& path, FileBytes& out)
{
    FileReader in(path);
    if (!in.isOpen())
        return false;
    // The size known at open decides how much is read. A file that shrank since then makes read()
    // fail.
    out.size = static_cast<size_t>(in.size());
    out.data = std::make_unique_for_overwrite<char[]>(out.size + 1);
    // The extra byte holds a terminating NUL after the content.
    out.data[out.size] = '\0';
    return in.read(out.data.get(), out.size);
}

ReplacingFileWriter::ReplacingFileWriter(fs::path path, std::string what) : what_(std::move(what))
{
    try {
        file_ = std::make_unique<userfile::UserFileWriter>(path);
    } catch (const userfile::WriteError& error) {
        // The writer's error stays nested so callers can show its cause.
        std::throw_with_nested(GrvocxError("cannot create " + what_ + ": " + error.what()));
    }
}

ReplacingFileWriter::~ReplacingFileWriter() = default;

void ReplacingFileWriter::flush()
{
    try {
        file_->Write(pending_.data(), pending_.size());
    } catch (const userfile::WriteError& error) {
        std::throw_with_nested(GrvocxError("cannot write " + what_ + ": " + error.what()));
    }
    // Cleared only after a successful write.
    pending_.clear();
}

void ReplacingFileWriter::write(const char* bytes, size_t n)
{
    pending_.append(bytes, n);
    // Counts every byte accepted, including those still pending.
    written_ += n;
    if (pending_.size() >= (size_t(1) << 16))
        flush();
}

void ReplacingFileWriter::commit(long long expectedSize)
{
    flush();
    // A negative size skips the check, which comes before Commit so an incomplete file never
    // replaces the target.
    if (expectedSize >= 0 && written_ != static_cast<unsigned long long>(expectedSize))
        throw GrvocxError(what_ + " was not written completely");
    try {
        file_->Commit();
    } catch (const userfile::WriteError& error) {
        std::throw_with_nested(GrvocxError("cannot write " + what_ + ": " + error.what()));
    }
}

} // namespace grvocx
