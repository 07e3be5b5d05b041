/*
 * Sends a laid-out Document to a PDF file, a printer or an image. PDF and print set a page layout
 * of the report's size and orientation with zero margins, because Document places everything,
 * margins included, from the page corner. paintPages derives pixels per millimetre from each
 * device's resolution. File output goes through UserFileDevice or PrinterFile, committed only
 * after painting ends, and a WriteError becomes a false result.
 */
#include "report/output.h"

#include "report/document.h"

#include "userfile/printer_file.h"
#include "userfile/user_file_device.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace report
{

namespace
{

QPageLayout pageLayoutOf(const Document& document)
{
    const Report& report = document.GetReport();
    return QPageLayout(report.PageSize, report.Orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

constexpr double kMmPerInch = 25.4;

// Paints pages first..last (from 0) on a paged device already opened by `painter`.
template <typename Device>
void paintPages(const Document& document, Device& device, QPainter& painter, int first, int last)
{
    // e.g. 300 dpi gives 300 / 25.4 ≈ 11.81 px per mm.
    const double pxPerMm = device.resolution() / kMmPerInch;
    for (int page = first; page <= last; ++page) {
        // The device starts on a page, so only later pages need newPage.
        if (page > first)
            device.newPage();
        document.PaintPage(painter, page, pxPerMm);
    }
}

} // namespace

bool WritePdf(const Document& document, const QString& file, QString* error,
              std::optional<userfile::WriteError>* written)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    try {
        userfile::UserFileDevice out(file.toStdString());
        {
            QPdfWriter writer(&out);
            writer.setResolution(300);
            writer.setPageLayout(pageLayoutOf(document));
            writer.setTitle(document.GetReport().Title);
            writer.setCreator(QStringLiteral("tesmocad"));
            QPainter painter;
            if (!painter.begin(&writer))
                return failed(QStringLiteral("cannot start the PDF writer"));
            paintPages(document, writer, painter, 0, document.PageCount() - 1);
            if (!painter.end()) {
                out.ThrowIfFailed(); // a write that failed is the cause
                return failed(QStringLiteral("the PDF writer did not finish the file"));
            }
        }
        out.Commit();
    } catch (const userfile::WriteError& failure) {
        if (written)
            *written = failure;
        return failed(QString::fromStdString(failure.what()));
    }
    return true;
}

bool Print(const Document& document, QPrinter& printer, int first, int last, PrintFailure* failure,
           QString* error, std::optional<userfile::WriteError>* written)
{
    const auto failed = [failure, error](PrintFailure why, const QString& text) {
        if (failure)
            *failure = why;
        if (error)
            *error = text;
        return false;
    };
    const int count = document.PageCount();
    // With 5 pages: first 0 becomes 1, first 7 becomes 5, last 0 becomes 5, and last 3 with first
    // 4 becomes 4.
    first = first <= 0 ? 1 : std::min(first, count);
    last = last <= 0 ? count : std::clamp(last, first, count);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(document));
    printer.setDocName(document.GetReport().Title);
    try {
        userfile::PrinterFile file(printer);
        QPainter painter;
        if (!painter.begin(&printer))
            return failed(PrintFailure::PrinterRefused, QStringLiteral("The printer could not be started."));
        // Pages are 1-based in the arguments and 0-based in paintPages.
        paintPages(document, printer, painter, first - 1, last - 1);
        if (!painter.end())
            return failed(file.ToFile() ? PrintFailure::FileNotWritten : PrintFailure::PrinterRefused,
                          QStringLiteral("The printer did not finish the print."));
        file.Commit();
    } catch (const userfile::WriteError& notWritten) {
        if (written)
            *written = notWritten;
        return failed(PrintFailure::FileNotWritten, QString::fromStdString(notWritten.what()));
    }
    // On success, failure is set to None.
    if (failure)
        *failure = PrintFailure::None;
    return true;
}

QImage RenderPage(const Document& document, int page, double dpi)
{
    const double pxPerMm = dpi / kMmPerInch;
    const QSizeF size = document.PageSizeMm() * pxPerMm;
    // Sizes are rounded up so no partial pixel is cut off; e.g. 210 mm at 96 dpi is 793.7, giving
    // 794.
    QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_RGB32);
    // Dots per metre are dpi / 0.0254; e.g. 300 dpi gives 11811.
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // The white fill is what remains when the page is out of range, because PaintPage then paints
    // nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    document.PaintPage(painter, page, pxPerMm);
    return image;
}

} // namespace report
