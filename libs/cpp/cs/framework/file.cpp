/*
 * Wraps a POSIX file descriptor. Open turns the flag bits into open(2) modes. Read and Write loop
 * until the count is done and retry on EINTR; every other failure is thrown through throwErrno
 * with its errno. handle_ is hFileNull whenever no file is open, and both Open and the destructor
 * first drop any earlier descriptor through Abort.
 */
#include "file.h"

#include "com/utf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace
{
[[noreturn]] void throwErrno()
{
    // errno is copied before anything else runs, so the cause and the reported number come from
    // the same failure.
    const int error = errno;
    throw CFileException(CFileException::CauseFromErrno(error), error);
}
} // namespace

CFile::~CFile()
{
    Abort();
}

bool CFile::Open(const std::u16string& path, UINT flags, CFileException* error)
{
    Abort();
    int mode = O_CLOEXEC;
    // The low two bits choose access; 3 falls to read-only, like modeRead.
    switch (flags & 3) {
    case modeWrite:
        mode |= O_WRONLY;
        break;
    case modeReadWrite:
        mode |= O_RDWR;
        break;
    default:
        mode |= O_RDONLY;
        break;
    }
    if (flags & modeCreate)
        mode |= (flags & modeNoTruncate) ? O_CREAT : O_CREAT | O_TRUNC;
    const std::string name = com::ToUtf8(path);
    // An empty name is reported as badPath without calling open.
    if (name.empty()) {
        if (error)
            *error = CFileException(CFileException::badPath, ENOENT);
        return false;
    }
    // The 0666 permissions are used only when the file is created and are narrowed by the process
    // umask.
    const int handle = ::open(name.c_str(), mode, 0666);
    if (handle < 0) {
        // Creating, a missing name can only be a missing folder on the way.
        const int cause = errno == ENOENT && (flags & modeCreate) ? CFileException::badPath
                                                                  : CFileException::CauseFromErrno(errno);
        if (error)
            *error = CFileException(cause, errno);
        return false;
    }
    handle_ = handle;
    return true;
}

UINT CFile::Read(void* buffer, UINT count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(handle_, static_cast<char*>(buffer) + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwErrno();
        }
        // Zero means end of file: the shorter count is returned, and ReadBytes turns it into
        // endOfFile.
        if (got == 0)
            break;
        done += size_t(got);
    }
    return UINT(done);
}

void CFile::Write(const void* buffer, UINT count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(handle_, static_cast<const char*>(buffer) + done, count - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throwErrno();
        }
        // A partial write goes round again from where it stopped.
        done += size_t(put);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    // Any other value of from counts as begin.
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off_t position = ::lseek(handle_, off_t(offset), whence);
    if (position < 0)
        throwErrno();
    return ULONGLONG(position);
}

ULONGLONG CFile::GetPosition() const
{
    const off_t position = ::lseek(handle_, 0, SEEK_CUR);
    if (position < 0)
        throwErrno();
    return ULONGLONG(position);
}

ULONGLONG CFile::GetLength() const
{
    // The position is saved and restored around the seek to the end, so asking for the length does
    // not move reads.
    const off_t here = ::lseek(handle_, 0, SEEK_CUR);
    if (here < 0)
        throwErrno();
    const off_t length = ::lseek(handle_, 0, SEEK_END);
    ::lseek(handle_, here, SEEK_SET);
    if (length < 0)
        throwErrno();
    return ULONGLONG(length);
}

void CFile::SetLength(ULONGLONG length)
{
    if (::ftruncate(handle_, off_t(length)) != 0)
        throwErrno();
}

void CFile::Close()
{
    if (handle_ == hFileNull)
        return;
    const int handle = handle_;
    // handle_ is cleared before close, so a throwing close still leaves the object closed and the
    // destructor does not close it again.
    handle_ = hFileNull;
    if (::close(handle) != 0 && errno != EINTR)
        throwErrno();
}

void CFile::Abort() noexcept
{
    // The result of close is ignored, since this also runs from the destructor.
    if (handle_ != hFileNull)
        ::close(handle_);
    handle_ = hFileNull;
}
