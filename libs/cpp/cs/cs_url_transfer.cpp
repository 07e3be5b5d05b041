#include "cs_url_transfer.h"

#include "cs_error.h"
#include "cs_file.h"

#include "webdav/webdav.h"

#include "com/utf.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace cs
{
namespace
{
namespace fs = std::filesystem;

constexpr UINT createForWriting = CFile::modeCreate | CFile::shareDenyNone | CFile::modeWrite; // 0x1041
constexpr UINT openForReading = CFile::shareDenyNone | CFile::modeRead;                        // 0x40

// A name beside `target` that no other download picks.
std::u16string partialName(const fs::path& target)
{
    std::random_device random;
    const uint64_t tag = (uint64_t(random()) << 32) ^ random();
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(tag));
    const fs::path partial = target.parent_path() / ("." + target.filename().string() + suffix + ".part");
    return partial.u16string();
}

// A network failure as the thread's error: file failures are current already.
Code networkFailure(HRESULT hr, bool reading)
{
    const Code code = TransferErrorToCode(hr, reading);
    return SetNewError(code, 0, {});
}

// The upload body read from a CS file; a read failure's code is kept for the answer.
class FileSource : public webdav::Source
{
  public:
    explicit FileSource(CSFile& file) : file_(file) {}
    std::optional<size_t> Read(char* buffer, size_t capacity) override
    {
        uint32_t got = 0;
        const Code code = file_.Read(buffer, uint32_t(std::min<size_t>(capacity, UINT32_MAX)), &got);
        if (code == EndOfFile)
            return 0;
        if (code != Success) {
            failure = code;
            return std::nullopt;
        }
        return got;
    }
    bool Rewind() override { return file_.SeekToBegin() == Success; }

    Code failure = Success;

  private:
    CSFile& file_;
};
} // namespace

Code TransferErrorToCode(HRESULT hr, bool reading)
{
    if (hr == E_FAIL)
        return reading ? WebRetrieveFailed : WebSaveFailed;
    return StorageErrorToCode(hr);
}

Code DownloadUrlToFile(const std::u16string& url, const std::u16string& localPath)
{
    const fs::path target(localPath);
    CSFile file;
    // A path naming no file fails as the file system says.
    if (!target.has_filename())
        return file.Open(localPath, createForWriting);
    const std::u16string partial = partialName(target);
    if (const Code opened = file.Open(partial, createForWriting); opened != Success)
        return opened;
    Code written = Success;
    const HRESULT hr = webdav::Get(com::ToUtf8(url), [&](const char* data, size_t size) {
        written = file.Write(data, uint32_t(size));
        return written == Success;
    });
    Code result = hr == E_ABORT ? written : hr == S_OK ? Success : networkFailure(hr, true);
    if (result == Success)
        result = file.Close();
    if (result == Success && std::rename(fs::path(partial).c_str(), target.c_str()) != 0)
        result = ErrorFromException(CFileException(CFileException::CauseFromErrno(errno), errno));
    if (result != Success) {
        file.Abort();
        std::error_code ignored;
        fs::remove(fs::path(partial), ignored);
    }
    return result;
}

Code UploadFileToUrl(const std::u16string& localPath, const std::u16string& url, bool replace)
{
    CSFile file;
    if (const Code opened = file.Open(localPath, openForReading); opened != Success)
        return opened;
    LONGLONG length = 0;
    if (const Code measured = file.SeekToEnd(&length); measured != Success)
        return measured;
    if (const Code rewound = file.SeekToBegin(); rewound != Success)
        return rewound;
    FileSource source(file);
    const HRESULT hr = webdav::Put(com::ToUtf8(url), source, uint64_t(length), !replace);
    if (hr == E_ABORT)
        return source.failure;
    return hr == S_OK ? Success : networkFailure(hr, false);
}
} // namespace cs
