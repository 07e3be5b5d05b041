/*
 * Emulates GDI device contexts and objects on top of Qt. Fonts, brushes, pens, bitmaps and icons
 * live in one process-wide table keyed by handle, while stock handles carry the high bit and are
 * built afresh by StockObject on each lookup. A context copies the values of the objects selected
 * into it and keeps its mapping and clip. It opens a QPainter only when drawing needs one: on a
 * memory bitmap, a printer, a PDF writer, or a painter handed in by the caller. The Apply
 * functions push pen, brush, font and clip into that painter only when they differ from what was
 * last set, and DeleteDC ends the painting and commits a PDF file.
 */
#include "uilib/gdi/device.h"

#include "com/utf.h"
#include "uilib/gdi/device_state.h"
#include "userfile/user_file_device.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace uilib
{

using namespace detail;

namespace detail
{

namespace
{

// Stock objects have fixed handles and are never deleted.
constexpr HGDIOBJ kStockBase = 0x80000000u;
// Carries the stock bit, so Lookup answers it through StockObject with a fresh 1 x 1 black image;
// OpenPainter refuses to draw on it, so a memory context draws nothing until a real bitmap is
// selected.
constexpr HBITMAP kDefaultBitmap = kStockBase | 0x100; // what a new memory context holds

// Height is negative, as a character height in pixels: 9 pt at 96 dpi gives 9 * 96 / 72 = 12, so
// lfHeight -12; a 16 px font at 96 dpi goes to 12 pt and back to -16. The face is cut to
// LF_FACESIZE - 1 characters so the zeroed struct keeps its terminator.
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

// Fonts are built from the application's current font at the current screen DPI, so a stock font
// handle can answer differently after either changes. Handles outside the switch give nullopt,
// which makes GetStockObject return 0 and DeleteObject FALSE.
std::optional<GdiObject> StockObject(HGDIOBJ handle)
{
    switch (handle) {
    case kStockBase | WHITE_BRUSH:
        return BrushObject{0xFFFFFF};
    case kStockBase | BLACK_BRUSH:
        return BrushObject{0};
    case kStockBase | NULL_BRUSH:
        return BrushObject{0, true};
    case kStockBase | BLACK_PEN:
        return PenObject{PS_SOLID, 1, 0};
    case kStockBase | SYSTEM_FONT:
    case kStockBase | DEVICE_DEFAULT_FONT:
    case kStockBase | DEFAULT_GUI_FONT:
        return FontObject{LogFontOf(QApplication::font(), ScreenDpi(true))};
    case kStockBase | ANSI_FIXED_FONT:
        return FontObject{LogFontOf(QFontDatabase::systemFont(QFontDatabase::FixedFont), ScreenDpi(true))};
    case kDefaultBitmap: {
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(Qt::black);
        return BitmapObject{one};
    }
    default:
        return std::nullopt;
    }
}

// floor(a / b + 1/2) for b > 0: rounding that does not depend on where the origin lies.
int RoundDiv(int64_t a, int64_t b)
{
    // A negative divisor is turned positive with the dividend negated, which leaves the quotient
    // unchanged.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    const int64_t n = 2 * a + b;
    const int64_t d = 2 * b;
    // For negative n the ceiling of -n / d is negated, giving the floor; so a = 5, b = 2 gives 3
    // (2.5 up) and a = -5, b = 2 gives -2 (-2.5 up), halves always rounding towards plus infinity.
    return int(n >= 0 ? n / d : -((-n + d - 1) / d));
}

// Marks the font stale so the next Metrics call recomputes its pixel height and cache entry;
// needed after any change of font, map mode, extents or restored state.
void FontChanged(DeviceContext& device)
{
    device.fontReady = false;
}

} // namespace

Tables& tables()
{
    // Never destroyed: objects owned by other static objects are deleted at exit after
    // any static table would be gone.
    static Tables* t = new Tables;
    return *t;
}

// Fonts are measured against the printer when there is one; a null device makes QFontMetrics
// measure for the screen.
const QPaintDevice* MeasureDevice(const DeviceContext& device)
{
    return device.printer;
}

// Alpha is dropped: COLORREF holds only red, green and blue.
COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Falls back to 96 when there is no GUI application or no primary screen.
int ScreenDpi(bool vertical)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen())
            return int(std::lround(vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX()));
    return 96;
}

