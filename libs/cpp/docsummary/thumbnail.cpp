/*
 * Works out the size of a document thumbnail and draws it. RenderThumbnail finds property 17 in
 * the parsed set and reads its type, byte count, clipboard tag and format from the stream. It then
 * hands a metafile picture or a bitmap to a renderer, which sets width and height and paints only
 * when given a painter. ReadThumbnailPixels calls it first without a painter to fill in any −1
 * side and checks that size against the limits. It then draws again onto a white 32-bit surface
 * and copies the pixels out as opaque 0xFFRRGGBB, rows from the top.
 */
#include "docsummary/thumbnail.h"

#include "docsummary/byte_cursor.h"
#include "docsummary/dib.h"
#include "docsummary/wmf.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace docsummary
{
namespace
{

// The value's byte count covers these 16 bytes and the metafile after them, so the metafile is
// byteCount − 16 bytes long.
constexpr uint64_t kPictureHeaderBytes = 16; // tag, format and the four 16-bit fields

// In the scalable modes, sizes that were both given are kept, and a single −1 side is derived from
// the extents' ratio. For example, 2000 × 1000 with width 100 gives height 50.
void SizeMetafile(int mapMode, int xExt, int yExt, int32_t& width, int32_t& height)
{
    if (mapMode != MM_ISOTROPIC && mapMode != MM_ANISOTROPIC) {
        // A fixed mode: the extents in that mode's units. Modes counting y upwards would give
        // a negative height, which no surface can have; the height is taken as its size.
        const QSize size = LogicalToDevice(mapMode, xExt, yExt);
        width = std::abs(size.width());
        height = std::abs(size.height());
        return;
    }
    if (width == -1 && height == -1) {
        if (xExt != 0 && yExt != 0) {
            // MM_HIMETRIC counts y upwards, so the y extent is negated here to come back positive:
            // 2540 × 1270 gives 96 × 48.
            const QSize size = LogicalToDevice(MM_HIMETRIC, xExt, -yExt);
            width = size.width();
            height = size.height();
        } else {
            // With a zero extent, the ratio below is 1, so the height also becomes 100.
            width = 100;
        }
    }
    // The casts below truncate toward zero.
    const double ratio = xExt != 0 && yExt != 0 ? static_cast<double>(xExt) / yExt : 1.0;
    if (width == -1)
        width = static_cast<int32_t>(ratio * height);
    else if (height == -1)
        height = static_cast<int32_t>(width / ratio);
}

void RenderMetafile(ByteCursor& cursor, uint32_t byteCount, QPainter* painter, int32_t& width,
                    int32_t& height)
{
    uint16_t mapMode = 0, xExt = 0, yExt = 0, handle = 0;
    if (!cursor.u16(mapMode) || !cursor.u16(xExt) || !cursor.u16(yExt) || !cursor.u16(handle))
        return;
    // The extents are signed on the device; a metafile's own records give its exact frame.
    const int x = static_cast<int16_t>(xExt), y = static_cast<int16_t>(yExt);
    SizeMetafile(mapMode, x, y, width, height);
    // The size is set even when nothing is drawn. A byte count too small for the header leaves the
    // picture undrawn.
    if (!painter || byteCount < kPictureHeaderBytes)
        return;
    const uint64_t metafileBytes = byteCount - kPictureHeaderBytes;
    // take returns null when fewer bytes remain than the count claims, and then nothing is drawn.
    const uint8_t* metafile = cursor.take(metafileBytes);
    if (!metafile)
        return;
    Mapping mapping;
    mapping.mapMode = mapMode;
    if (mapMode == MM_ISOTROPIC || mapMode == MM_ANISOTROPIC) {
        // A zero extent is replaced by 1, because a zero window extent makes the player's
        // transform non-invertible. The window is the picture's extents and the viewport is the
        // chosen size, so the picture fills the surface.
        mapping.windowExt = QSize(x != 0 ? x : 1, y != 0 ? y : 1);
        mapping.viewportExt = QSize(width, height);
    }
    // The playback result is not passed on: a partial drawing stays, and RenderThumbnail still
    // reports S_OK.
    PlayMetafile({metafile, static_cast<size_t>(metafileBytes)}, *painter, mapping);
}

void RenderBitmap(ByteCursor& cursor, QPainter* painter, int32_t& width, int32_t& height)
{
    // Without a painter only the header is read, and the size is always the bitmap's own,
    // replacing any wanted size; a negative height (rows from the top) counts as its magnitude.
    if (!painter) {
        DibHeader header;
        if (ReadDibHeader(cursor, header) == S_OK) {
            width = header.width;
            height = std::abs(header.height);
        }
        return;
    }
    Dib dib;
    if (ReadDib(cursor, dib) != S_OK)
        return;
    // With a painter, a −1 side is derived from the bitmap's aspect, and the image is stretched
    // over the rectangle at (0,0).
    const int32_t ownWidth = dib.header.width, ownHeight = std::abs(dib.header.height);
    if (width == -1 && height == -1) {
        width = ownWidth;
        height = ownHeight;
    } else {
        const double ratio = static_cast<double>(ownWidth) / ownHeight;
        if (width == -1)
            width = static_cast<int32_t>(ratio * height);
        else if (height == -1)
            height = static_cast<int32_t>(width / ratio);
    }
    const QImage image = DibToImage(dib);
    if (!image.isNull())
        painter->drawImage(QRect(0, 0, width, height), image);
}

// The pixel count is taken in 64 bits so the product cannot overflow. 4096 × 4096 is exactly 2^24
// and passes, while 8192 × 8192 is refused.
bool Drawable(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= kMaxThumbnailSide && height <= kMaxThumbnailSide &&
           int64_t{width} * height <= kMaxThumbnailPixels;
}

} // namespace

HRESULT RenderThumbnail(std::span<const uint8_t> stream, const PropertySet& set, QPainter* painter,
                        int32_t& width, int32_t& height)
{
    // valueAt gives the stream offset of property 17's value. Without it the result is E_FAIL, the
    // one failure the callers see.
    const auto at = set.valueAt(PID_THUMBNAIL);
    if (!at)
        return E_FAIL;
    ByteCursor cursor(stream);
    uint32_t type = 0, byteCount = 0, format = 0;
    int32_t tag = 0;
    // A value that cannot be read after the property was found counts as a success with nothing
    // drawn, like a foreign tag.
    if (!cursor.seek(*at) || !cursor.u32(type) || !cursor.u32(byteCount) || !cursor.i32(tag) ||
        !cursor.u32(format))
        return S_OK;
    if (tag != kClipboardWindowsFormat)
        return S_OK;
    // Any format other than these two also ends with S_OK and nothing drawn.
    if (format == CF_METAFILEPICT)
        RenderMetafile(cursor, byteCount, painter, width, height);
    else if (format == CF_DIB)
        RenderBitmap(cursor, painter, width, height);
    return S_OK;
}

bool ReadThumbnailPixels(std::span<const uint8_t> stream, const PropertySet& set, int32_t& width,
                         int32_t& height, uint32_t* buffer, size_t capacity)
{
    // A null buffer asks for the size only. The result says whether property 17 exists; for an
    // unreadable picture, the sizes stay as passed.
    if (!buffer)
        return RenderThumbnail(stream, set, nullptr, width, height) == S_OK;
    // Any −1 side is filled in before the surface is sized.
    if ((width == -1 || height == -1) && RenderThumbnail(stream, set, nullptr, width, height) != S_OK)
        return false;
    if (!Drawable(width, height))
        return false;
    QImage surface(width, height, QImage::Format_RGB32);
    if (surface.isNull())
        return false;
    surface.fill(Qt::white);
    // The renderer gets copies, so the size it writes back cannot change the surface size or the
    // copying below.
    int32_t drawnWidth = width, drawnHeight = height;
    {
        // The painter is closed at the end of this block, so the drawing is finished before the
        // pixels are read.
        QPainter painter(&surface);
        painter.setPen(Qt::black);
        // E_FAIL here means there is no property 17; false is returned with the buffer untouched.
        if (RenderThumbnail(stream, set, &painter, drawnWidth, drawnHeight) != S_OK)
            return false;
    }
    // The capacity caps the copy: at 12 × 8 with capacity 92, 92 values are written, in row order.
    const size_t count = std::min(capacity, static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < count; ++i) {
        const int x = static_cast<int>(i % static_cast<size_t>(width)),
                  y = static_cast<int>(i / static_cast<size_t>(width));
        // The alpha byte is forced to 0xFF; the colour bits are copied from the surface.
        buffer[i] = 0xFF000000u | (surface.pixel(x, y) & 0xFFFFFFu);
    }
    return true;
}

} // namespace docsummary
