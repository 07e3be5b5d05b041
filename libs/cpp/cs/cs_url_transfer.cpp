#include "cs_url_transfer.h"

#include "cs_error.h"
#include "cs_file.h"

#include "userfile/user_file_writer.h"
#include "webdav/webdav.h"

#include "com/utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>

namespace cs
{
namespace
{
namespace fs = std::filesystem;

static_assert(std::is_same_v<TransferProgress, webdav::Progress>);

constexpr UINT createForWriting = CFile::modeCreate | CFile::shareDenyNone | CFile::modeWrite; // 0x1041
constexpr UINT openForReading = CFile::shareDenyNone | CFile::modeRead;                        // 0x40

Code fileFailure(int error)
{
    return ErrorFromException(CFileException(CFileException::CauseFromErrno(error), error));
}

// Access denied: the target is no regular file, or one the user may not write.
Code accessDenied()
{
    return SetNewError(AccessDenied, 0, {});
}

// The writer's failure as the thread's error: a target that is no regular file, or one the
// user may not write, is access denied.
Code writeFailure(const userfile::WriteError& error)
{
    if (userfile::refusesRights(error.failure()) || error.failure() == userfile::Failure::NotRegular)
        return accessDenied();
    // A folder that is not there is a bad path, as opening the file there would say.
    if (error.error() == ENOENT)
        return ErrorFromException(CFileException(CFileException::badPath, ENOENT));
    return fileFailure(error.error());
}

// A network failure as the thread's error: file failures are current already. A redirect
// the client refused is the server's failure, with the client's sentence naming both
// addresses as its message.
Code networkFailure(HRESULT hr, bool reading)
{
    if (hr == E_ABORT)
        return SetNewError(UserCancelled, 0, {});
    if (hr == E_ACCESSDENIED)
        return SetNewError(reading ? WebRetrieveFailed : WebSaveFailed, 0,
                           com::ToUtf16(webdav::LastRefusal()));
    const Code code = TransferErrorToCode(hr, reading);
    return SetNewError(code, 0, {});
}

// Whether `file` gives a byte more where it stands (a probe: the end it may meet is no error
// of the caller's, and the thread's current error stays as it was).
Code readsMore(CSFile& file, bool& more)
{
    const CSErrorRef before = GetThreadError();
    char next = 0;
    uint32_t got = 0;
    const Code code = file.Read(&next, 1, &got);
    more = code == Success && got > 0;
    if (code != EndOfFile)
        return code;
    SetThreadError(before);
    return Success;
}

// The upload body read from a CS file: exactly `length` bytes, or with webdav::UnknownLength
// what the file gives to its end. A read failure's code is kept for the answer.
class FileSource : public webdav::Source
{
  public:
    FileSource(CSFile& file, uint64_t length) : file_(file), length_(length) {}
    std::optional<size_t> Read(char* buffer, size_t capacity) override
    {
        const uint64_t left = length_ - sent_;
        if (left == 0)
            return 0;
        uint32_t got = 0;
        const Code code =
            file_.Read(buffer, uint32_t(std::min<uint64_t>({capacity, left, UINT32_MAX})), &got);
        if (code == EndOfFile && length_ == webdav::UnknownLength)
            return 0;
        // The server was told the length: a shorter body would be taken for the document,
        // and so would a longer file cut at the length.
        if (code == EndOfFile || (code == Success && got == left && !atEnd()))
            failure = SetNewError(DosError, 0, {});
        else if (code != Success)
            failure = code;
        if (failure != Success)
            return std::nullopt;
        sent_ += got;
        return got;
    }
    bool Rewind() override
    {
        sent_ = 0;
        return file_.SeekToBegin() == Success;
    }

    Code failure = Success;

  private:
    // Whether the file has nothing past what was read (a read failure counts as more).
    bool atEnd()
    {
        bool more = true;
        return readsMore(file_, more) == Success && !more;
    }

    CSFile& file_;
    uint64_t length_;
    uint64_t sent_ = 0;
};

// Opens `path` for an upload when it names a regular file, with its size. The file is
// opened once without waiting (a pipe would block the open) and looked at through that
// descriptor, so what is sent is the file that was looked at.
Code openRegularFile(const std::u16string& path, CSFile& file, uint64_t& length)
{
    const int probe = ::open(fs::path(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (probe < 0)
        return fileFailure(errno);
    struct stat found {
    };
    Code code = Success;
    if (fstat(probe, &found) != 0)
        code = fileFailure(errno);
    else if (!S_ISREG(found.st_mode))
        code = accessDenied();
    else
        code = file.Open(u"/proc/self/fd/" + com::ToUtf16(std::to_string(probe)), openForReading);
    close(probe);
    length = uint64_t(found.st_size);
    // A file whose size reads 0 may still have content (the kernel's own files in /proc):
    // such a file is sent as read, to its end.
    bool content = false;
    if (code == Success && length == 0 && (code = readsMore(file, content)) == Success && content) {
        length = webdav::UnknownLength;
        code = file.SeekToBegin();
    }
    return code;
}
} // namespace

std::string WebDocumentSegment(const std::u16string& name)
{
    // C0 and C1 controls and DEL (a NUL too, which a BSTR may hold).
    const bool control = std::any_of(name.begin(), name.end(),
                                     [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
    return control ? std::string() : webdav::EncodeSegment(com::ToUtf8(name));
}

Code TransferErrorToCode(HRESULT hr, bool reading)
{
    if (hr == E_FAIL)
        return reading ? WebRetrieveFailed : WebSaveFailed;
    return StorageErrorToCode(hr);
}

Code DownloadUrlToFile(const std::u16string& url, const std::u16string& localPath,
                       const TransferProgress& progress)
{
    const fs::path target(localPath);
    CSFile file;
    // A path naming no file fails as the file system says.
    if (!target.has_filename())
        return file.Open(localPath, createForWriting);
    // The document is written to the writer's partial beside the target and moved over it only
    // when the whole of it has come: the target keeps its mode and group, a read-only one is
    // refused, and what a killed download left is removed by the next write into the folder.
    try {
        userfile::UserFileWriter writer(target);
        int failed = 0;
        const HRESULT hr = webdav::Get(
            com::ToUtf8(url),
            [&](const char* data, size_t size) {
                try {
                    writer.Write(data, size);
                    return true;
                } catch (const userfile::WriteError& error) {
                    failed = error.error();
                    return false;
                }
            },
            progress);
        if (failed != 0)
            return fileFailure(failed);
        if (hr != S_OK)
            return networkFailure(hr, true);
        writer.Commit();
        return Success;
    } catch (const userfile::WriteError& error) {
        return writeFailure(error);
    }
}

Code UploadFileToUrl(const std::u16string& localPath, const std::u16string& url, bool replace,
                     const TransferProgress& progress)
{
    CSFile file;
    uint64_t length = 0;
    if (const Code opened = openRegularFile(localPath, file, length); opened != Success)
        return opened;
    FileSource source(file, length);
    const HRESULT hr = webdav::Put(com::ToUtf8(url), source, length, !replace, progress);
    if (source.failure != Success)
        return source.failure;
    return hr == S_OK ? Success : networkFailure(hr, false);
}
} // namespace cs