// A zero height keeps Qt's default size; either sign is taken as a magnitude of at least one
// pixel. A zero weight means FW_NORMAL.
QFont QFontOf(const LOGFONTW& log, int pixelHeight)
{
    QFont font(QString::fromUtf16(log.lfFaceName));
    if (pixelHeight != 0)
        font.setPixelSize(std::max(1, std::abs(pixelHeight)));
    font.setWeight(QFont::Weight(std::clamp(int(log.lfWeight ? log.lfWeight : FW_NORMAL), 1, 1000)));
    font.setItalic(log.lfItalic);
    font.setUnderline(log.lfUnderline);
    font.setStrikeOut(log.lfStrikeOut);
    return font;
}

// Returns a copy of the table's object, so callers keep the values even after the handle is
// deleted.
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
    // Objects and contexts share one counter, so a handle never names entries in both tables and
    // is never reused. Counter handles must stay below kStockBase, since Lookup and DeleteObject
    // take any handle with that bit as a stock one.
    const HGDIOBJ handle = t.next++;
    t.objects.emplace(handle, std::move(object));
    return handle;
}

// The pointer stays valid while other contexts are added or removed, but not after this context's
// own entry is erased.
DeviceContext* Device(HDC dc)
{
    const auto found = tables().devices.find(dc);
    return found == tables().devices.end() ? nullptr : &found->second;
}

// Every new context starts with the default GUI font, the white brush and the black pen, whatever
// the passed context held.
HDC AddDevice(DeviceContext context)
{
    Tables& t = tables();
    const HDC handle = t.next++;
    context.font = kStockBase | DEFAULT_GUI_FONT;
    context.fontLog = std::get<FontObject>(*StockObject(context.font)).log;
    context.brush = kStockBase | WHITE_BRUSH;
    context.pen = kStockBase | BLACK_PEN;
    t.devices.emplace(handle, std::move(context));
    return handle;
}

// MM_TEXT only translates. Otherwise the offset is scaled by viewport over window extent: window
// origin 0, extents 1000 and 96, viewport origin 10 and x 500 give RoundDiv(48000, 1000) = 48,
// then 58. SetExtent refuses zero extents, so the division is defined.
int MapX(const Mapping& m, int x)
{
    if (m.mode == MM_TEXT)
        return x - m.windowOrg.x + m.viewportOrg.x;
    return RoundDiv(int64_t(x - m.windowOrg.x) * m.viewportExt.cx, m.windowExt.cx) + m.viewportOrg.x;
}

int MapY(const Mapping& m, int y)
{
    if (m.mode == MM_TEXT)
        return y - m.windowOrg.y + m.viewportOrg.y;
    return RoundDiv(int64_t(y - m.windowOrg.y) * m.viewportExt.cy, m.windowExt.cy) + m.viewportOrg.y;
}

// Scales only and ignores origins; DPtoLP adds the origins around it.
int UnmapWidth(const Mapping& m, int width)
{
    return m.mode == MM_TEXT ? width : RoundDiv(int64_t(width) * m.windowExt.cx, m.viewportExt.cx);
}

int UnmapHeight(const Mapping& m, int height)
{
    return m.mode == MM_TEXT ? height : RoundDiv(int64_t(height) * m.windowExt.cy, m.viewportExt.cy);
}

// Sorts the edges, so a flipped axis (negative extent) still yields a rectangle of positive size
// with the right and bottom edges exclusive.
QRect MapRect(const Mapping& m, const RECT& r)
{
    int left = MapX(m, r.left), right = MapX(m, r.right);
    int top = MapY(m, r.top), bottom = MapY(m, r.bottom);
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return QRect(left, top, right - left, bottom - top);
}

