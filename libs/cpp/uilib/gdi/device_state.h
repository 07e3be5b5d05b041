#pragma once
// Inside the device layer: the object and context tables and the state a context keeps
// between calls. A context that draws keeps one QPainter open (its own on a selected
// bitmap or a PDF page, or a paint event's) and hands it pens, brushes, fonts and clips
// only when they change, so a paint pass costs the QPainter calls it makes and little more.
#include "uilib/gdi/device.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPdfWriter;
namespace userfile
{
class UserFileDevice;
}
class QPrinter;

namespace uilib::detail
{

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
// An icon shares the table with the drawing objects but is not one: DeleteObject and
// SelectObject leave it alone, DestroyIcon removes it.
struct IconObject {
    QImage image;
};
// An image list likewise: ImageList_Destroy removes it, the drawing calls leave it alone.
struct ImageListObject {
    int width;
    int height;
    std::vector<QImage> images; // each width x height, with transparency
};
using GdiObject = std::variant<FontObject, BrushObject, PenObject, BitmapObject, IconObject, ImageListObject>;

// Logical to device coordinates: device = (logical - window origin) * viewport extent /
// window extent + viewport origin, rounded to the nearest pixel.
struct Mapping {
    int mode = MM_TEXT;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
};

// What a SaveDC keeps.
struct SavedState {
    HFONT font;
    HBRUSH brush;
    HPEN pen;
    COLORREF textColor;
    COLORREF backColor;
    int backMode;
    UINT textAlign;
    POINT position;
    Mapping mapping;
    std::optional<QRect> clip;
};

struct DeviceContext {
    QPainter* painter = nullptr;                       // the painter drawn through, once open
    std::unique_ptr<QPainter> ownPainter;              // on the selected bitmap or the PDF page
    std::shared_ptr<userfile::UserFileDevice> pdfFile; // a PDF context's file, through the writer
    std::unique_ptr<QPdfWriter> pdf;                   // and its writer
    QPrinter* printer = nullptr;                       // a printer context's printer (not owned)
    bool printerOutput = false;                        // draws on the printer's pages, not only measures
    bool external = false;                             // draws through a paint event's painter
    bool memory = false;                               // draws on the selected bitmap
    HBITMAP bitmap = 0;
    HFONT font = 0;
    HBRUSH brush = 0;
    HPEN pen = 0;
    BrushObject brushValue{0xFFFFFF};
    PenObject penValue{PS_SOLID, 1, 0};
    LOGFONTW fontLog{};
    COLORREF textColor = 0;
    COLORREF backColor = 0xFFFFFF;
    int backMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position{0, 0};
    int dpiX = 96;
    int dpiY = 96;
    Mapping mapping;
    std::optional<QRect> clip; // in device pixels
    std::vector<SavedState> saved;

    // Derived from the selected font and the mapping; looked up again when either changes.
    // Fonts made once are kept, as cells switch between a few fonts all the time.
    struct FontEntry {
        LOGFONTW log;
        int pixels;
        QFont qfont;
        QFontMetrics metrics;
    };
    std::vector<std::unique_ptr<FontEntry>> fonts;
    bool fontReady = false;
    const FontEntry* current = nullptr;
    // The last text measured in that font: a cell is measured and then drawn.
    QString measuredText;
    int measuredWidth = -1;

    // What the open painter was last given.
    bool penSet = false;
    QColor penColor;
    int penWidth = 0;
    Qt::PenStyle penStyle = Qt::SolidLine;
    bool brushSet = false;
    bool brushHollow = false;
    QColor brushColor;
    bool fontSet = false;
    bool clipSet = false;
    std::optional<QRect> painterClip;
};

struct Tables {
    std::map<HGDIOBJ, GdiObject> objects;
    std::map<HDC, DeviceContext> devices;
    uint32_t next = 1;
};

Tables& tables();
DeviceContext* Device(HDC dc);
HDC AddDevice(DeviceContext context);
std::optional<GdiObject> Lookup(HGDIOBJ handle);
HGDIOBJ Add(GdiObject object);

COLORREF FromQColor(const QColor& c);
// Every colour reaches the device through here, system colours resolved.
inline QColor ToQColor(COLORREF color)
{
    const COLORREF c = ResolveColor(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
int ScreenDpi(bool vertical);
QFont QFontOf(const LOGFONTW& log, int pixelHeight);

int MapX(const Mapping& m, int x);
int MapY(const Mapping& m, int y);
// Device lengths back to logical ones.
int UnmapWidth(const Mapping& m, int width);
int UnmapHeight(const Mapping& m, int height);
QRect MapRect(const Mapping& m, const RECT& r); // device pixels [left, right) x [top, bottom)
// Draws the image blended by its transparency into the logical rectangle at (x, y) of
// width x height; false for an unknown context or one with nothing to draw on.
BOOL DrawImage(HDC dc, int x, int y, const QImage& image, int width, int height);

// The painter of a context with nothing of its state applied yet, or none when the context
// has nothing to draw on.
QPainter* OpenPainter(DeviceContext& device);
// GetDeviceCaps of a printer context.
int PrinterCaps(const QPrinter& printer, int index);
// The device fonts are measured on: the printer of a printer context, else the screen.
const QPaintDevice* MeasureDevice(const DeviceContext& device);
// Ends the context's own painter (its bitmap is read, replaced or deleted).
void ClosePainter(DeviceContext& device);
// Ends the painters of every context drawing on the bitmap.
void ClosePaintersOn(HBITMAP bitmap);
void ApplyPen(DeviceContext& device, const QColor& color, int width, Qt::PenStyle style);
void ApplySelectedPen(DeviceContext& device); // false-free: a null pen draws nothing
void ApplyBrush(DeviceContext& device, bool hollow, const QColor& color);
void ApplyFont(DeviceContext& device);
void ApplyClip(DeviceContext& device, const std::optional<QRect>& clip);
const QFontMetrics& Metrics(DeviceContext& device);
// The advance of the text in the selected font, in device pixels.
int TextWidth(DeviceContext& device, const QString& text);

} // namespace uilib::detail
