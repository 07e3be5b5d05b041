/*
 * Gathers Qt's writes into pending_ and hands each 64 KiB or more to the UserFileWriter, keeping
 * its first WriteError so that later writes return -1 and ThrowIfFailed or Commit throw it;
 * SaveImage encodes an image through such a device.
 */
#include "userfile/user_file_device.h"

#include <QImage>
#include <QImageWriter>

#include <cerrno>

namespace userfile
{

namespace
{
constexpr size_t kGathered = size_t(1) << 16;
}

UserFileDevice::UserFileDevice(const std::filesystem::path& target) : writer_(target)
{
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

UserFileDevice::~UserFileDevice() = default;

void UserFileDevice::flush()
{
    if (pending_.empty() || failed_)
        return;
    try {
        writer_.Write(pending_.data(), pending_.size());
    } catch (const WriteError& error) {
        failed_ = error;
        setErrorString(QString::fromStdString(error.what()));
    }
    pending_.clear();
}

qint64 UserFileDevice::writeData(const char* data, qint64 size)
{
    if (failed_)
        return -1;
    pending_.append(data, size_t(size));
    // A 100-byte write stays gathered until 65536 bytes are; whatever remains goes out in
    // ThrowIfFailed.
    if (pending_.size() >= kGathered)
        flush();
    if (failed_)
        return -1;
    written_ += size;
    return size;
}

void UserFileDevice::ThrowIfFailed()
{
    flush();
    if (failed_)
        throw *failed_;
}

void UserFileDevice::Commit()
{
    // The gathered tail is flushed first, so a failure in the last bytes stops the move over the
    // target.
    ThrowIfFailed();
    writer_.Commit();
}

void SaveImage(const QImage& image, const std::filesystem::path& target, const char* format)
{
    UserFileDevice file(target);
    QByteArray kind(format ? format : "");
    // With no format, a target "plan.png" gives "png" once mid(1) drops the dot.
    if (kind.isEmpty())
        kind = QByteArray::fromStdString(target.extension().string()).mid(1);
    QImageWriter writer(&file, kind);
    if (!writer.write(image)) {
        file.ThrowIfFailed(); // a full disk is told as such, not as a picture not made
        throw WriteError(Failure::Io, EINVAL,
                         "Cannot write " + target.string() + ": " + writer.errorString().toStdString() + ".");
    }
    file.Commit();
}

} // namespace userfile