// Reuses a painter already open. Otherwise it begins one on the printer, which stays until
// DeleteDC, or on the bitmap image held in the table. A screen context, or a memory one holding
// the default or a missing bitmap, gets null and has nothing to draw on. A new painter has default
// state, so the Set flags are cleared for the Apply functions to push everything again.
QPainter* OpenPainter(DeviceContext& device)
{
    if (device.painter)
        return device.painter;
    if (device.printer && device.printerOutput) {
        // The first drawing begins the print job; DeleteDC ends it.
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(device.printer))
            return nullptr;
        device.ownPainter = std::move(painter);
        device.painter = device.ownPainter.get();
        device.penSet = device.brushSet = device.fontSet = device.clipSet = false;
        return device.painter;
    }
    if (!device.memory || device.bitmap == kDefaultBitmap)
        return nullptr;
    auto found = tables().objects.find(device.bitmap);
    if (found == tables().objects.end())
        return nullptr;
    auto* bitmap = std::get_if<BitmapObject>(&found->second);
    if (!bitmap)
        return nullptr;
    device.ownPainter = std::make_unique<QPainter>(&bitmap->image);
    device.painter = device.ownPainter.get();
    device.penSet = device.brushSet = device.fontSet = device.clipSet = false;
    return device.painter;
}

// Ends only painters this context owns on memory bitmaps: PDF and printer painters last until
// DeleteDC, and an external painter is not owned. The next drawing reopens one through
// OpenPainter.
void ClosePainter(DeviceContext& device)
{
    if (!device.ownPainter || device.pdf || device.printer)
        return;
    device.ownPainter->end();
    device.ownPainter.reset();
    device.painter = nullptr;
}

// Must run before a bitmap's image is erased or copied, because an open painter points into the
// table entry.
void ClosePaintersOn(HBITMAP bitmap)
{
    for (auto& [handle, device] : tables().devices)
        if (device.memory && device.bitmap == bitmap)
            ClosePainter(device);
}

// Skips setPen when nothing changed. The pen is cosmetic, so its width stays in device pixels
// under any painter transform.
void ApplyPen(DeviceContext& device, const QColor& color, int width, Qt::PenStyle style)
{
    if (device.penSet && device.penColor == color && device.penWidth == width && device.penStyle == style)
        return;
    if (style == Qt::NoPen) {
        device.painter->setPen(Qt::NoPen);
    } else {
        QPen pen(color, width);
        pen.setStyle(style);
        pen.setCosmetic(true);
        device.painter->setPen(pen);
    }
    device.penSet = true;
    device.penColor = color;
    device.penWidth = width;
    device.penStyle = style;
}

// Styles other than null, dash and dot are drawn solid.
void ApplySelectedPen(DeviceContext& device)
{
    const PenObject& p = device.penValue;
    const Qt::PenStyle style = p.style == PS_NULL   ? Qt::NoPen
                               : p.style == PS_DASH ? Qt::DashLine
                               : p.style == PS_DOT  ? Qt::DotLine
                                                    : Qt::SolidLine;
    // Width 0 is one device pixel whatever the mapping; wider pens scale with it.
    int width = 1;
    // Only the x extents scale the width, taken as magnitudes: width 30 with extents 96 and 1000
    // gives RoundDiv(2880, 1000) = 3, and width 10 gives 1 (0.96 rounded, floored at 1).
    if (p.width > 0 && device.mapping.mode != MM_TEXT)
        width = std::max(1, RoundDiv(int64_t(p.width) * std::abs(device.mapping.viewportExt.cx),
                                     std::abs(device.mapping.windowExt.cx)));
    else if (p.width > 0)
        width = p.width;
    ApplyPen(device, ToQColor(p.color), width, style);
}

