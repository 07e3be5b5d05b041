/*
 * Parses the text cursor picture into a Qt bitmap cursor, and looks one up by name among a
 * module's CURSOR resources. Loading only finds the bytes and hands them to the parser.
 */
#include "uilib/resource_cursor.h"

#include "com/resources.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace uilib
{

namespace
{
// Width and height in both characters and pixels: the picture must have exactly this many rows,
// and each row exactly this many characters.
constexpr int kSide = 32;
}

std::optional<QCursor> CursorFromPicture(std::span<const unsigned char> text)
{
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(text.data()), qsizetype(text.size()));
    int hotX = -1, hotY = -1;
    QStringList rows;
    for (const QString& raw : all.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // A later hotspot line overrides an earlier one, and a non-numeric value becomes 0 through
        // toInt.
        if (line.startsWith(u"hotspot")) {
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() != 3)
                return std::nullopt;
            hotX = parts[1].toInt();
            hotY = parts[2].toInt();
            continue;
        }
        rows.push_back(line);
    }
    // For example, hotspot 32 0 fails here because 32 lies outside 0..31.
    if (rows.size() != kSide || hotX < 0 || hotY < 0 || hotX >= kSide || hotY >= kSide)
        return std::nullopt;
    // Qt's bitmap cursors: bitmap 1 and mask 1 black, bitmap 0 and mask 1 white, mask 0
    // transparent.
    QImage bits(kSide, kSide, QImage::Format_Mono), mask(kSide, kSide, QImage::Format_Mono);
    for (QImage* image : {&bits, &mask}) {
        image->setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // color0, color1
        // Both images start all color0, so every pixel not set below stays transparent.
        image->fill(0);
    }
    for (int y = 0; y < kSide; ++y) {
        if (rows[y].size() != kSide)
            return std::nullopt;
        for (int x = 0; x < kSide; ++x) {
            const QChar c = rows[y][x];
            if (c == u'#') {
                bits.setPixel(x, y, 1);
                mask.setPixel(x, y, 1);
            } else if (c == u'o') {
                mask.setPixel(x, y, 1);
            } else if (c != u'.') {
                return std::nullopt;
            }
        }
    }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotX, hotY);
}

std::optional<QCursor> LoadCursorResource(HINSTANCE module, const char* name)
{
    const auto data = com::FindResource(module, "CURSOR", name);
    // An absent or empty resource gives none without parsing.
    if (data.empty())
        return std::nullopt;
    return CursorFromPicture(data);
}

} // namespace uilib
