#include "grvocx/file_io.h"

#include "grvocx/error.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <sys/types.h>

namespace fs = std::filesystem;

namespace grvocx
{

FileReader::FileReader(const fs::path& path) : file_(std::fopen(path.c_str(), "rb"))
{
    if (!file_)
        return;
    std::setvbuf(file_, nullptr, _IONBF, 0); // reads go straight into the caller's buffer
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        const long end = std::ftell(file_);
        size_ = end > 0 ? static_cast<unsigned long long>(end) : 0;
    }
    std::fseek(file_, 0, SEEK_SET);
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
    return file_ && offset <= size_ && fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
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
    out.size = static_cast<size_t>(in.size());
    out.data = std::make_unique_for_overwrite<char[]>(out.size + 1);
    out.data[out.size] = '\0';
    return in.read(out.data.get(), out.size);
}

ReplacingFileWriter::ReplacingFileWriter(fs::path path, std::string what)
    : path_(std::move(path)), what_(std::move(what))
{
    tmp_ = path_;
    tmp_ += ".tmp";
    file_ = std::fopen(tmp_.c_str(), "wb");
    if (!file_)
        throw GrvocxError("cannot create " + what_ + ": " + std::strerror(errno));
}

ReplacingFileWriter::~ReplacingFileWriter()
{
    if (file_) {
        std::fclose(file_);
        std::error_code ec;
        fs::remove(tmp_, ec);
    }
}

void ReplacingFileWriter::fail(const std::string& why)
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    fs::remove(tmp_, ec);
    throw GrvocxError("cannot write " + what_ + ": " + why);
}

void ReplacingFileWriter::write(const char* bytes, size_t n)
{
    if (n > 0 && std::fwrite(bytes, 1, n, file_) != n)
        fail(std::strerror(errno));
    written_ += n;
}

void ReplacingFileWriter::commit(long long expectedSize)
{
    const bool flushed = std::fflush(file_) == 0;
    const int error = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
        std::error_code ec;
        fs::remove(tmp_, ec);
        throw GrvocxError("cannot write " + what_ + ": " + std::strerror(flushed ? errno : error));
    }
    std::error_code ec;
    const auto size = fs::file_size(tmp_, ec);
    if (ec || (expectedSize >= 0 && size != static_cast<unsigned long long>(expectedSize)) ||
        size != written_) {
        fs::remove(tmp_, ec);
        throw GrvocxError(what_ + " was not written completely");
    }
    fs::rename(tmp_, path_, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp_, ignored);
        throw GrvocxError("cannot replace " + path_.string() + ": " + ec.message());
    }
}

} // namespace grvocx