// Two hollow brushes count as equal whatever their colour.
void ApplyBrush(DeviceContext& device, bool hollow, const QColor& color)
{
    if (device.brushSet && device.brushHollow == hollow && (hollow || device.brushColor == color))
        return;
    device.painter->setBrush(hollow ? QBrush(Qt::NoBrush) : QBrush(color));
    device.brushSet = true;
    device.brushHollow = hollow;
    device.brushColor = color;
}

const QFontMetrics& Metrics(DeviceContext& device)
{
    if (!device.fontReady) {
        // In an anisotropic mapping the height is scaled by the y extents as magnitudes, so it
        // becomes positive; in MM_TEXT it keeps its sign, which QFontOf ignores.
        int pixels = device.fontLog.lfHeight;
        if (pixels != 0 && device.mapping.mode != MM_TEXT)
            pixels = RoundDiv(int64_t(std::abs(pixels)) * std::abs(device.mapping.viewportExt.cy),
                              std::abs(device.mapping.windowExt.cy));
        const DeviceContext::FontEntry* found = nullptr;
        // An entry matches only on the same pixel height and the same LOGFONT bytes, including
        // those after the face's terminator.
        for (const auto& entry : device.fonts)
            if (entry->pixels == pixels && std::memcmp(&entry->log, &device.fontLog, sizeof(LOGFONTW)) == 0)
                found = entry.get();
        if (!found) {
            // At 16 entries the oldest inserted goes first; a hit does not move an entry, so this
            // is first-in first-out. Entries are held by pointer so that current stays valid when
            // the vector grows.
            if (device.fonts.size() >= 16)
                device.fonts.erase(device.fonts.begin());
            const QFont font = QFontOf(device.fontLog, pixels);
            device.fonts.push_back(std::make_unique<DeviceContext::FontEntry>(DeviceContext::FontEntry{
                device.fontLog, pixels, font, QFontMetrics(font, MeasureDevice(device))}));
            found = device.fonts.back().get();
        }
        // A different entry means the painter's font and the one-text width cache are out of date.
        if (found != device.current) {
            device.current = found;
            device.fontSet = false;
            device.measuredWidth = -1;
        }
        device.fontReady = true;
    }
    return device.current->metrics;
}

// Caches only the last text measured; a font change clears it through measuredWidth = -1.
int TextWidth(DeviceContext& device, const QString& text)
{
    const QFontMetrics& metrics = Metrics(device);
    if (device.measuredWidth < 0 || device.measuredText != text) {
        device.measuredText = text;
        device.measuredWidth = metrics.horizontalAdvance(text);
    }
    return device.measuredWidth;
}

// Metrics runs first so current matches the selected font. Like the other Apply functions, this
// needs an open painter.
void ApplyFont(DeviceContext& device)
{
    Metrics(device);
    if (device.fontSet)
        return;
    device.painter->setFont(device.current->qfont);
    device.fontSet = true;
}

// nullopt turns clipping off; an empty rectangle, as IntersectClipRect stores, clips everything.
void ApplyClip(DeviceContext& device, const std::optional<QRect>& clip)
{
    if (device.clipSet && device.painterClip == clip)
        return;
    if (clip)
        device.painter->setClipRect(*clip);
    else
        device.painter->setClipping(false);
    device.clipSet = true;
    device.painterClip = clip;
}

} // namespace detail

// Rounds halves away from zero, unlike RoundDiv: MulDiv(5, 1, 2) is 3 and MulDiv(-5, 1, 2) is -3.
// A zero divisor gives -1.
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

