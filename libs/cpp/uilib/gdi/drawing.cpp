// The drawing calls of the device layer: coordinates are logical, mapped to device pixels
// by the context's mapping, drawn inside its clip.
#include "uilib/gdi/device.h"
#include "uilib/gdi/device_state.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace uilib
{

using namespace detail;

namespace
{

// The context's painter with its clip applied, or none.
QPainter* Begin(HDC dc, DeviceContext*& device)
{
    device = Device(dc);
    if (!device)
        return nullptr;
    // OpenPainter hands back a painter with none of the context's state applied; only the clip is
    // applied here, since every caller of Begin draws inside it, while pen, brush and font are
    // left to the calls that use them.
    QPainter* painter = OpenPainter(*device);
    if (painter)
        ApplyClip(*device, device->clip);
    return painter;
}

// A line from `from` to `to` in device pixels without its end point, as GDI draws it.
QLine WithoutEnd(QPoint from, QPoint to)
{
    // Each component of step is the sign of the difference, -1, 0 or 1. A horizontal or vertical
    // line loses its last pixel: from (2,3) to (7,3) the step is (1,0) and the line drawn is
    // (2,3)-(6,3). A diagonal line keeps its end point.
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    if (from.x() == to.x() || from.y() == to.y())
        return QLine(from, to - step);
    return QLine(from, to);
}

QPoint MapPoint(const DeviceContext& device, int x, int y)
{
    return QPoint(MapX(device.mapping, x), MapY(device.mapping, y));
}

} // namespace

// A negative count is refused here because ExtTextOutW takes an unsigned count.
BOOL TextOutW(HDC dc, int x, int y, LPCOLESTR text, int count)
{
    if (!text || count < 0)
        return FALSE;
    return ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCOLESTR text, UINT count, const int*)
{
    DeviceContext* device = nullptr;
    QPainter* painter = Begin(dc, device);
    // Text is needed only when there are characters; a zero count with a null pointer still fills
    // the opaque rectangle.
    if (!painter || (count > 0 && !text))
        return FALSE;
    const QRect box = rect ? MapRect(device->mapping, *rect) : QRect();
    // ETO_OPAQUE fills the whole rectangle in the background colour whatever backMode is, and
    // before the count is checked, so a call with no text just paints the box.
    if (rect && (options & ETO_OPAQUE) && !box.isEmpty())
        painter->fillRect(box, ToQColor(device->backColor));
    if (count == 0)
        return TRUE;

    const QString line = QString::fromUtf16(text, qsizetype(count));
    const QFontMetrics& metrics = Metrics(*device);
    const int width = TextWidth(*device, line);
    QPoint at = MapPoint(*device, x, y);
    // The masks split textAlign into its horizontal and vertical parts; at is moved to the
    // top-left of the text. With TA_CENTER and a width of 40 at device x 100, the text starts at
    // 80; with TA_BASELINE and an ascent of 12 at device y 50, its top is 38.
    const UINT horizontal = device->textAlign & TA_CENTER;
    if (horizontal == TA_CENTER)
        at.rx() -= width / 2;
    else if (horizontal == TA_RIGHT)
        at.rx() -= width;
    const UINT vertical = device->textAlign & TA_BASELINE;
    if (vertical == TA_BASELINE)
        at.ry() -= metrics.ascent();
    else if (vertical == TA_BOTTOM)
        at.ry() -= metrics.height();
    const QRect textBox(at, QSize(width, metrics.height()));

    // Clipping only where the text reaches past the rectangle keeps most calls cheap.
    const bool clipped = rect && (options & ETO_CLIPPED) && !box.contains(textBox);
    // The rectangle narrows the clip only for this string, and the context's own clip is put back
    // after drawing, so later calls are not cut to the rectangle.
    if (clipped)
        ApplyClip(*device, device->clip ? device->clip->intersected(box) : box);
    // An opaque background covers only the text's own box, not the rectangle.
    if (device->backMode == OPAQUE)
        painter->fillRect(textBox, ToQColor(device->backColor));
    ApplyFont(*device);
    // Text takes the pen's colour in QPainter, so the text colour goes through the pen.
    ApplyPen(*device, ToQColor(device->textColor), 1, Qt::SolidLine);
    // drawText takes a baseline point, so the ascent is added back to the top of the box.
    painter->drawText(QPoint(at.x(), at.y() + metrics.ascent()), line);
    if (clipped)
        ApplyClip(*device, device->clip);
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCOLESTR text, int count, SIZE* size)
{
    DeviceContext* device = Device(dc);
    if (!device || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    const QFontMetrics& metrics = Metrics(*device);
    // A zero count gives a width of 0 without measuring, while the height is still the font's.
    // Both lengths are measured in device pixels and turned back into logical units.
    const int width = count ? TextWidth(*device, QString::fromUtf16(text, count)) : 0;
    *size = SIZE{UnmapWidth(device->mapping, width), UnmapHeight(device->mapping, metrics.height())};
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    const auto found = Lookup(brush);
    // The brush is checked before the context, so a pen, a font or an unknown handle returns 0
    // without opening a painter.
    if (!rect || !found || !std::holds_alternative<BrushObject>(*found))
        return 0;
    DeviceContext* device = nullptr;
    QPainter* painter = Begin(dc, device);
    if (!painter)
        return 0;
    const auto& b = std::get<BrushObject>(*found);
    // The brush's colour is filled directly; the painter's brush is left as it was, and a hollow
    // brush draws nothing but still returns 1.
    if (!b.hollow)
        painter->fillRect(MapRect(device->mapping, *rect), ToQColor(b.color));
    return 1;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    DeviceContext* device = Device(dc);
    if (!device)
        return FALSE;
    if (previous)
        *previous = device->position;
    // Only the logical position is stored; no painter is opened.
    device->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    DeviceContext* device = Device(dc);
    if (!device)
        return FALSE;
    const POINT from = device->position;
    // The position moves to the end point before a painter is asked for, so it advances even when
    // FALSE is returned.
    device->position = POINT{x, y};
    QPainter* painter = Begin(dc, device);
    if (!painter)
        return FALSE;
    const QPoint a = MapPoint(*device, from.x, from.y), b = MapPoint(*device, x, y);
    // A line that maps to a single pixel draws nothing, as its only pixel is the excluded end
    // point.
    if (a == b)
        return TRUE;
    ApplySelectedPen(*device);
    painter->drawLine(WithoutEnd(a, b));
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    DeviceContext* device = nullptr;
    QPainter* painter = Begin(dc, device);
    if (!painter)
        return FALSE;
    // Segments are built in device pixels, each without its end point, which is the next segment's
    // start, so every joint is drawn once. Points (0,0), (5,0), (5,5) give (0,0)-(4,0) and
    // (5,0)-(5,4); zero-length segments are dropped.
    std::vector<QLine> lines;
    lines.reserve(size_t(count - 1));
    QPoint from = MapPoint(*device, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) {
        const QPoint to = MapPoint(*device, points[i].x, points[i].y);
        if (to != from)
            lines.push_back(WithoutEnd(from, to));
        from = to;
    }
    ApplySelectedPen(*device);
    painter->drawLines(lines.data(), int(lines.size()));
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    DeviceContext* device = nullptr;
    QPainter* painter = Begin(dc, device);
    if (!painter)
        return FALSE;
    const QRect box = MapRect(device->mapping, RECT{left, top, right, bottom});
    // The interior is filled over the full box in the selected brush's colour before the outline
    // is drawn.
    if (!device->brushValue.hollow)
        painter->fillRect(box, ToQColor(device->brushValue.color));
    if (device->penValue.style != PS_NULL && !box.isEmpty()) {
        ApplySelectedPen(*device);
        // The painter's brush is made hollow so drawRect adds only the outline over the fill.
        ApplyBrush(*device, true, QColor());
        // A stroked QRect spans its size plus the pen width, so the box shrinks by one pixel to
        // keep a one-pixel outline inside [left, right) x [top, bottom).
        painter->drawRect(box.adjusted(0, 0, -1, -1));
    }
    return TRUE;
}

namespace
{

// The bitmap selected into a memory context when the logical point lies on it, else none.
BitmapObject* PixelOf(HDC dc, int x, int y, QPoint& at)
{
    const DeviceContext* device = Device(dc);
    if (!device || !device->memory)
        return nullptr;
    const auto found = tables().objects.find(device->bitmap);
    if (found == tables().objects.end())
        return nullptr;
    auto* bitmap = std::get_if<BitmapObject>(&found->second);
    // at is set before the bounds check, so callers get the device point either way; null is
    // returned when the handle is not a bitmap or the point lies outside the image.
    at = MapPoint(*device, x, y);
    return bitmap && bitmap->image.valid(at) ? bitmap : nullptr;
}

} // namespace

COLORREF GetPixel(HDC dc, int x, int y)
{
    QPoint at;
    const BitmapObject* bitmap = PixelOf(dc, x, y, at);
    // Read in place: the open painter draws into the same pixels.
    return bitmap ? FromQColor(QColor(bitmap->image.pixel(at))) : 0xFFFFFFFF;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    QPoint at;
    BitmapObject* bitmap = PixelOf(dc, x, y, at);
    if (!bitmap)
        return 0xFFFFFFFF;
    // A write may detach the image from copies handed out; no painter may keep drawing on
    // the old pixels then.
    ClosePaintersOn(Device(dc)->bitmap);
    bitmap->image.setPixel(at, ToQColor(color).rgb());
    // The requested colour is returned, not the stored pixel read back.
    return color;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD)
{
    if (!bits || !info || usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const int width = header.biWidth;
    // A negative biHeight means rows stored top-down; its sign picks the row order below.
    const int height = std::abs(header.biHeight);
    const int depth = header.biBitCount;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB || width <= 0 ||
        height <= 0 || width > 1 << 15 || height > 1 << 15 ||
        (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32))
        return 0;
    // Only depths up to 8 have a colour table: biClrUsed of 0 means the full 1 << depth entries,
    // and a larger count is capped there, so a 4-bit image with biClrUsed 0 has 16 colours.
    const size_t colours =
        depth <= 8 ? (header.biClrUsed ? std::min<size_t>(header.biClrUsed, 1u << depth) : 1u << depth) : 0;
    const RGBQUAD* table = info->bmiColors;
    // Rows are padded to 4 bytes: a width of 3 at 24 bits is 9 bytes, stored as 12.
    const size_t stride = ((size_t(width) * depth + 31) / 32) * 4;
    const auto* rows = static_cast<const unsigned char*>(bits);

    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // For a bottom-up bitmap, output row 0 reads the last stored row.
        const unsigned char* row = rows + stride * size_t(header.biHeight > 0 ? height - 1 - y : y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (depth > 8) {
                const unsigned char* p = row + size_t(x) * (depth / 8);
                // Pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is
                // ignored.
                out[x] = qRgb(p[2], p[1], p[0]);
                continue;
            }
            const size_t bit = size_t(x) * depth;
            // Indices are packed most significant bits first: at depth 4, x = 3 is bit 12, so byte
            // 1 shifted by 8 - 4 - 4 = 0 and masked with 0xF gives its low nibble.
            const unsigned index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
            // An index past the colour table draws black.
            const RGBQUAD c = index < colours ? table[index] : RGBQUAD{0, 0, 0, 0};
            out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
    }
    DeviceContext* device = nullptr;
    QPainter* painter = Begin(dc, device);
    if (!painter)
        return 0;
    const QRect target = MapRect(device->mapping, RECT{xDest, yDest, xDest + destWidth, yDest + destHeight});
    // The source rectangle is in image pixels, not mapped; only the target is mapped, and
    // drawImage scales between them.
    painter->drawImage(target, image, QRect(xSrc, ySrc, srcWidth, srcHeight));
    // The scan lines taken from the source are reported as drawn.
    return srcHeight;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop)
{
    const DeviceContext* from = Device(source);
    if (!from || !from->memory)
        return FALSE;
    // The source point goes through the source context's mapping, the target through the
    // destination's.
    const QPoint sourceAt = MapPoint(*from, xSrc, ySrc);
    const QImage image = BitmapImage(from->bitmap);
    DeviceContext* device = nullptr;
    QPainter* painter = Begin(dest, device);
    if (!painter)
        return FALSE;
    const QRect target = MapRect(device->mapping, RECT{x, y, x + width, y + height});
    // SRCINVERT XORs the source onto the destination; any other raster operation copies.
    if (rop == SRCINVERT) {
        painter->save();
        painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // The source rectangle has the target's device size, so the image is not scaled.
        painter->drawImage(target.topLeft(), image, QRect(sourceAt, target.size()));
        painter->restore();
        // The flags recording what the painter was last given are cleared, so the next calls set
        // pen, brush, font and clip afresh.
        device->penSet = device->brushSet = device->fontSet = device->clipSet = false;
        return TRUE;
    }
    painter->drawImage(target.topLeft(), image, QRect(sourceAt, target.size()));
    return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD)
{
    const DeviceContext* from = Device(source);
    if (!from || !from->memory)
        return FALSE;
    const QRect sourceBox = MapRect(from->mapping, RECT{xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight});
    const QImage image = BitmapImage(from->bitmap);
    DeviceContext* device = nullptr;
    QPainter* painter = Begin(dest, device);
    if (!painter)
        return FALSE;
    const QRect target = MapRect(device->mapping, RECT{x, y, x + width, y + height});
    // An empty source or target draws nothing but still succeeds; the raster operation is ignored.
    if (target.isEmpty() || sourceBox.isEmpty())
        return TRUE;
    painter->drawImage(target, image, sourceBox);
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height)
{
    const QImage image = IconImage(icon);
    // An unknown icon yields a null image and FALSE.
    if (image.isNull())
        return FALSE;
    return DrawImage(dc, x, y, image, width, height);
}

namespace detail
{

BOOL DrawImage(HDC dc, int x, int y, const QImage& image, int width, int height)
{
    DeviceContext* device = nullptr;
    QPainter* painter = Begin(dc, device);
    if (!painter)
        return FALSE;
    // A width or height of zero or less takes the image's own: a 16x16 image at x 10 with width 0
    // ends at 26.
    const int right = x + (width > 0 ? width : image.width());
    const int bottom = y + (height > 0 ? height : image.height());
    const QRect target = MapRect(device->mapping, RECT{x, y, right, bottom});
    // Blended, whatever composition a previous call left on the painter.
    const QPainter::CompositionMode mode = painter->compositionMode();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(target, image);
    painter->setCompositionMode(mode);
    return TRUE;
}

} // namespace detail

} // namespace uilib
