#include "uilib/gdi/device.h"

#include "com/utf.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace uilib {

namespace {

struct FontObject {
    LOGFONTW log;
};
struct BrushObject {
    COLORREF color;
    bool hollow = false;
};
struct PenObject {
    int style;
    int width;
    COLORREF color;
};
struct BitmapObject {
    QImage image;
};
using GdiObject = std::variant<FontObject, BrushObject, PenObject, BitmapObject>;

struct DeviceContext {
    QPainter* painter = nullptr;      // a paint event's
    bool memory = false;              // draws on the selected bitmap
    HBITMAP bitmap = 0;
    HFONT font = 0;
    HBRUSH brush = 0;
    HPEN pen = 0;
    COLORREF textColor = 0;
    COLORREF backColor = 0xFFFFFF;
    int backMode = OPAQUE;
    QPoint position;
    int dpiX = 96;
    int dpiY = 96;
};

// Stock objects have fixed handles and are never deleted.
constexpr HGDIOBJ kStockBase = 0x80000000u;
constexpr HBITMAP kDefaultBitmap = kStockBase | 0x100; // what a new memory context holds

struct Tables {
    std::map<HGDIOBJ, GdiObject> objects;
    std::map<HDC, DeviceContext> devices;
    uint32_t next = 1;
};

Tables& tables()
{
    static Tables t;
    return t;
}

COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

int ScreenDpi(bool vertical)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen())
            return int(std::lround(vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX()));
    return 96;
}

LOGFONTW LogFontOf(const QFont& font, int dpi)
{
    LOGFONTW log{};
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / dpi;
    log.lfHeight = -LONG(std::lround(points * dpi / 72.0));
    log.lfWeight = LONG(font.weight());
    log.lfItalic = font.italic();
    log.lfUnderline = font.underline();
    log.lfStrikeOut = font.strikeOut();
    log.lfCharSet = BYTE(DEFAULT_CHARSET);
    const std::u16string face = com::ToUtf16(font.family().toStdString());
    const size_t n = std::min(face.size(), size_t(LF_FACESIZE - 1));
    std::copy_n(face.data(), n, log.lfFaceName);
    return log;
}

QFont QFontOf(const LOGFONTW& log)
{
    QFont font(QString::fromUtf16(log.lfFaceName));
    if (log.lfHeight != 0)
        font.setPixelSize(std::max(1, int(std::abs(log.lfHeight))));
    font.setWeight(QFont::Weight(std::clamp(int(log.lfWeight ? log.lfWeight : FW_NORMAL), 1, 1000)));
    font.setItalic(log.lfItalic);
    font.setUnderline(log.lfUnderline);
    font.setStrikeOut(log.lfStrikeOut);
    return font;
}

std::optional<GdiObject> StockObject(HGDIOBJ handle)
{
    switch (handle) {
    case kStockBase | WHITE_BRUSH: return BrushObject{0xFFFFFF};
    case kStockBase | BLACK_BRUSH: return BrushObject{0};
    case kStockBase | NULL_BRUSH: return BrushObject{0, true};
    case kStockBase | BLACK_PEN: return PenObject{PS_SOLID, 1, 0};
    case kStockBase | DEFAULT_GUI_FONT: return FontObject{LogFontOf(QApplication::font(), ScreenDpi(true))};
    case kDefaultBitmap: {
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(Qt::black);
        return BitmapObject{one};
    }
    default: return std::nullopt;
    }
}

// The object behind a handle (stock objects made afresh), or none.
std::optional<GdiObject> Lookup(HGDIOBJ handle)
{
    if (handle & kStockBase)
        return StockObject(handle);
    const auto found = tables().objects.find(handle);
    if (found == tables().objects.end())
        return std::nullopt;
    return found->second;
}

HGDIOBJ Add(GdiObject object)
{
    Tables& t = tables();
    const HGDIOBJ handle = t.next++;
    t.objects.emplace(handle, std::move(object));
    return handle;
}

DeviceContext* Device(HDC dc)
{
    const auto found = tables().devices.find(dc);
    return found == tables().devices.end() ? nullptr : &found->second;
}

