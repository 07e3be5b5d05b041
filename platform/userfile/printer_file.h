// A printer that prints into a file (a PDF file named in the print dialog, or where no printer is
// installed) writes it through the one writer of users' files (user_file_writer.h): the earlier
// file stays whole until the whole new one is moved over it, and a failed write is known.
//
// The printer's engine opens the file by its name and reads back no error of its writes. While a
// PrinterFile lives, the printer's file name is therefore that of a pipe, whose other end a thread
// of its own reads into the writer; every byte passes the writer, which keeps the first failure.
//
//     userfile::PrinterFile file(printer);   // throws WriteError: the file cannot be written
//     QPainter painter;
//     ... painter.begin(&printer), the pages, and only when painter.end() said it ended well:
//     file.Commit();                          // throws WriteError; the target then is as it was
//
// For a printer that prints on paper nothing changes and Commit does nothing.
#pragma once

#include <QString>

#include <memory>

class QPrinter;

namespace userfile
{

class PrinterFile
{
  public:
    explicit PrinterFile(QPrinter& printer);
    // The printer gets its file name back; without Commit the file is as it was. To be
    // destroyed after the painting on the printer ended.
    ~PrinterFile();
    PrinterFile(const PrinterFile&) = delete;
    PrinterFile& operator=(const PrinterFile&) = delete;

    // Whether the printer prints into a file.
    bool ToFile() const { return piped_ != nullptr; }
    // Moves what was printed over the file, once painting ended. Throws WriteError: a write
    // that failed, or nothing printed at all (an empty file is no print).
    void Commit();

  private:
    struct Piped;
    QPrinter& printer_;
    QString name_;
    std::unique_ptr<Piped> piped_;
};

} // namespace userfile