// Read from the application palette at each call, so colours follow palette changes. Unlisted
// indexes give black.
COLORREF GetSysColor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_WINDOW:
        return FromQColor(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT:
        return FromQColor(palette.color(QPalette::Text));
    case COLOR_HIGHLIGHT:
        return FromQColor(palette.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return FromQColor(palette.color(QPalette::HighlightedText));
    case COLOR_BTNFACE:
        return FromQColor(palette.color(QPalette::Button));
    case COLOR_BTNSHADOW:
        return FromQColor(palette.color(QPalette::Dark));
    case COLOR_GRAYTEXT:
        return FromQColor(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_BTNTEXT:
        return FromQColor(palette.color(QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT:
        return FromQColor(palette.color(QPalette::Light));
    // Captions: the active one in the selection's colours, an inactive one in the muted
    // colours of a disabled selection.
    case COLOR_ACTIVECAPTION:
        return FromQColor(palette.color(QPalette::Active, QPalette::Highlight));
    case COLOR_CAPTIONTEXT:
        return FromQColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_INACTIVECAPTION:
        return FromQColor(palette.color(QPalette::Mid));
    case COLOR_INACTIVECAPTIONTEXT:
        return FromQColor(palette.color(QPalette::Light));
    default:
        return 0;
    }
}

// The high bit marks a system colour whose index is in the low byte, as 0x80000000 | COLOR_WINDOW
// gives the palette's base colour; otherwise the top byte is cleared.
COLORREF ResolveColor(COLORREF color)
{
    return (color & 0x80000000u) ? GetSysColor(int(color & 0xFF)) : COLORREF(color & 0xFFFFFF);
}

// The LOGFONT is copied into the table; a null pointer gives handle 0.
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

// The context is ignored: every bitmap is 32-bit RGB and starts black. Non-positive sizes or a
// failed allocation give 0.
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

// The handle is the index with the stock bit; indexes without a stock object give 0.
HGDIOBJ GetStockObject(int index)
{
    return StockObject(kStockBase | HGDIOBJ(index)) ? kStockBase | HGDIOBJ(index) : 0;
}

// Answers only fonts and bitmaps; a buffer too small gets nothing written and 0, as do brushes,
// pens and icons.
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

// Deleting a known stock object reports success but changes nothing. Icons and image lists are
// refused here (DestroyIcon takes icons). Painters on a bitmap are closed before its image goes.
// Contexts that selected the object keep their copied values, though their handle no longer
// resolves.
BOOL DeleteObject(HGDIOBJ object)
{
    if (object & kStockBase)
        return StockObject(object) ? TRUE : FALSE;
    const auto found = tables().objects.find(object);
    if (found == tables().objects.end() || std::holds_alternative<IconObject>(found->second) ||
        std::holds_alternative<ImageListObject>(found->second))
        return FALSE;
    ClosePaintersOn(object);
    tables().objects.erase(found);
    return TRUE;
}

// Goes through the image, so an unknown icon gives a null image and handle 0.
HICON CopyIcon(HICON icon)
{
    return CreateIconFromImage(IconImage(icon));
}

BOOL DestroyIcon(HICON icon)
{
    const auto found = tables().objects.find(icon);
    if (found == tables().objects.end() || !std::holds_alternative<IconObject>(found->second))
        return FALSE;
    tables().objects.erase(found);
    return TRUE;
}

// A context with no drawing surface: OpenPainter gives it none. Its DPI comes from the widget, or
// from the screen without one.
HDC GetDC(QWidget* window)
{
    DeviceContext context;
    context.dpiX = window ? window->logicalDpiX() : ScreenDpi(false);
    context.dpiY = window ? window->logicalDpiY() : ScreenDpi(true);
    return AddDevice(std::move(context));
}

int ReleaseDC(QWidget*, HDC dc)
{
    return DeleteDC(dc) ? 1 : 0;
}

// Takes the DPI of the given context, or the screen's when it is unknown. It starts holding the
// default bitmap.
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
    return AddDevice(std::move(context));
}

// An external painter gets back the state saved by CreatePainterDC. A failed end of an owned
// painter counts only for a PDF context.
BOOL DeleteDC(HDC dc)
{
    DeviceContext* device = Device(dc);
    if (!device)
        return FALSE;
    bool done = true;
    if (device->external)
        device->painter->restore(); // the paint event's painter gets its state back
    else if (device->ownPainter)
        done = device->ownPainter->end() || !device->pdfFile;
    // A PDF context's file is in place only when its painting ended and every byte reached it.
    const std::shared_ptr<userfile::UserFileDevice> file = std::move(device->pdfFile);
    // The file was moved out so it outlives the erase: the context's writer and painter are gone
    // before Commit runs.
    tables().devices.erase(dc);
    if (file && done) {
        try {
            file->Commit();
        } catch (const userfile::WriteError&) {
            done = false;
        }
    }
    return done ? TRUE : FALSE;
}

// Returns the previous handle of that kind, or 0 when the context or object is unknown. Brush and
// pen values are copied. Bitmaps go only into memory contexts; selecting one closes the painter on
// the old bitmap so the next drawing opens on the new one.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DeviceContext* device = Device(dc);
    const auto found = Lookup(object);
    if (!device || !found)
        return 0;
    if (const auto* font = std::get_if<FontObject>(&*found)) {
        device->fontLog = font->log;
        FontChanged(*device);
        return std::exchange(device->font, object);
    }
    if (const auto* brush = std::get_if<BrushObject>(&*found)) {
        device->brushValue = *brush;
        return std::exchange(device->brush, object);
    }
    if (const auto* pen = std::get_if<PenObject>(&*found)) {
        device->penValue = *pen;
        return std::exchange(device->pen, object);
    }
    if (!device->memory || !std::holds_alternative<BitmapObject>(*found))
        return 0;
    ClosePainter(*device);
    return std::exchange(device->bitmap, object);
}

// A printer context is answered wholly by PrinterCaps.
int GetDeviceCaps(HDC dc, int index)
{
    const DeviceContext* device = Device(dc);
    if (!device)
        return 0;
    if (device->printer)
        return PrinterCaps(*device->printer, index);
    switch (index) {
    case LOGPIXELSX:
        return device->dpiX;
    case LOGPIXELSY:
        return device->dpiY;
    case BITSPIXEL:
        return 32;
    case TECHNOLOGY: {
        // A picture engine reports a metafile and a PDF engine a raster printer; anything else is
        // the display.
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
        // Uses the painter's device size, else the memory bitmap's size, else the primary
        // screen's; with none of these the result is 0.
        if (device->painter && device->painter->device())
            size = QSize(device->painter->device()->width(), device->painter->device()->height());
        else if (device->memory)
            size = BitmapImage(device->bitmap).size();
        else if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
                 app && app->primaryScreen())
            size = app->primaryScreen()->size();
        return index == HORZRES ? size.width() : size.height();
    }
    default:
        return 0;
    }
}

