// Whole-file reads into a buffer that is not cleared first, and writes that replace a file only
// when they are complete. The layer files and the DXF reader and writer share them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "userfile/user_file_writer.h"

namespace grvocx
{

// The bytes of a file. The buffer is allocated for overwriting: no page is touched before the
// file's bytes arrive.
struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};

// Reads the file whole; nothing when it cannot be opened or read completely.
bool readFileBytes(const std::filesystem::path& path, FileBytes& out);

// Reads a file piece by piece (the layer-file reader streams its records through one block).
class FileReader
{
  public:
    explicit FileReader(const std::filesystem::path& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // Reads exactly n bytes; false at a short read.
    bool read(char* to, size_t n);
    // Reads at most n bytes; how many arrived (0 at the end of the file or on an error).
    size_t readUpTo(char* to, size_t n);
    // Moves to a byte offset from the start; false when the file cannot go there.
    bool seek(unsigned long long offset);
    // Reads exactly n bytes from the byte offset, leaving the place read() reads from alone:
    // several threads may read one open file so, each where it needs, all from the file that
    // was opened even if another replaces it by its name meanwhile. False at a short read.
    bool readAt(char* to, size_t n, unsigned long long offset) const;
    // Size of the file as it was opened.
    unsigned long long size() const { return size_; }

  private:
    std::FILE* file_ = nullptr;
    unsigned long long size_ = 0;
};

// Writes a file the user named through the one writer of such files (userfile/user_file_writer.h):
// the target holds its old content until commit() moves the whole new one over it, with the
// replaced file's mode and group; a writer destroyed without commit() leaves it as it was.
// Failures throw GrvocxError with `what` (e.g. "DXF file /x/plan.dxf") in the message.
// A failure of the one writer is thrown as a GrvocxError with the writer's own error nested in
// it (std::rethrow_if_nested), so that what the user reads can name the cause.
class ReplacingFileWriter
{
  public:
    ReplacingFileWriter(std::filesystem::path path, std::string what);
    ~ReplacingFileWriter();
    ReplacingFileWriter(const ReplacingFileWriter&) = delete;
    ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

    void write(const char* bytes, size_t n);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    // Checks that `expectedSize` bytes arrived (when given) and moves the new content over the
    // target.
    void commit(long long expectedSize = -1);

  private:
    void flush();
    std::string what_;
    std::unique_ptr<userfile::UserFileWriter> file_;
    std::string pending_; // gathered into larger writes
    unsigned long long written_ = 0;
};

} // namespace grvocx
