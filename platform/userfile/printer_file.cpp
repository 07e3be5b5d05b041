#include "userfile/printer_file.h"

#include "userfile/user_file_writer.h"

#include <QPrinter>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace userfile
{

// The pipe the printer's engine writes into and the thread that carries its bytes to the writer.
struct PrinterFile::Piped {
    explicit Piped(const QString& target) : writer(target.toStdString())
    {
        if (::pipe2(ends, O_CLOEXEC) != 0 || (stop = ::eventfd(0, EFD_CLOEXEC)) < 0)
            throw WriteError(Failure::Io, errno, "Cannot print into " + target.toStdString() + ": no pipe.");
        reader = std::thread([this] { carry(); });
    }
    ~Piped()
    {
        closeWriteEnd();
        // A painting never ended may hold the pipe open: the thread is told to stop instead of
        // waiting for its end.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t told = ::write(stop, &one, sizeof one);
        if (reader.joinable())
            reader.join();
        ::close(ends[0]);
        ::close(stop);
    }

    void closeWriteEnd()
    {
        if (ends[1] >= 0)
            ::close(std::exchange(ends[1], -1));
    }

    // Reads to the end of the pipe, and on after a failed write so that the engine is never
    // blocked nor killed by a pipe nobody reads.
    void carry()
    {
        char buffer[1 << 16];
        pollfd waits[] = {{ends[0], POLLIN, 0}, {stop, POLLIN, 0}};
        for (;;) {
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return lost(errno);
            }
            if (waits[1].revents & POLLIN)
                return; // told to stop
            if (!(waits[0].revents & (POLLIN | POLLHUP)))
                return lost(EIO);
            const ssize_t size = ::read(ends[0], buffer, sizeof buffer);
            if (size == 0)
                return;
            if (size < 0) {
                // Only the pipe's end is the print's end: any other stop leaves a cut file,
                // which Commit must refuse.
                if (errno != EINTR && errno != EAGAIN)
                    return lost(errno);
                continue;
            }
            written += size_t(size);
            if (failed)
                continue;
            try {
                writer.Write(buffer, size_t(size));
            } catch (const WriteError& error) {
                failed = error;
            }
        }
    }

    void lost(int error)
    {
        if (!failed)
            failed = WriteError(Failure::Io, error, "Cannot print: the printer's output was lost.");
    }

    UserFileWriter writer;
    int ends[2] = {-1, -1};
    int stop = -1;
    size_t written = 0;
    std::optional<WriteError> failed;
    std::thread reader;
};

PrinterFile::PrinterFile(QPrinter& printer) : printer_(printer), name_(printer.outputFileName())
{
    if (name_.isEmpty())
        return;
    piped_ = std::make_unique<Piped>(name_);
    printer_.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(piped_->ends[1]));
}

PrinterFile::~PrinterFile()
{
    if (!piped_)
        return;
    piped_.reset();
    printer_.setOutputFileName(name_);
}

void PrinterFile::Commit()
{
    if (!piped_)
        return;
    // The engine closed its own end when painting ended: the reader meets the pipe's end.
    piped_->closeWriteEnd();
    piped_->reader.join();
    if (piped_->failed)
        throw *piped_->failed;
    if (piped_->written == 0)
        throw WriteError(Failure::Io, ENODATA,
                         "Cannot write " + name_.toStdString() + ": nothing was printed.");
    piped_->writer.Commit();
}

} // namespace userfile