// Each setter returns the previous value; for an unknown context text and background colours give
// 0xFFFFFFFF and the others 0.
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

UINT SetTextAlign(HDC dc, UINT align)
{
    DeviceContext* device = Device(dc);
    return device ? std::exchange(device->textAlign, align) : 0;
}

// Only MM_TEXT and MM_ANISOTROPIC are kept; other modes give 0 and leave the mode as it was. The
// font's pixel height depends on the mapping, hence FontChanged.
int SetMapMode(HDC dc, int mode)
{
    DeviceContext* device = Device(dc);
    if (!device || (mode != MM_TEXT && mode != MM_ANISOTROPIC))
        return 0;
    FontChanged(*device);
    return std::exchange(device->mapping.mode, mode);
}

namespace
{

// Zero is refused because extents are divisors. The previous extent is reported even in MM_TEXT,
// where the new one is not stored.
BOOL SetExtent(HDC dc, int x, int y, SIZE* previous, SIZE Mapping::*which)
{
    DeviceContext* device = Device(dc);
    if (!device || x == 0 || y == 0)
        return FALSE;
    if (previous)
        *previous = device->mapping.*which;
    if (device->mapping.mode == MM_TEXT)
        return TRUE; // extents take effect only in MM_ANISOTROPIC
    device->mapping.*which = SIZE{x, y};
    FontChanged(*device);
    return TRUE;
}

// Origins are stored in any mode and do not scale, so the font stays valid.
BOOL SetOrigin(HDC dc, int x, int y, POINT* previous, POINT Mapping::*which)
{
    DeviceContext* device = Device(dc);
    if (!device)
        return FALSE;
    if (previous)
        *previous = device->mapping.*which;
    device->mapping.*which = POINT{x, y};
    return TRUE;
}

} // namespace

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous)
{
    return SetExtent(dc, x, y, previous, &Mapping::windowExt);
}
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous)
{
    return SetExtent(dc, x, y, previous, &Mapping::viewportExt);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return SetOrigin(dc, x, y, previous, &Mapping::windowOrg);
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return SetOrigin(dc, x, y, previous, &Mapping::viewportOrg);
}

