// The devices a laid-out report goes to: a PDF file, a printer, page images.
#pragma once

#include "userfile/user_file_writer.h"

#include <QImage>
#include <QString>

#include <optional>

class QPrinter;

namespace report
{

class Document;

// Writes every page to a PDF file of the report's page size, through the one writer of users'
// files: the file that was there stays as it was unless the whole PDF was written. False (with
// the reason in `error` when given) when the file cannot be written; `written`, when given, then
// gets the writer's own failure when the writer refused or failed the file.
bool WritePdf(const Document& document, const QString& file, QString* error = nullptr,
              std::optional<userfile::WriteError>* written = nullptr);

// Why a print failed: the printer refused to start (or to finish), or the file it prints into
// (a PDF file named in the print dialog) was not written whole, which leaves the file that was
// there as it was.
enum class PrintFailure { None, PrinterRefused, FileNotWritten };

// Prints the pages `first` to `last` (from 1; 0 for all) on the printer, each page filling
// the paper from its corner at the printer's resolution. A printer that prints into a file
// writes it through the one writer of users' files. False when it failed, why in `failure` and
// the detail in `error` when given, and the writer's own failure in `written` as WritePdf.
bool Print(const Document& document, QPrinter& printer, int first = 0, int last = 0,
           PrintFailure* failure = nullptr, QString* error = nullptr,
           std::optional<userfile::WriteError>* written = nullptr);

// One page as an image at `dpi` dots per inch (the image carries that resolution).
QImage RenderPage(const Document& document, int page, double dpi);

} // namespace report