HDC AddDevice(DeviceContext context)
{
    Tables& t = tables();
    const HDC handle = t.next++;
    context.font = kStockBase | DEFAULT_GUI_FONT;
    context.brush = kStockBase | WHITE_BRUSH;
    context.pen = kStockBase | BLACK_PEN;
    t.devices.emplace(handle, context);
    return handle;
}

// Runs `draw` with a painter on the context's surface, set up with its pen, brush and
// font; false when the context has nothing to draw on.
template <class Draw>
bool Paint(HDC dc, Draw&& draw)
{
    DeviceContext* device = Device(dc);
    if (!device)
        return false;
    std::optional<QPainter> own;
    QPainter* painter = device->painter;
    if (!painter) {
        if (!device->memory || device->bitmap == kDefaultBitmap)
            return false;
        auto found = tables().objects.find(device->bitmap);
        if (found == tables().objects.end())
            return false;
        own.emplace(&std::get<BitmapObject>(found->second).image);
        painter = &*own;
    }
    painter->save();
    const auto pen = Lookup(device->pen);
    if (pen && std::holds_alternative<PenObject>(*pen)) {
        const auto& p = std::get<PenObject>(*pen);
        if (p.style == PS_NULL) {
            painter->setPen(Qt::NoPen);
        } else {
            QPen qpen(ToQColor(p.color), std::max(1, p.width));
            qpen.setStyle(p.style == PS_DASH ? Qt::DashLine : p.style == PS_DOT ? Qt::DotLine : Qt::SolidLine);
            qpen.setCosmetic(true);
            painter->setPen(qpen);
        }
    }
    const auto brush = Lookup(device->brush);
    if (brush && std::holds_alternative<BrushObject>(*brush)) {
        const auto& b = std::get<BrushObject>(*brush);
        painter->setBrush(b.hollow ? QBrush(Qt::NoBrush) : QBrush(ToQColor(b.color)));
    }
    painter->setFont(FontFromHandle(device->font));
    draw(*painter, *device);
    painter->restore();
    return true;
}

} // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * b;
    const int64_t half = std::abs(int64_t(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (std::abs(product) + half) / std::abs(int64_t(c));
    return int(negative ? -magnitude : magnitude);
}

COLORREF GetSysColor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_WINDOW: return FromQColor(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT: return FromQColor(palette.color(QPalette::Text));
    case COLOR_HIGHLIGHT: return FromQColor(palette.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return FromQColor(palette.color(QPalette::HighlightedText));
    case COLOR_BTNFACE: return FromQColor(palette.color(QPalette::Button));
    case COLOR_BTNSHADOW: return FromQColor(palette.color(QPalette::Dark));
    case COLOR_GRAYTEXT: return FromQColor(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_BTNTEXT: return FromQColor(palette.color(QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT: return FromQColor(palette.color(QPalette::Light));
    default: return 0;
    }
}

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    return font ? Add(FontObject{*font}) : 0;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return Add(BrushObject{color});
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    return Add(PenObject{style, width, color});
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return 0;
    image.fill(Qt::black);
    return Add(BitmapObject{std::move(image)});
}

HGDIOBJ GetStockObject(int index)
{
    return StockObject(kStockBase | HGDIOBJ(index)) ? kStockBase | HGDIOBJ(index) : 0;
}

int GetObjectW(HGDIOBJ object, int size, void* buffer)
{
    const auto found = Lookup(object);
    if (!found || !buffer)
        return 0;
    if (const auto* font = std::get_if<FontObject>(&*found)) {
        if (size < int(sizeof(LOGFONTW)))
            return 0;
        std::memcpy(buffer, &font->log, sizeof(LOGFONTW));
        return int(sizeof(LOGFONTW));
    }
    if (const auto* bitmap = std::get_if<BitmapObject>(&*found)) {
        if (size < int(sizeof(BITMAP)))
            return 0;
        BITMAP info{};
        info.bmWidth = bitmap->image.width();
        info.bmHeight = bitmap->image.height();
        info.bmWidthBytes = LONG(bitmap->image.bytesPerLine());
        info.bmPlanes = 1;
        info.bmBitsPixel = WORD(bitmap->image.depth());
        std::memcpy(buffer, &info, sizeof info);
        return int(sizeof info);
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (object & kStockBase)
        return StockObject(object) ? TRUE : FALSE;
    return tables().objects.erase(object) ? TRUE : FALSE;
}

HDC GetDC(QWidget* window)
{
    DeviceContext context;
    context.dpiX = window ? window->logicalDpiX() : ScreenDpi(false);
    context.dpiY = window ? window->logicalDpiY() : ScreenDpi(true);
    return AddDevice(context);
}

int ReleaseDC(QWidget*, HDC dc)
{
    return tables().devices.erase(dc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC dc)
{
    DeviceContext context;
    if (const DeviceContext* base = Device(dc)) {
        context.dpiX = base->dpiX;
        context.dpiY = base->dpiY;
    } else {
        context.dpiX = ScreenDpi(false);
        context.dpiY = ScreenDpi(true);
    }
    context.memory = true;
    context.bitmap = kDefaultBitmap;
    return AddDevice(context);
}

BOOL DeleteDC(HDC dc)
{
    return tables().devices.erase(dc) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DeviceContext* device = Device(dc);
    const auto found = Lookup(object);
    if (!device || !found)
        return 0;
    HGDIOBJ* slot = nullptr;
    if (std::holds_alternative<FontObject>(*found))
        slot = &device->font;
    else if (std::holds_alternative<BrushObject>(*found))
        slot = &device->brush;
    else if (std::holds_alternative<PenObject>(*found))
        slot = &device->pen;
    else if (device->memory)
        slot = &device->bitmap;
    if (!slot)
        return 0;
    return std::exchange(*slot, object);
}

int GetDeviceCaps(HDC dc, int index)
{
    const DeviceContext* device = Device(dc);
    if (!device)
        return 0;
    switch (index) {
    case LOGPIXELSX: return device->dpiX;
    case LOGPIXELSY: return device->dpiY;
    case BITSPIXEL: return 32;
    case TECHNOLOGY: {
        const QPaintEngine* engine = device->painter ? device->painter->paintEngine() : nullptr;
        if (engine && engine->type() == QPaintEngine::Picture)
            return DT_METAFILE;
        if (engine && engine->type() == QPaintEngine::Pdf)
            return DT_RASPRINTER;
        return DT_RASDISPLAY;
    }
    case HORZRES:
    case VERTRES: {
        QSize size;
        if (device->painter && device->painter->device())
            size = QSize(device->painter->device()->width(), device->painter->device()->height());
        else if (device->memory)
            size = BitmapImage(device->bitmap).size();
        else if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); app && app->primaryScreen())
            size = app->primaryScreen()->size();
        return index == HORZRES ? size.width() : size.height();
    }
    default: return 0;
    }
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    DeviceContext* device = Device(dc);
    return device ? std::exchange(device->textColor, color) : 0xFFFFFFFF;
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    DeviceContext* device = Device(dc);
    return device ? std::exchange(device->backColor, color) : 0xFFFFFFFF;
}

int SetBkMode(HDC dc, int mode)
{
    DeviceContext* device = Device(dc);
    return device ? std::exchange(device->backMode, mode) : 0;
}

BOOL TextOutW(HDC dc, int x, int y, LPCOLESTR text, int count)
{
    if (!text || count < 0)
        return FALSE;
    const QString line = QString::fromUtf16(text, count);
    return Paint(dc, [&](QPainter& painter, const DeviceContext& device) {
        const QFontMetrics metrics(painter.font());
        const QRect box(x, y, metrics.horizontalAdvance(line), metrics.height());
        if (device.backMode == OPAQUE)
            painter.fillRect(box, ToQColor(device.backColor));
        painter.setPen(ToQColor(device.textColor));
        painter.drawText(QPoint(x, y + metrics.ascent()), line);
    });
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    const auto found = Lookup(brush);
    if (!rect || !found || !std::holds_alternative<BrushObject>(*found))
        return 0;
    const auto& b = std::get<BrushObject>(*found);
    return Paint(dc, [&](QPainter& painter, const DeviceContext&) {
        if (!b.hollow)
            painter.fillRect(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)),
                             ToQColor(b.color));
    });
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    DeviceContext* device = Device(dc);
    if (!device)
        return FALSE;
    if (previous)
        *previous = POINT{device->position.x(), device->position.y()};
    device->position = QPoint(x, y);
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    DeviceContext* device = Device(dc);
    if (!device)
        return FALSE;
    const QPoint from = device->position;
    device->position = QPoint(x, y);
    // The end point itself is not drawn.
    return Paint(dc, [&](QPainter& painter, const DeviceContext&) {
        const QPoint to(x, y);
        if (from == to)
            return;
        const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
        if (from.x() == to.x() || from.y() == to.y())
            painter.drawLine(from, to - step);
        else
            painter.drawLine(from, to);
    });
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    return Paint(dc, [&](QPainter& painter, const DeviceContext&) {
        const QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
        if (painter.brush().style() != Qt::NoBrush)
            painter.fillRect(box, painter.brush());
        if (painter.pen().style() != Qt::NoPen) {
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        }
    });
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    const DeviceContext* device = Device(dc);
    if (!device || !device->memory)
        return 0xFFFFFFFF;
    const QImage image = BitmapImage(device->bitmap);
    if (!image.valid(x, y))
        return 0xFFFFFFFF;
    return FromQColor(image.pixelColor(x, y));
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD)
{
    if (!bits || !info || usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const int width = header.biWidth;
    const int height = std::abs(header.biHeight);
    const int depth = header.biBitCount;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB || width <= 0 || height <= 0 ||
        width > 1 << 15 || height > 1 << 15 || (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32))
        return 0;
    const size_t colours = depth <= 8 ? (header.biClrUsed ? std::min<size_t>(header.biClrUsed, 1u << depth) : 1u << depth) : 0;
    const RGBQUAD* table = info->bmiColors;
    const size_t stride = ((size_t(width) * depth + 31) / 32) * 4;
    const auto* rows = static_cast<const unsigned char*>(bits);

    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rows + stride * size_t(header.biHeight > 0 ? height - 1 - y : y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (depth > 8) {
                const unsigned char* p = row + size_t(x) * (depth / 8);
                out[x] = qRgb(p[2], p[1], p[0]);
                continue;
            }
            const size_t bit = size_t(x) * depth;
            const unsigned index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
            const RGBQUAD c = index < colours ? table[index] : RGBQUAD{0, 0, 0, 0};
            out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
    }
    const bool drawn = Paint(dc, [&](QPainter& painter, const DeviceContext&) {
        painter.drawImage(QRect(xDest, yDest, destWidth, destHeight), image, QRect(xSrc, ySrc, srcWidth, srcHeight));
    });
    return drawn ? srcHeight : 0;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD)
{
    const DeviceContext* from = Device(source);
    if (!from || !from->memory)
        return FALSE;
    const QImage image = BitmapImage(from->bitmap);
    return Paint(dest, [&](QPainter& painter, const DeviceContext&) {
        painter.drawImage(QPoint(x, y), image, QRect(xSrc, ySrc, width, height));
    });
}

HDC CreatePainterDC(QPainter& painter)
{
    DeviceContext context;
    context.painter = &painter;
    if (painter.device()) {
        context.dpiX = painter.device()->logicalDpiX();
        context.dpiY = painter.device()->logicalDpiY();
    }
    return AddDevice(context);
}

QFont FontFromHandle(HFONT font)
{
    const auto found = Lookup(font);
    if (!found || !std::holds_alternative<FontObject>(*found))
        return QApplication::font();
    return QFontOf(std::get<FontObject>(*found).log);
}

QImage BitmapImage(HBITMAP bitmap)
{
    const auto found = Lookup(bitmap);
    if (!found || !std::holds_alternative<BitmapObject>(*found))
        return QImage();
    return std::get<BitmapObject>(*found).image;
}

HBITMAP CreateBitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return 0;
    return Add(BitmapObject{image.convertToFormat(QImage::Format_RGB32)});
}

} // namespace uilib