// A count of zero succeeds without touching anything.
BOOL LPtoDP(HDC dc, POINT* points, int count)
{
    const DeviceContext* device = Device(dc);
    if (!device || !points || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = POINT{MapX(device->mapping, points[i].x), MapY(device->mapping, points[i].y)};
    return TRUE;
}

// Undoes MapX and MapY: the earlier 58 gives 48, then RoundDiv(48000, 96) = 500, then 500.
// Rounding can make a round trip inexact.
BOOL DPtoLP(HDC dc, POINT* points, int count)
{
    const DeviceContext* device = Device(dc);
    if (!device || !points || count < 0)
        return FALSE;
    const Mapping& m = device->mapping;
    for (int i = 0; i < count; ++i)
        points[i] = POINT{UnmapWidth(m, points[i].x - m.viewportOrg.x) + m.windowOrg.x,
                          UnmapHeight(m, points[i].y - m.viewportOrg.y) + m.windowOrg.y};
    return TRUE;
}

// The rectangle is mapped to device space and intersected with the current clip. Once empty it is
// stored as an empty rectangle, not nullopt, so it keeps clipping everything and later
// intersections stay empty.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    DeviceContext* device = Device(dc);
    if (!device)
        return 0;
    const QRect box = MapRect(device->mapping, RECT{left, top, right, bottom});
    device->clip = device->clip ? device->clip->intersected(box) : box;
    if (device->clip->isEmpty())
        device->clip = QRect(); // clips everything
    return device->clip->isEmpty() ? NULLREGION : SIMPLEREGION;
}

// Only a null region is taken, which removes the clip; any region handle gives 0 and leaves it.
int SelectClipRgn(HDC dc, HRGN region)
{
    DeviceContext* device = Device(dc);
    if (!device || region != 0)
        return 0;
    device->clip.reset();
    return SIMPLEREGION;
}

// Without a clip the box is the whole device, from GetDeviceCaps; it is returned in logical units
// through DPtoLP.
int GetClipBox(HDC dc, RECT* rect)
{
    DeviceContext* device = Device(dc);
    if (!device || !rect)
        return 0;
    QRect box;
    if (device->clip) {
        box = *device->clip;
    } else {
        const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
        box = QRect(0, 0, width, height);
    }
    POINT corners[2] = {{box.left(), box.top()}, {box.left() + box.width(), box.top() + box.height()}};
    DPtoLP(dc, corners, 2);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return box.isEmpty() ? NULLREGION : SIMPLEREGION;
}

// Saves handles, not values, and returns the new depth, counted from 1.
int SaveDC(HDC dc)
{
    DeviceContext* device = Device(dc);
    if (!device)
        return 0;
    device->saved.push_back(SavedState{device->font, device->brush, device->pen, device->textColor,
                                       device->backColor, device->backMode, device->textAlign,
                                       device->position, device->mapping, device->clip});
    return int(device->saved.size());
}

