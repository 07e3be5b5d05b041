/*
 * Implements IStream over two kinds of byte store: a vector in memory shared through SharedBytes,
 * and an open file descriptor read and written with pread and pwrite. Each Stream holds a shared
 * pointer to its store plus a position of its own, so clones, and streams made over the same
 * SharedBytes, see one another's writes while seeking independently. The factory functions build
 * the store, then MakeStream wraps it in an Object<Stream> and returns IStream through
 * QueryInterface. Read, Write and CopyTo reach the bytes only through the store's offset-based
 * calls, while the stream tracks and checks the position.
 */
#include "com/stream.h"

#include "com/client_calls.h"
#include "com/object.h"
#include "com/ptr.h"
#include "com/task_memory.h"
#include "com/utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

namespace com
{
namespace
{

// What a stream reads and writes: a shared store of bytes addressed by offset.
class ByteStore
{
  public:
    virtual ~ByteStore() = default;
    // Fills at most count bytes from offset and sets read to how many arrived; fewer than count,
    // including zero, means the end was reached, while false means the store itself failed.
    virtual bool ReadAt(ULONGLONG offset, void* buffer, ULONG count, ULONG& read) = 0;
    virtual bool WriteAt(ULONGLONG offset, const void* buffer, ULONG count) = 0;
    virtual ULONGLONG Size() = 0;
    virtual bool Resize(ULONGLONG size) = 0;
    virtual bool Flush() { return true; }
    // Memory stores refuse sizes that cannot be held; files leave that to the disk.
    virtual ULONGLONG Limit() const { return std::numeric_limits<LONGLONG>::max(); }
};

// Bytes held in a vector that several stores may share, so every stream on one SharedBytes sees
// the same contents and size.
class MemoryStore final : public ByteStore
{
  public:
    explicit MemoryStore(SharedBytes bytes) : shared_(std::move(bytes)) {}
    bool ReadAt(ULONGLONG offset, void* buffer, ULONG count, ULONG& read) override
    {
        // Reads clip at the end: with size 10, offset 8 and count 5, read is 2; an offset at or
        // past the end gives 0 and leaves buffer untouched.
        read = offset >= bytes_.size() ? 0 : ULONG(std::min<ULONGLONG>(count, bytes_.size() - offset));
        if (read)
            std::memcpy(buffer, bytes_.data() + offset, read);
        return true;
    }
    bool WriteAt(ULONGLONG offset, const void* buffer, ULONG count) override
    {
        // A write past the end first grows the vector to offset + count, and resize zero-fills the
        // gap: at size 10, writing 4 bytes at offset 20 leaves size 24 with bytes 10 to 19 zero.
        if (offset + count > bytes_.size() && !Resize(offset + count))
            return false;
        if (count)
            std::memcpy(bytes_.data() + offset, buffer, count);
        return true;
    }
    ULONGLONG Size() override { return bytes_.size(); }
    bool Resize(ULONGLONG size) override
    {
        // Sizes above the largest ULONG are refused before resize is tried, and a failed
        // allocation becomes false rather than an exception crossing the interface.
        if (size > Limit())
            return false;
        try {
            bytes_.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    ULONGLONG Limit() const override { return std::numeric_limits<ULONG>::max(); }

  private:
    // shared_ must stay declared before bytes_: members initialize in declaration order, so bytes_
    // binds to the vector shared_ already holds, and stays valid while this store keeps shared_
    // alive.
    SharedBytes shared_;
    std::vector<BYTE>& bytes_ = *shared_;
};

// Owns fd from construction and closes it in the destructor, so whoever hands fd over must not
// close it afterwards.
class FileStore final : public ByteStore
{
  public:
    explicit FileStore(int fd) : fd_(fd) {}
    ~FileStore() override { ::close(fd_); }
    bool ReadAt(ULONGLONG offset, void* buffer, ULONG count, ULONG& read) override
    {
        read = 0;
        // pread may return fewer bytes than asked for; the loop continues until count is met,
        // retries on EINTR, and stops with success at end of file, when got is 0.
        while (read < count) {
            const ssize_t got =
                ::pread(fd_, static_cast<BYTE*>(buffer) + read, count - read, off_t(offset + read));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break;
            read += ULONG(got);
        }
        return true;
    }
    bool WriteAt(ULONGLONG offset, const void* buffer, ULONG count) override
    {
        ULONG done = 0;
        while (done < count) {
            const ssize_t put =
                ::pwrite(fd_, static_cast<const BYTE*>(buffer) + done, count - done, off_t(offset + done));
            if (put < 0 && errno == EINTR)
                continue;
            // A write of zero bytes would make the loop spin forever, so it fails along with any
            // error other than EINTR.
            if (put <= 0)
                return false;
            done += ULONG(put);
        }
        return true;
    }
    ULONGLONG Size() override
    {
        struct stat info {
        };
        // A failed fstat reports size 0.
        return ::fstat(fd_, &info) == 0 ? ULONGLONG(info.st_size) : 0;
    }
    bool Resize(ULONGLONG size) override { return ::ftruncate(fd_, off_t(size)) == 0; }
    // fsync fails with EINVAL on a descriptor that cannot be synchronized, and that case counts as
    // a successful flush.
    bool Flush() override { return ::fsync(fd_) == 0 || errno == EINVAL; }

  private:
    int fd_;
};

// writable_ decides whether Write and SetSize are allowed; name_ is used only by Stat.
class Stream : public ObjectRoot, public IStream
{
  public:
    void* FindInterface(REFIID iid) { return FindIn<Stream, IStream, ISequentialStream>(this, iid); }
    void Init(std::shared_ptr<ByteStore> store, bool writable, std::u16string name)
    {
        store_ = std::move(store);
        writable_ = writable;
        name_ = std::move(name);
    }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        // Out-parameters are zeroed first, so a caller sees 0 on every failure path.
        if (read)
            *read = 0;
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        ULONG got = 0;
        if (!store_->ReadAt(position_, buffer, count, got))
            return STG_E_READFAULT;
        position_ += got;
        if (read)
            *read = got;
        // Reaching the end is not an error: the caller sees fewer bytes than asked for.
        return S_OK;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override
    {
        if (written)
            *written = 0;
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        if (!writable_)
            return STG_E_ACCESSDENIED;
        // The end of the write is checked against the store's limit before anything is written; a
        // refused limit and a failed WriteAt both give STG_E_MEDIUMFULL and leave the position
        // unchanged.
        if (position_ + count > store_->Limit() || !store_->WriteAt(position_, buffer, count))
            return STG_E_MEDIUMFULL;
        position_ += count;
        if (written)
            *written = count;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        LONGLONG base = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = LONGLONG(position_);
            break;
        case STREAM_SEEK_END:
            base = LONGLONG(store_->Size());
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // The target must stay within 0 to the largest LONGLONG: at position 5, moving -6 from
        // STREAM_SEEK_CUR gives -1 and fails without moving. A position past the end is allowed,
        // and a later Write there grows the store.
        if ((move.QuadPart < 0 && base + move.QuadPart < 0) ||
            (move.QuadPart > 0 && base > std::numeric_limits<LONGLONG>::max() - move.QuadPart))
            return STG_E_SEEKERROR;
        position_ = ULONGLONG(base + move.QuadPart);
        if (position)
            position->QuadPart = position_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if (!writable_)
            return STG_E_ACCESSDENIED;
        // The position is not moved, so after shrinking it may lie past the end, where Read
        // returns no bytes.
        return store_->Resize(size.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
    }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                   ULARGE_INTEGER* written) override
    {
        if (!target)
            return STG_E_INVALIDPOINTER;
        // The target is a client's: its Write may drop this stream's last reference, or
        // write into it, which reads on from where the write left it.
        return CallingClients(static_cast<IStream*>(this), [&] {
            // Copies through this stream's own Read, so position_ advances by every byte taken.
            // The loop ends when count is used up, when Read returns nothing at the end of the
            // stream, or when either side fails; that failure is returned together with the totals
            // so far.
            ULONGLONG left = count.QuadPart, totalRead = 0, totalWritten = 0;
            BYTE chunk[16384];
            HRESULT hr = S_OK;
            while (left > 0) {
                ULONG got = 0;
                if (FAILED(hr = Read(chunk, ULONG(std::min<ULONGLONG>(left, sizeof chunk)), &got)) ||
                    got == 0)
                    break;
                totalRead += got;
                ULONG put = 0;
                hr = target->Write(chunk, got, &put);
                // A target that claims to have written more than it was given is counted as having
                // written got bytes.
                totalWritten += std::min(put, got);
                if (FAILED(hr))
                    break;
                left -= got;
            }
            if (read)
                read->QuadPart = totalRead;
            if (written)
                written->QuadPart = totalWritten;
            return FAILED(hr) ? hr : S_OK;
        });
    }
    // Memory stores always report success here; file stores sync to disk.
    HRESULT Commit(DWORD) override { return store_->Flush() ? S_OK : STG_E_WRITEFAULT; }
    // Writes go straight to the store, so there is nothing to undo.
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override
    {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = store_->Size();
        stat->grfMode = writable_ ? STGM_READWRITE : STGM_READ;
        // The name is copied into a task-memory block with a terminating zero, which the caller
        // frees with CoTaskMemFree; with STATFLAG_NONAME or an empty name, pwcsName stays null.
        if (!(flags & STATFLAG_NONAME) && !name_.empty()) {
            auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc((name_.size() + 1) * sizeof(OLECHAR)));
            if (!text)
                return STG_E_INSUFFICIENTMEMORY;
            std::copy(name_.begin(), name_.end(), text);
            text[name_.size()] = 0;
            stat->pwcsName = text;
        }
        return S_OK;
    }
    HRESULT Clone(IStream** copy) override
    {
        if (!copy)
            return STG_E_INVALIDPOINTER;
        *copy = nullptr;
        Object<Stream>* made = nullptr;
        if (const HRESULT hr = Object<Stream>::Make(&made); FAILED(hr))
            return hr;
        // The clone shares store_ and starts at this stream's position; after that each moves on
        // its own, and writes by either are seen by both.
        made->Init(store_, writable_, name_);
        made->position_ = position_;
        return made->QueryInterface(IStream::iid, reinterpret_cast<void**>(copy));
    }

  private:
    std::shared_ptr<ByteStore> store_;
    bool writable_ = true;
    std::u16string name_;
    ULONGLONG position_ = 0;
};

// Wraps a ready store in a new Stream and returns it as IStream through QueryInterface.
HRESULT MakeStream(std::shared_ptr<ByteStore> store, bool writable, std::u16string name, IStream** stream)
{
    Object<Stream>* made = nullptr;
    if (const HRESULT hr = Object<Stream>::Make(&made); FAILED(hr))
        return hr;
    made->Init(std::move(store), writable, std::move(name));
    return made->QueryInterface(IStream::iid, reinterpret_cast<void**>(stream));
}

} // namespace

HRESULT CreateMemoryStream(IStream** stream, std::span<const BYTE> initial)
{
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    try {
        // initial is copied, so the caller's span need not outlive the stream; a failed allocation
        // of the copy or of the store becomes E_OUTOFMEMORY.
        auto bytes = std::make_shared<std::vector<BYTE>>(initial.begin(), initial.end());
        return MakeStream(std::make_shared<MemoryStore>(std::move(bytes)), true, {}, stream);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CreateStreamOnBytes(SharedBytes bytes, std::u16string name, bool writable, IStream** stream)
{
    if (!stream || !bytes)
        return E_POINTER;
    *stream = nullptr;
    try {
        // No copy is made: the stream works on the caller's vector, so other streams and holders
        // of the same SharedBytes see its writes.
        return MakeStream(std::make_shared<MemoryStore>(std::move(bytes)), writable, std::move(name), stream);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ReadAllBytes(IStream* stream, std::vector<BYTE>& bytes)
{
    if (!stream)
        return E_POINTER;
    STATSTG stat{};
    if (const HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME); FAILED(hr))
        return hr;
    ULARGE_INTEGER kept{};
    // The current position is saved before rewinding and restored at the end, so the caller's
    // stream is left where it was.
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &kept);
    // A size above the largest ULONG cannot be read in one Read call, so it is refused before
    // allocating.
    if (stat.cbSize.QuadPart > std::numeric_limits<ULONG>::max())
        return STG_E_INSUFFICIENTMEMORY;
    bytes.assign(size_t(stat.cbSize.QuadPart), 0);
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    const HRESULT hr = stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    // Shrinks to what was actually read, in case the stream ended sooner than Stat reported.
    bytes.resize(read);
    stream->Seek(LARGE_INTEGER{LONGLONG(kept.QuadPart)}, STREAM_SEEK_SET, nullptr);
    return hr;
}

HRESULT CreateFileStream(const std::string& path, DWORD mode, IStream** stream)
{
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    // STGM_CREATE on its own also grants write access.
    const bool writable = (mode & (STGM_WRITE | STGM_READWRITE)) != 0 || (mode & STGM_CREATE);
    int flags = O_CLOEXEC | (writable ? O_RDWR : O_RDONLY);
    if (mode & STGM_CREATE)
        flags |= O_CREAT | O_TRUNC;
    // When the file is created, 0666 is reduced by the process umask.
    const int fd = ::open(path.c_str(), flags, 0666);
    // ENOENT and EACCES map to their storage codes; every other open failure reports
    // STG_E_PATHNOTFOUND.
    if (fd < 0)
        return errno == ENOENT   ? STG_E_FILENOTFOUND
               : errno == EACCES ? STG_E_ACCESSDENIED
                                 : STG_E_PATHNOTFOUND;
    std::shared_ptr<ByteStore> store;
    try {
        store = std::make_shared<FileStore>(fd);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        // The store was never made, so it never took fd, which is closed just above.
        return E_OUTOFMEMORY;
    }
    // Stat reports the last path component: find_last_of returns npos when there is no '/', and
    // npos + 1 wraps to 0, so the whole path is used.
    return MakeStream(std::move(store), writable, ToUtf16(path.substr(path.find_last_of('/') + 1)), stream);
}

} // namespace com
