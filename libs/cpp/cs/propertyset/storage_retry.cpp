/*
 * Opens a document's compound storage for reading. For a small regular file it first copies the
 * file into memory and parses that copy; otherwise it falls back to the file opener in
 * StorageOpeners, and it repeats the whole attempt while the result is access denied or a lock
 * violation. RegularFile guards each attempt: it opens without blocking, refuses anything but a
 * regular file, and reads the whole file by position. OpenFromMemory checks the arguments and the
 * size before reading. Each attempt reopens the file, so a file that is replaced or unlocked
 * between attempts is seen afresh.
 */
#include "propertyset/storage_retry.h"

#include "com/storage/storage.h"
#include "com/utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <thread>
#include <vector>

namespace cs
{
namespace
{

// An open descriptor of a regular file, or -1 (never blocking on a pipe or device).
class RegularFile
{
  public:
    explicit RegularFile(const std::string& path)
    {
        // O_NONBLOCK keeps a FIFO without a writer from blocking the open; the descriptor is
        // closed again below if it is not a regular file.
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor_ < 0) {
            // Any other open failure, such as a permission error or too many open files, becomes
            // STG_E_ACCESSDENIED, which the retry loop tries again.
            error_ = errno == ENOENT || errno == ENOTDIR ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED;
            return;
        }
        struct stat status {
        };
        if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
            error_ = STG_E_FILENOTFOUND;
            ::close(descriptor_);
            descriptor_ = -1;
            return;
        }
        size_ = uint64_t(status.st_size);
    }
    ~RegularFile()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool open() const { return descriptor_ >= 0; }
    HRESULT error() const { return error_; }
    uint64_t size() const { return size_; }

    bool readAll(std::vector<BYTE>& bytes) const
    {
        try {
            bytes.resize(size_t(size_));
        } catch (const std::bad_alloc&) {
            return false;
        }
        size_t done = 0;
        while (done < bytes.size()) {
            // pread at the running offset needs no seek; a zero return means the file ended before
            // the size fstat gave, which fails the read rather than leaving zeroed bytes to be
            // taken for data.
            const ssize_t got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done, off_t(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return true;
    }

  private:
    int descriptor_ = -1;
    HRESULT error_ = S_OK;
    uint64_t size_ = 0;
};

HRESULT OpenFromMemory(const RegularFile& file, IStorage* priority, DWORD mode, void* exclusions,
                       DWORD reserved, IStorage** storage)
{
    if (priority || exclusions || reserved)
        return STG_E_INVALIDPARAMETER;
    // Either of the two low mode bits asks for write access, which a copy in memory cannot give,
    // so such modes go to the file opener.
    if (mode & 3)
        return STG_E_INVALIDFLAG;
    std::vector<BYTE> bytes;
    if (file.size() > kStorageInMemoryBytes || !file.readAll(bytes))
        return STG_E_INSUFFICIENTMEMORY;
    return com::OpenStorageOnBytes(bytes, storage);
}
} // namespace

const StorageOpeners& DefaultStorageOpeners()
{
    static const StorageOpeners openers{
        com::OpenStorageFile, [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }};
    return openers;
}

HRESULT OpenStorageWithRetry(const OLECHAR* fileName, IStorage* priority, DWORD mode, void* exclusions,
                             DWORD reserved, IStorage** storage, const StorageOpeners& openers)
{
    if (!storage)
        return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    if (!fileName || !fileName[0])
        return STG_E_INVALIDNAME;
    const std::string path = com::ToUtf8(fileName);
    HRESULT result = E_FAIL;
    for (int attempt = 1; attempt <= kStorageOpenAttempts; ++attempt) {
        {
            const RegularFile file(path);
            if (!file.open())
                result = file.error();
            else if (SUCCEEDED(result = OpenFromMemory(file, priority, mode, exclusions, reserved, storage)))
                return result;
            else if (priority || exclusions)
                result = STG_E_INVALIDPARAMETER;
            else
                result = openers.openFile(path, mode, storage);
        }
        // Any other result, success or failure, ends the loop; with 10 attempts and a 100 ms wait,
        // a locked file costs at most nine waits (900 ms) before its last error is returned.
        if (result != STG_E_ACCESSDENIED && result != STG_E_LOCKVIOLATION)
            return result;
        if (attempt < kStorageOpenAttempts)
            openers.wait(kStorageRetryWait);
    }
    return result;
}
} // namespace cs
