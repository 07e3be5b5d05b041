// Reading printed pages back: a PDF rendered by pdftoppm at ten pixels a millimetre, the
// ink of a picture and the width of a stroke measured by its coverage.
#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>

namespace printing_test
{

constexpr int kPdfDpi = 254; // ten pixels a millimetre

// The first page of the PDF as a picture; a null picture when it cannot be rendered.
inline QImage renderPdf(const QString& pdf)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kPdfDpi),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The text of the PDF as pdftotext reads it.
inline QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// How much of a pixel is ink, 0 (white) to 1, whatever the ink's colour.
inline double coverage(QRgb c)
{
    return (255 - std::min({qRed(c), qGreen(c), qBlue(c)})) / 255.0;
}

inline bool inked(QRgb c)
{
    return coverage(c) > 0.1;
}

// The bounding rectangle of all ink (empty when none).
inline QRect inkBounds(const QImage& image, QRect within = {})
{
    if (within.isNull())
        within = image.rect();
    within = within.intersected(image.rect());
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x)
            if (inked(line[x])) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The width in pixels of a vertical stroke crossing the row: the coverage summed across it.
inline double strokeWidthAcrossRow(const QImage& image, int row)
{
    double sum = 0;
    for (int x = 0; x < image.width(); ++x)
        sum += coverage(image.pixel(x, row));
    return sum;
}

} // namespace printing_test