// A negative level counts back from the top: with depth 3, -1 restores level 3 and -2 level 2.
// That level and every one above it are dropped.
BOOL RestoreDC(HDC dc, int level)
{
    DeviceContext* device = Device(dc);
    if (!device)
        return FALSE;
    const int depth = int(device->saved.size());
    const int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth)
        return FALSE;
    const SavedState state = device->saved[size_t(target - 1)];
    device->saved.resize(size_t(target - 1));
    // Objects deleted since the save are not brought back.
    for (HGDIOBJ object : {state.font, state.brush, state.pen})
        SelectObject(dc, object);
    device->textColor = state.textColor;
    device->backColor = state.backColor;
    device->backMode = state.backMode;
    device->textAlign = state.textAlign;
    device->position = state.position;
    device->mapping = state.mapping;
    device->clip = state.clip;
    // The restored mapping and font both change the font's pixel height.
    FontChanged(*device);
    return TRUE;
}

// Wraps the caller's painter without owning it; save here pairs with the restore in DeleteDC. DPI
// is taken from the painter's device when there is one.
HDC CreatePainterDC(QPainter& painter)
{
    DeviceContext context;
    context.painter = &painter;
    context.external = true;
    painter.save();
    if (painter.device()) {
        context.dpiX = painter.device()->logicalDpiX();
        context.dpiY = painter.device()->logicalDpiY();
    }
    return AddDevice(std::move(context));
}

// Page size in points is pixels * 72 / dpi, so 1700 px at 200 dpi gives 612 pt. Zero margins put
// the drawing origin at the page corner. If the file cannot be opened or painting cannot begin,
// the result is 0 and nothing is committed.
HDC CreatePdfDC(const QString& path, int width, int height, int dpi)
{
    if (width <= 0 || height <= 0 || dpi <= 0)
        return 0;
    // The file is written through the one writer of users' files: the one there stays whole
    // until DeleteDC puts the whole new one in its place.
    std::shared_ptr<userfile::UserFileDevice> file;
    try {
        file = std::make_shared<userfile::UserFileDevice>(path.toStdString());
    } catch (const userfile::WriteError&) {
        return 0;
    }
    auto writer = std::make_unique<QPdfWriter>(file.get());
    writer->setResolution(dpi);
    writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    writer->setPageSize(QPageSize(QSizeF(width * 72.0 / dpi, height * 72.0 / dpi), QPageSize::Point));
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(writer.get()))
        return 0;
    DeviceContext context;
    context.dpiX = context.dpiY = dpi;
    context.painter = painter.get();
    context.ownPainter = std::move(painter);
    context.pdf = std::move(writer);
    context.pdfFile = std::move(file);
    return AddDevice(std::move(context));
}

// Unknown or non-font handles give the application font; lfHeight is used as a pixel height, and 0
// keeps Qt's default size.
QFont FontFromHandle(HFONT font)
{
    const auto found = Lookup(font);
    if (!found || !std::holds_alternative<FontObject>(*found))
        return QApplication::font();
    const LOGFONTW& log = std::get<FontObject>(*found).log;
    return QFontOf(log, log.lfHeight);
}

// Non-bitmaps give a null image; the default bitmap gives its 1 x 1 black one.
QImage BitmapImage(HBITMAP bitmap)
{
    ClosePaintersOn(bitmap); // a copy must not change with later drawing
    const auto found = Lookup(bitmap);
    if (!found || !std::holds_alternative<BitmapObject>(*found))
        return QImage();
    return std::get<BitmapObject>(*found).image;
}

// Converted to RGB32, so any alpha is lost, unlike icons.
HBITMAP CreateBitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return 0;
    return Add(BitmapObject{image.convertToFormat(QImage::Format_RGB32)});
}

// Icons keep their alpha, premultiplied.
HICON CreateIconFromImage(const QImage& image)
{
    if (image.isNull())
        return 0;
    return Add(IconObject{image.convertToFormat(QImage::Format_ARGB32_Premultiplied)});
}

// Searches the table directly, not through Lookup, so stock handles give a null image.
QImage IconImage(HICON icon)
{
    const auto found = tables().objects.find(icon);
    if (found == tables().objects.end())
        return QImage();
    const auto* iconObject = std::get_if<IconObject>(&found->second);
    return iconObject ? iconObject->image : QImage();
}

} // namespace uilib
