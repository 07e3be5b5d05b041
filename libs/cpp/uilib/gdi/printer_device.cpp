/*
 * Makes device contexts for a QPrinter and answers the queries GDI callers make of them. Device
 * capabilities come from the printer's page and paper rectangles, while text metrics and the face
 * name come from the context's selected font, measured on the printer. CreatePrinterDC registers a
 * context that holds the printer and its logical DPI. ResetDC changes the page layout and copy
 * settings and then reads the DPI again, which the metrics report back.
 */
#include "uilib/gdi/printer_device.h"

#include "uilib/gdi/device_state.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace uilib
{

using namespace detail;

namespace detail
{

int PrinterCaps(const QPrinter& printer, int index)
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // Both rectangles are in device pixels; the offsets are the page's corner less the paper's,
    // the unprintable margin, so a page left of 50 on paper left of 0 gives 50.
    switch (index) {
    case TECHNOLOGY:
        return DT_RASPRINTER;
    case LOGPIXELSX:
        return printer.logicalDpiX();
    case LOGPIXELSY:
        return printer.logicalDpiY();
    case BITSPIXEL:
        return 24;
    case HORZRES:
        return int(std::lround(page.width()));
    case VERTRES:
        return int(std::lround(page.height()));
    case PHYSICALWIDTH:
        return int(std::lround(paper.width()));
    case PHYSICALHEIGHT:
        return int(std::lround(paper.height()));
    case PHYSICALOFFSETX:
        return int(std::lround(page.left() - paper.left()));
    case PHYSICALOFFSETY:
        return int(std::lround(page.top() - paper.top()));
    // An index not handled here returns 0.
    default:
        return 0;
    }
}

} // namespace detail

HDC CreatePrinterDC(QPrinter* printer, bool forOutput)
{
    if (!printer || !printer->isValid())
        return 0;
    DeviceContext context;
    context.printer = printer;
    // When forOutput is false the context only measures.
    context.printerOutput = forOutput;
    context.dpiX = printer->logicalDpiX();
    context.dpiY = printer->logicalDpiY();
    return AddDevice(std::move(context));
}

BOOL ResetDC(HDC dc, const QPageLayout& layout, int copies, bool collate)
{
    DeviceContext* device = Device(dc);
    if (!device || !device->printer)
        return FALSE;
    if (!device->printer->setPageLayout(layout))
        return FALSE;
    // Copy counts below 1 become 1.
    device->printer->setCopyCount(std::max(1, copies));
    device->printer->setCollateCopies(collate);
    device->dpiX = device->printer->logicalDpiX();
    device->dpiY = device->printer->logicalDpiY();
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    DeviceContext* device = Device(dc);
    if (!device || !metrics)
        return FALSE;
    // Called for its effect: it settles device->current before it is read.
    Metrics(*device);
    const QFont& font = device->current->qfont;
    // Fractional metrics: a printer's rounding is its own, not the screen's.
    const QFontMetricsF m(font, const_cast<QPaintDevice*>(MeasureDevice(*device)));
    const QFontInfo info(font);
    *metrics = TEXTMETRICW{};
    metrics->tmAscent = LONG(std::lround(m.ascent()));
    metrics->tmDescent = LONG(std::lround(m.descent()));
    // Height is the sum of the rounded parts, so ascent plus descent always equals it exactly.
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    // The font's pixel size may be negative, hence the absolute value: a height of 19 with pixels
    // -16 leaves 3, and never less than 0.
    metrics->tmInternalLeading = std::max<LONG>(0, metrics->tmHeight - std::labs(device->current->pixels));
    metrics->tmExternalLeading = LONG(std::lround(std::max(0.0, m.leading())));
    metrics->tmAveCharWidth = LONG(std::lround(m.averageCharWidth()));
    metrics->tmMaxCharWidth = LONG(std::lround(m.maxWidth()));
    metrics->tmWeight = LONG(info.weight());
    metrics->tmItalic = info.italic();
    metrics->tmUnderlined = font.underline();
    metrics->tmStruckOut = font.strikeOut();
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    // In GDI a set TMPF_FIXED_PITCH bit means variable pitch, so it is set when the font is not
    // fixed pitch.
    metrics->tmPitchAndFamily =
        BYTE((info.fixedPitch() ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
    metrics->tmCharSet = BYTE(DEFAULT_CHARSET);
    metrics->tmDigitizedAspectX = device->dpiX;
    metrics->tmDigitizedAspectY = device->dpiY;
    return TRUE;
}

int GetTextFaceW(HDC dc, int count, OLECHAR* face)
{
    DeviceContext* device = Device(dc);
    if (!device || !face || count <= 0)
        return 0;
    Metrics(*device);
    const QString family = QFontInfo(device->current->qfont).family();
    // At most count - 1 characters are copied, then terminated: a 10-character family with count 5
    // gives 4 characters and returns 4.
    const int n = std::min<int>(int(family.size()), count - 1);
    std::copy_n(family.utf16(), n, face);
    face[n] = 0;
    return n;
}

} // namespace uilib
