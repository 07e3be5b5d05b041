// The devices a laid-out report goes to: a PDF file, a printer, page images.
#pragma once

#include <QImage>
#include <QString>

class QPrinter;

namespace report
{

class Document;

// Writes every page to a PDF file of the report's page size; false (with the reason in
// `error` when given) when the file cannot be written.
bool WritePdf(const Document& document, const QString& file, QString* error = nullptr);

// Prints the pages `first` to `last` (from 1; 0 for all) on the printer, each page filling
// the paper from its corner at the printer's resolution. False when the printer refused to
// start.
bool Print(const Document& document, QPrinter& printer, int first = 0, int last = 0);

// One page as an image at `dpi` dots per inch (the image carries that resolution).
QImage RenderPage(const Document& document, int page, double dpi);

} // namespace report
