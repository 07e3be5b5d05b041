// A Qt device whose bytes are the new content of a file a user named, through the one writer
// (user_file_writer.h): a PDF writer, an image writer or any stream of Qt's writes the file so,
// and the target holds its old content until Commit moves the whole new one over it.
//
// A write that fails (a full disk, the process's file size limit) is kept: the device refuses
// every later write, and Commit throws it. Destroyed without Commit, the device leaves the
// target as it was.
#pragma once

#include "userfile/user_file_writer.h"

#include <QIODevice>

#include <filesystem>
#include <optional>
#include <string>

namespace userfile
{

class UserFileDevice : public QIODevice
{
  public:
    // Opened for writing. Throws WriteError (see UserFileWriter).
    explicit UserFileDevice(const std::filesystem::path& target);
    ~UserFileDevice() override;

    bool isSequential() const override { return true; }
    // The bytes written so far.
    qint64 written() const { return written_; }
    // Throws the first write that failed, if one did.
    void ThrowIfFailed();
    // Moves the new content over the target. Throws WriteError: the first write that failed,
    // or the commit's own failure; the target then is as it was.
    void Commit();

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

  private:
    void flush();

    UserFileWriter writer_;
    std::string pending_; // gathered into larger writes
    qint64 written_ = 0;
    std::optional<WriteError> failed_;
};

// Writes `image` in `format` ("PNG", "BMP", ... ; empty: from the target's suffix) as the whole
// new content of `target`. Throws WriteError, also when the image cannot be encoded.
void SaveImage(const class QImage& image, const std::filesystem::path& target, const char* format = nullptr);

} // namespace userfile
