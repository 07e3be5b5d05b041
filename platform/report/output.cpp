#include "report/output.h"

#include "report/document.h"

#include "userfile/user_file_writer.h"

#include <QBuffer>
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
    const double pxPerMm = device.resolution() / kMmPerInch;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device.newPage();
        document.PaintPage(painter, page, pxPerMm);
    }
}

} // namespace

bool WritePdf(const Document& document, const QString& file, QString* error)
{
    // Made in memory and written through the one writer of users' files: a PDF that cannot be
    // written whole leaves the file that was there as it was.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(300);
        writer.setPageLayout(pageLayoutOf(document));
        writer.setTitle(document.GetReport().Title);
        writer.setCreator(QStringLiteral("tesmocad"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("cannot start the PDF writer");
            return false;
        }
        paintPages(document, writer, painter, 0, document.PageCount() - 1);
        painter.end();
    }
    try {
        userfile::WriteUserFile(file.toStdString(), pdf.data().constData(), size_t(pdf.data().size()));
    } catch (const userfile::WriteError& failure) {
        if (error)
            *error = QString::fromStdString(failure.what());
        return false;
    }
    return true;
}

bool Print(const Document& document, QPrinter& printer, int first, int last)
{
    const int count = document.PageCount();
    first = first <= 0 ? 1 : std::min(first, count);
    last = last <= 0 ? count : std::clamp(last, first, count);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(document));
    printer.setDocName(document.GetReport().Title);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintPages(document, printer, painter, first - 1, last - 1);
    painter.end();
    return true;
}

QImage RenderPage(const Document& document, int page, double dpi)
{
    const double pxPerMm = dpi / kMmPerInch;
    const QSizeF size = document.PageSizeMm() * pxPerMm;
    QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_RGB32);
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.PaintPage(painter, page, pxPerMm);
    return image;
}

} // namespace report
