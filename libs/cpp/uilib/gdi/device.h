#pragma once
// A GDI-like device layer over Qt: fonts, brushes, pens and bitmaps are 32-bit handles of
// one table, a device context draws through QPainter onto the bitmap selected into it (a
// memory context) or onto the painter of a paint event, and the system colours come from
// the application's palette. Window and toolbar code written against device contexts
// draws through it; the bridges at the end hand the results to Qt widgets.
#include "com/font.h"

#include <QFont>
#include <QImage>

class QPainter;
class QWidget;

namespace uilib
{

using HGDIOBJ = uint32_t;
using HBITMAP = uint32_t;
using HBRUSH = uint32_t;
using HPEN = uint32_t;
using HICON = uint32_t;
using HIMAGELIST = uint32_t;
using COLORREF = DWORD; // 0x00BBGGRR

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c)
{
    return int(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c)
{
    return int((c >> 16) & 0xFF);
}

// a * b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    LONG lfHeight; // below 0: character height in pixels
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    OLECHAR lfFaceName[LF_FACESIZE];
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // above 0: rows bottom up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1]; // as many as the header says
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCINVERT = 0x00660046; // source XOR destination: drawing twice restores

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int BLACK_PEN = 7;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_GUI_FONT = 17;

// Device capabilities.
constexpr int TECHNOLOGY = 2;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// Printers: the whole sheet and where the printable area (HORZRES x VERTRES) starts on it,
// in device pixels; 0 on other devices.
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// Kinds of device (TECHNOLOGY): a painter on a picture recording is a metafile, one on a
// PDF or printer a printer, everything else the display.
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;

// System colours.
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// Mapping modes: MM_TEXT draws in device pixels; MM_ANISOTROPIC maps logical units through
// the window and viewport extents and origins (1440 x 1440 onto LOGPIXELSX x LOGPIXELSY
// makes one logical unit a twip).
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// Where the reference point of a text lies.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

constexpr UINT ETO_OPAQUE = 2;  // the rectangle is filled with the background colour
constexpr UINT ETO_CLIPPED = 4; // the text is clipped to the rectangle

// Clip results.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

COLORREF GetSysColor(int index);
// A colour with the high bit set names a system colour by its low byte (as automation
// clients pass them); it is that colour, any other is itself.
COLORREF ResolveColor(COLORREF color);

HFONT CreateFontIndirectW(const LOGFONTW* font);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
// A bitmap of the screen's colour depth, black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HGDIOBJ GetStockObject(int index);
// LOGFONTW of a font, BITMAP of a bitmap; the bytes written, 0 for an unknown handle.
int GetObjectW(HGDIOBJ object, int size, void* buffer);
// Stock objects stay; false for an unknown handle.
BOOL DeleteObject(HGDIOBJ object);

// The screen's context (window null) or a window's, for measuring; drawing on it does
// nothing, as Qt paints windows only in their paint events.
HDC GetDC(QWidget* window);
int ReleaseDC(QWidget* window, HDC dc);
// A memory context; it draws once a bitmap is selected into it.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// The object of the same kind that was selected, or 0 for an unknown handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
int GetDeviceCaps(HDC dc, int index);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
BOOL TextOutW(HDC dc, int x, int y, LPCOLESTR text, int count);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
// Outlined with the pen, filled with the brush; right and bottom are outside.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
COLORREF GetPixel(HDC dc, int x, int y); // 0xFFFFFFFF outside
// On a memory context only: the colour set, 0xFFFFFFFF outside or without a bitmap.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// Draws device-independent pixels (1, 4, 8, 24 or 32 bits, uncompressed) one to one or
// stretched; the lines drawn, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
// SRCCOPY copies; SRCINVERT combines source and destination by exclusive or.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
// The source rectangle of a memory context scaled into the destination rectangle (each in
// its context's logical units); copies only.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);

// Mapping. Sizes and origins: the previous ones go to the optional out arguments.
int SetMapMode(HDC dc, int mode); // the previous mode, 0 for an unknown context
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// Clipping, in logical units; results NULLREGION, SIMPLEREGION or 0 for an unknown context.
// Only the null region can be selected: it removes the clip.
using HRGN = uint32_t;
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, RECT* rect); // the whole surface when nothing clips

// Selected objects, colours, modes, mapping, clip and position; the level saved, 0 on
// failure. RestoreDC takes a level or, below 0, how many levels back.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int level);

UINT SetTextAlign(HDC dc, UINT align); // the previous alignment
// Text at a reference point placed by the text alignment; with ETO_OPAQUE the rectangle is
// filled with the background colour first, with ETO_CLIPPED the text is clipped to it.
// Character spacing comes from the font (`dx` is not used).
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCOLESTR text, UINT count,
                 const int* dx);
// The size of the text in the selected font, in logical units.
BOOL GetTextExtentPoint32W(HDC dc, LPCOLESTR text, int count, SIZE* size);
// Connected lines with the selected pen; a pen of width 0 is one device pixel wide at
// any mapping. The last point is not drawn.
BOOL Polyline(HDC dc, const POINT* points, int count);

// A context that draws on a one-page PDF file of the given size in device pixels at the
// resolution, through the one writer of users' files: the file is in place, whole, once DeleteDC
// has run and said TRUE; a DeleteDC that says FALSE (a full disk) leaves the file there as it
// was. 0 when the file cannot be made (a read-only file, no such folder).
HDC CreatePdfDC(const QString& path, int width, int height, int dpi);

// Icons: an image with its transparency behind a handle of the same table; 0 is no icon.
// DestroyIcon is false for an unknown handle or one that is not an icon.
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
// The icon at its own size (width and height 0) or scaled to the size given, blended by
// its transparency; false for an unknown icon or context.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height);

// Image lists: pictures of one size behind a handle of the same table (0 is no list).
// Pictures of another size are fitted in, centred. ImageList_Add cuts a bitmap into pictures
// of the list's width, `transparent` (CLR_NONE: none) becoming see-through. Adding answers
// the index of the (first) new picture, -1 on failure.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_SELECTED = 0x0004; // blended with the highlight colour
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon); // index -1 appends
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon)
{
    return ImageList_ReplaceIcon(list, -1, icon);
}
int ImageList_Add(HIMAGELIST list, HBITMAP strip, COLORREF transparent);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags); // a new icon the caller destroys

// Bridges to Qt.
// A context that draws through the painter of a paint event until DeleteDC.
HDC CreatePainterDC(QPainter& painter);
QFont FontFromHandle(HFONT font);   // the application font for an unknown handle
QImage BitmapImage(HBITMAP bitmap); // null for an unknown handle
HBITMAP CreateBitmapFromImage(const QImage& image);
HICON CreateIconFromImage(const QImage& image); // 0 for a null image
QImage IconImage(HICON icon);                   // null for an unknown handle or a non-icon

} // namespace uilib
