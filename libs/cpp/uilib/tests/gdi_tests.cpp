/*
 * Runs the GDI-style drawing layer and the system-colour bitmap loaders against known pixels. Most
 * tests draw into memory contexts wrapped by MemoryDevice, then read the result back with
 * GetPixel, or through a QImage taken from the bitmap. They check return values on bad input:
 * stale handles, handles of the wrong kind, out-of-range points and damaged bitmap data. Objects
 * are created and deleted by hand in each test, and the order matters: a pen or bitmap is selected
 * out before it is deleted.
 */
#include "dib_fixture.h"
#include "uilib/gdi/device.h"
#include "uilib/gdi/sys_color_bitmap.h"
#include "userfile/tests/user_file_property.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

using namespace uilib;
using uilib::testing::MakeDib;

namespace
{

// A memory context with a fresh bitmap selected; both go at the end of the test.
struct MemoryDevice {
    // A context made from screen 0 starts with no bitmap of its own; the one created below gives
    // it 1:1 pixels.
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap;
    HGDIOBJ previous;
    MemoryDevice(int width, int height)
        : bitmap(CreateCompatibleBitmap(dc, width, height)), previous(SelectObject(dc, bitmap))
    {
    }
    // The original object is put back first, so that the bitmap is no longer selected when it is
    // deleted.
    ~MemoryDevice()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

} // namespace

TEST(uilibGdi, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    } cases[] = {{-11, 72, 96, -8}, {8, 96, 72, 11}, {-13, 72, 96, -10},
                 {5, 1, 2, 3},      {-5, 1, 2, -3},  {1, 1, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(uilibGdi, MemoryDeviceDrawsOnTheSelectedBitmap)
{
    MemoryDevice device(20, 10);
    // Nothing is drawn before a bitmap is selected.
    const HDC empty = CreateCompatibleDC(0);
    const RECT all{0, 0, 20, 10};
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // A context with no bitmap selected has nowhere to draw, so FillRect reports 0.
    EXPECT_EQ(FillRect(empty, &all, red), 0);
    DeleteDC(empty);

    EXPECT_NE(FillRect(device.dc, &all, red), 0);
    const HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    const HGDIOBJ oldPen = SelectObject(device.dc, blue);
    // A fresh context comes with the black stock pen selected.
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    MoveToEx(device.dc, 0, 5, nullptr);
    LineTo(device.dc, 10, 5); // the end point is not drawn
    EXPECT_EQ(GetPixel(device.dc, 15, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(device.dc, 9, 5), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(device.dc, 10, 5), RGB(255, 0, 0));
    // Column 20 is one past the 20-pixel-wide bitmap, so GetPixel returns 0xFFFFFFFF.
    EXPECT_EQ(GetPixel(device.dc, 20, 5), 0xFFFFFFFFu);
    SelectObject(device.dc, oldPen);

    // Bitmaps are copied between memory contexts one to one.
    MemoryDevice copy(20, 10);
    EXPECT_TRUE(BitBlt(copy.dc, 0, 0, 20, 10, device.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(copy.dc, 9, 5), RGB(0, 0, 255));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
    // The pen was already deleted by the line above, so the second delete fails.
    EXPECT_FALSE(DeleteObject(blue));
}

TEST(uilibGdi, AnInvertingBlitDrawnTwiceRestoresTheDestination)
{
    MemoryDevice mark(4, 1);
    MemoryDevice view(4, 1);
    const COLORREF marks[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(15, 15, 15)};
    const COLORREF content[4] = {RGB(90, 120, 200), RGB(90, 120, 200), RGB(255, 255, 255),
                                 RGB(240, 240, 240)};
    for (int x = 0; x < 4; ++x) {
        SetPixel(mark.dc, x, 0, marks[x]);
        SetPixel(view.dc, x, 0, content[x]);
    }
    // SRCINVERT XORs the mark into the view. 90, 120, 200 XOR white gives 165, 135, 55. Red on
    // white gives 0, 255, 255, and 15 XOR 240 gives 255 on each channel.
    EXPECT_TRUE(BitBlt(view.dc, 0, 0, 4, 1, mark.dc, 0, 0, SRCINVERT));
    const COLORREF inverted[4] = {RGB(90, 120, 200), RGB(165, 135, 55), RGB(0, 255, 255), RGB(255, 255, 255)};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(GetPixel(view.dc, x, 0), inverted[x]) << x << ": black leaves the pixel, white inverts it";
    // XOR is its own inverse, so a second identical blit brings back the original content.
    EXPECT_TRUE(BitBlt(view.dc, 0, 0, 4, 1, mark.dc, 0, 0, SRCINVERT));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(GetPixel(view.dc, x, 0), content[x]) << x;
}

TEST(uilibGdi, PixelsAreSetInPlaceAndStretchedBetweenContexts)
{
    MemoryDevice source(2, 2);
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, 2, 2};
    FillRect(source.dc, &all, white); // a painter is open on the bitmap now
    const QImage before = BitmapImage(source.bitmap);
    EXPECT_EQ(SetPixel(source.dc, 1, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(source.dc, 0, 1, RGB(0, 0, 255)), RGB(0, 0, 255));
    // x 2 is past the 2-pixel-wide bitmap, so nothing is set and the call returns 0xFFFFFFFF.
    EXPECT_EQ(SetPixel(source.dc, 2, 0, RGB(0, 0, 255)), 0xFFFFFFFFu);
    EXPECT_EQ(GetPixel(source.dc, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(before.pixelColor(1, 0), QColor(255, 255, 255)); // a copy taken earlier stays
    // Drawing after a pixel was set keeps it.
    const RECT corner{0, 0, 1, 1};
    const HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(source.dc, &corner, green);
    // The green fill covers only pixel 0, 0, so the red set at 1, 0 survives it.
    EXPECT_EQ(GetPixel(source.dc, 1, 0), RGB(255, 0, 0));

    // Each source pixel becomes a 2 x 2 block; a part of the source scales alike.
    MemoryDevice target(4, 4);
    EXPECT_TRUE(StretchBlt(target.dc, 0, 0, 4, 4, source.dc, 0, 0, 2, 2, SRCCOPY));
    const struct {
        int x, y;
        COLORREF expected;
    } cases[] = {{0, 0, RGB(0, 255, 0)}, {1, 1, RGB(0, 255, 0)}, {3, 0, RGB(255, 0, 0)},
                 {2, 1, RGB(255, 0, 0)}, {0, 3, RGB(0, 0, 255)}, {3, 3, RGB(255, 255, 255)}};
    for (const auto& c : cases)
        EXPECT_EQ(GetPixel(target.dc, c.x, c.y), c.expected) << c.x << "," << c.y;
    // A 1 by 1 source part, the red pixel, stretches over the whole 4 by 4 target.
    EXPECT_TRUE(StretchBlt(target.dc, 0, 0, 4, 4, source.dc, 1, 0, 1, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(target.dc, 3, 3), RGB(255, 0, 0));
    const HDC empty = CreateCompatibleDC(0);
    // A destination context with no bitmap makes StretchBlt fail.
    EXPECT_FALSE(StretchBlt(empty, 0, 0, 4, 4, source.dc, 0, 0, 2, 2, SRCCOPY));
    DeleteDC(empty);
    DeleteObject(white);
    DeleteObject(green);
}

TEST(uilibGdi, FontsKeepTheirDescriptionAndStockObjectsStay)
{
    LOGFONTW log{};
    // A negative height asks for a character height of 13 pixels, which comes back as a QFont
    // pixel size of 13.
    log.lfHeight = -13;
    log.lfWeight = FW_BOLD;
    log.lfItalic = 1;
    std::u16string(u"DejaVu Sans").copy(log.lfFaceName, LF_FACESIZE - 1);
    const HFONT font = CreateFontIndirectW(&log);
    LOGFONTW back{};
    ASSERT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"DejaVu Sans");
    const QFont qfont = FontFromHandle(font);
    EXPECT_EQ(qfont.pixelSize(), 13);
    EXPECT_EQ(qfont.weight(), QFont::Bold);
    EXPECT_TRUE(qfont.italic());
    // A buffer one byte short of a LOGFONTW gets nothing, and the call returns 0.
    EXPECT_EQ(GetObjectW(font, sizeof back - 1, &back), 0);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObjectW(font, sizeof back, &back), 0);

    // The stock GUI font is the application's, in pixels of the screen.
    const HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_EQ(GetObjectW(stock, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(QString::fromUtf16(back.lfFaceName), QApplication::font().family());
    EXPECT_LT(back.lfHeight, 0);
    // Deleting a stock object reports success but leaves it in place: it still describes itself
    // afterwards.
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_EQ(GetObjectW(stock, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(GetStockObject(3), 0u);
}

TEST(uilibGdi, PaintEventContextDrawsThroughItsPainter)
{
    QImage surface(30, 20, QImage::Format_RGB32);
    surface.fill(Qt::white);
    {
        QPainter painter(&surface);
        // The context draws through the painter that is open on the surface, so its horizontal
        // resolution is the surface's width of 30.
        const HDC dc = CreatePainterDC(painter);
        EXPECT_GT(GetDeviceCaps(dc, LOGPIXELSY), 0);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 30);
        const HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
        SelectObject(dc, green);
        // The outline takes pixels 2 to 11, because the right and bottom edges are exclusive. That
        // leaves 12, 12 white.
        EXPECT_TRUE(Rectangle(dc, 2, 2, 12, 12)); // black outline, green inside
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 0, 0));
        EXPECT_TRUE(TextOutW(dc, 14, 2, u"W", 1));
        DeleteDC(dc);
        DeleteObject(green);
    }
    EXPECT_EQ(surface.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(surface.pixelColor(11, 11), QColor(Qt::black));
    EXPECT_EQ(surface.pixelColor(6, 6), QColor(0, 128, 0));
    EXPECT_EQ(surface.pixelColor(12, 12), QColor(Qt::white));
    // The exact glyph pixels depend on the font, so the loop only looks for any clearly red pixel
    // right of x 14.
    bool red = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 14; x < 30; ++x)
            red = red || (surface.pixelColor(x, y).red() > 128 && surface.pixelColor(x, y).green() < 100);
    EXPECT_TRUE(red);
}

TEST(uilibGdi, DibPixelsAreDrawnOneToOneBottomUp)
{
    const auto dib = MakeDib({RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255)}, {"0120", "2100"});
    MemoryDevice device(4, 2);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    // The pixels start after the 40-byte header and three 4-byte colour entries. The call returns
    // the 2 scan lines it drew.
    EXPECT_EQ(StretchDIBits(device.dc, 0, 0, 4, 2, 0, 0, 4, 2, dib.data() + 40 + 3 * 4, info, DIB_RGB_COLORS,
                            SRCCOPY),
              2);
    // Input row 0 ("0120") is stored last but drawn on top, so device row 0 shows red then blue at
    // x 1 and 2.
    EXPECT_EQ(GetPixel(device.dc, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(device.dc, 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(device.dc, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(device.dc, 3, 1), RGB(0, 0, 0));
}

TEST(uilibSysColorBitmap, GreysFollowTheButtonColours)
{
    // Entries: black, dark grey, light grey, white, and a colour of the picture's own.
    const std::vector<COLORREF> colours{RGB(0, 0, 0), RGB(0x80, 0x80, 0x80), RGB(0xC0, 0xC0, 0xC0),
                                        RGB(0xFF, 0xFF, 0xFF), RGB(0xFF, 0, 0)};
    // The second row holds, left to right, entries 2, 0, 1, 3 and 4: a grey, black, dark grey,
    // white and the picture's own red.
    const auto dib = MakeDib(colours, {"22222", "20134"});
    struct Case {
        bool monochrome;
        COLORREF expected[5];
    } cases[] = {
        {false,
         {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE),
          GetSysColor(COLOR_BTNHIGHLIGHT), RGB(0xFF, 0, 0)}},
        {true,
         {GetSysColor(COLOR_BTNTEXT), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
          RGB(0xFF, 0, 0)}},
    };
    for (const Case& c : cases) {
        const HBITMAP bitmap = SysColorBitmapFromDib(dib, c.monochrome);
        const QImage image = BitmapImage(bitmap);
        ASSERT_EQ(image.size(), QSize(5, 2));
        // Row 1 holds entries 2 0 1 3 4.
        const int entryAt[] = {2, 0, 1, 3, 4};
        for (int x = 0; x < 5; ++x) {
            const QColor pixel = image.pixelColor(x, 1);
            EXPECT_EQ(RGB(pixel.red(), pixel.green(), pixel.blue()), c.expected[entryAt[x]])
                << "mono " << c.monochrome << " entry " << entryAt[x];
        }
        DeleteObject(bitmap);
    }
}

TEST(uilibSysColorBitmap, ButtonFaceReplacesOnlyTheBackground)
{
    // The first stored pixel (bottom left) is entry 3, the background of this picture.
    const auto dib = MakeDib({RGB(0, 0, 0), RGB(0xC0, 0xC0, 0xC0), RGB(0, 0, 0xFF), RGB(0x10, 0x20, 0x30)},
                             {"0123", "3310"});
    const HBITMAP bitmap = BtnFaceBitmapFromDib(dib);
    const QImage image = BitmapImage(bitmap);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const QColor faceColour(GetRValue(face), GetGValue(face), GetBValue(face));
    // Entry 3 appears at 0,1 and 1,1 in the top-down picture and at 3,0, and every one of these
    // turns into the button face.
    EXPECT_EQ(image.pixelColor(0, 1), faceColour);
    EXPECT_EQ(image.pixelColor(3, 0), faceColour);
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0xC0, 0xC0, 0xC0)); // other greys stay
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    DeleteObject(bitmap);
}

TEST(uilibSysColorBitmap, DamagedResourcesGiveNoBitmap)
{
    auto dib = MakeDib({RGB(0, 0, 0), RGB(0xC0, 0xC0, 0xC0)}, {"0101", "1010"});
    // Dropping the last byte leaves the pixel data one byte short, so the loader returns no
    // bitmap.
    EXPECT_EQ(SysColorBitmapFromDib(std::span(dib.data(), dib.size() - 1), false), 0u); // pixels cut short
    // 30 bytes is less than the 40-byte header.
    EXPECT_EQ(SysColorBitmapFromDib(std::span(dib.data(), 30), false), 0u);             // header cut short
    EXPECT_EQ(BtnFaceBitmapFromDib({}), 0u);
    auto huge = dib;
    // A colour count this large makes the table reach past the end of the data, so no bitmap comes
    // back.
    reinterpret_cast<BITMAPINFOHEADER*>(huge.data())->biClrUsed = 100000; // table past the end
    EXPECT_EQ(SysColorBitmapFromDib(huge, false), 0u);
    EXPECT_EQ(LoadSysColorBitmap(nullptr, 508, false), 0u); // no such resource
}

TEST(uilibGdi, TwipsMappingClipAndSavedStates)
{
    MemoryDevice device(40, 30);
    const RECT all{0, 0, 40, 30};
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(device.dc, &all, white);
    // 1440 logical units to 96 pixels: one pixel is 15 twips.
    SetMapMode(device.dc, MM_ANISOTROPIC);
    SetWindowExtEx(device.dc, 1440, 1440, nullptr);
    SetViewportExtEx(device.dc, 96, 96, nullptr);
    POINT p{150, 300};
    LPtoDP(device.dc, &p, 1);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);

    // Everything from here up to RestoreDC changes only the saved state: origin, clip and anything
    // drawn stays in the bitmap.
    const int saved = SaveDC(device.dc);
    SetViewportOrgEx(device.dc, 5, 0, nullptr);
    // With the origin at pixel 5, logical 0..150 covers pixels 5 to 14 and logical 0..450 covers
    // rows 0 to 29.
    EXPECT_EQ(IntersectClipRect(device.dc, 0, 0, 150, 450), SIMPLEREGION); // pixels 5..14, 0..29
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT wide{0, 0, 600, 300};
    FillRect(device.dc, &wide, red);
    EXPECT_EQ(GetPixel(device.dc, 0, 0), RGB(255, 0, 0)); // logical 0 is pixel 5
    // Restoring puts the origin back at pixel 0. The red fill stays in the bitmap, on pixels 5 to
    // 14 only.
    EXPECT_TRUE(RestoreDC(device.dc, saved));
    EXPECT_EQ(GetPixel(device.dc, 90, 30), RGB(255, 0, 0));      // pixel 6
    EXPECT_EQ(GetPixel(device.dc, 225, 30), RGB(255, 255, 255)); // pixel 15: clipped away
    EXPECT_EQ(GetPixel(device.dc, 15, 30), RGB(255, 255, 255));  // pixel 1: left of the origin moved
    // The state saved under that number was used up by the first restore, so a second restore
    // fails.
    EXPECT_FALSE(RestoreDC(device.dc, saved));

    // A width-0 pen is one device pixel; the last point is not drawn.
    const HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 255));
    SelectObject(device.dc, pen);
    // 375 units is row 25 and 300 units is column 20. The polyline runs along row 25, then up
    // column 20 to row 0, which is left undrawn.
    const POINT line[] = {{0, 375}, {300, 375}, {300, 0}};
    EXPECT_TRUE(Polyline(device.dc, line, 3));
    EXPECT_EQ(GetPixel(device.dc, 0, 375), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(device.dc, 0, 390), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(device.dc, 300, 15), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(device.dc, 300, 0), RGB(255, 255, 255));
    // The pen is selected out before the loop deletes it.
    SelectObject(device.dc, GetStockObject(BLACK_PEN));
    for (HGDIOBJ object : {HGDIOBJ(white), HGDIOBJ(red), HGDIOBJ(pen)})
        DeleteObject(object);
}

TEST(uilibGdi, ExtTextOutFillsAlignsAndClips)
{
    MemoryDevice device(60, 20);
    SetBkColor(device.dc, RGB(0, 255, 0));
    const RECT left{0, 0, 30, 20};
    // ETO_OPAQUE with no text only fills the rectangle with the background colour. A fresh bitmap
    // is black, which is why 30, 0 stays black.
    EXPECT_TRUE(ExtTextOutW(device.dc, 0, 0, ETO_OPAQUE, &left, nullptr, 0, nullptr));
    EXPECT_EQ(GetPixel(device.dc, 29, 19), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(device.dc, 30, 0), RGB(0, 0, 0));

    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(device.dc, u"WWWWWW", 6, &extent));
    // The text must be wider than the 20-pixel clip for the clipping below to be tested.
    EXPECT_GT(extent.cx, 20);
    // Right-aligned at x 30 and clipped to [10, 30): nothing lands outside.
    SetBkMode(device.dc, TRANSPARENT);
    SetTextColor(device.dc, RGB(255, 255, 255));
    // SetTextAlign returns the alignment it replaces: left and top by default.
    EXPECT_EQ(SetTextAlign(device.dc, TA_RIGHT | TA_TOP), TA_LEFT | TA_TOP);
    const RECT clip{10, 0, 30, 20};
    // Right-aligned text ends at x 30 and runs left past x 10, and ETO_CLIPPED cuts off whatever
    // falls outside the clip rectangle.
    EXPECT_TRUE(ExtTextOutW(device.dc, 30, 0, ETO_CLIPPED, &clip, u"WWWWWW", 6, nullptr));
    bool inside = false;
    for (int y = 0; y < 20; ++y) {
        EXPECT_NE(GetPixel(device.dc, 9, y), RGB(255, 255, 255));
        EXPECT_NE(GetPixel(device.dc, 30, y), RGB(255, 255, 255));
        for (int x = 10; x < 30; ++x)
            inside = inside || GetPixel(device.dc, x, y) == RGB(255, 255, 255);
    }
    EXPECT_TRUE(inside);
}

TEST(uilibGdi, PdfContextWritesAFile)
{
    const QString path =
        QDir::temp().filePath(QString("gdi_pdf_%1.pdf").arg(QCoreApplication::applicationPid()));
    const HDC dc = CreatePdfDC(path, 200, 100, 96);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    const RECT box{10, 10, 50, 50};
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_NE(FillRect(dc, &box, red), 0);
    EXPECT_TRUE(TextOutW(dc, 60, 10, u"Grid", 4));
    // The file is written out when the context is deleted, so it is read only after this.
    EXPECT_TRUE(DeleteDC(dc));
    DeleteObject(red);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    file.remove();
    // A folder that does not exist gives no context.
    EXPECT_EQ(CreatePdfDC(QDir::temp().filePath("no/such/folder/x.pdf"), 10, 10, 96), 0u);
}

// The PDF context's file replaces the user's whole or leaves it as it was, a full disk included:
// the writer's property under the file watch (userfile/tests/user_file_property.h).
TEST(uilibGdi, APdfContextsFileIsWholeOrTheOld)
{
    const QTemporaryDir scratch;
    EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
        scratch.path().toStdString(),
        [](const std::string&) {
            return userfile::testing::Prepared{
                [](const std::filesystem::path& target) {
                    // The writer reports false when no context could be made. Otherwise it reports
                    // whether deleting the context, which writes the file, succeeded.
                    const HDC dc = CreatePdfDC(QString::fromStdString(target.string()), 800, 600, 96);
                    if (!dc)
                        return false;
                    for (int line = 0; line < 30; ++line)
                        TextOutW(dc, 10, 10 + line * 18, u"The grid as the user printed it", 31);
                    return DeleteDC(dc) != FALSE;
                },
                {},
                userfile::testing::IsWholePdf};
        },
        8));
}

TEST(uilibGdi, IconsAreTheirOwnKindOfHandle)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0, 255));
    const HICON icon = CreateIconFromImage(image);
    ASSERT_NE(icon, 0u);
    EXPECT_EQ(IconImage(icon).size(), QSize(4, 3));
    // A null image gives no icon.
    EXPECT_EQ(CreateIconFromImage(QImage()), 0u);

    // Drawing-object calls leave an icon alone, icon calls leave a bitmap alone.
    MemoryDevice device(4, 3);
    // Icons are rejected by the drawing-object calls: SelectObject returns 0 and DeleteObject
    // fails. Bitmaps are rejected by the icon calls in the same way.
    EXPECT_EQ(SelectObject(device.dc, icon), 0u);
    EXPECT_FALSE(DeleteObject(icon));
    EXPECT_FALSE(DestroyIcon(device.bitmap));
    EXPECT_TRUE(IconImage(device.bitmap).isNull());

    // The copy is a separate handle, so destroying the original leaves the copy whole.
    const HICON copy = CopyIcon(icon);
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, icon);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_TRUE(IconImage(icon).isNull()); // a stale handle finds nothing
    EXPECT_EQ(IconImage(copy).size(), QSize(4, 3));
    EXPECT_TRUE(DestroyIcon(copy));
}

TEST(uilibGdi, DrawIconExBlendsByTransparencyAndScales)
{
    // Left half opaque blue, right half fully transparent.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(0, 0, 255, 255));
    image.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    const HICON icon = CreateIconFromImage(image);
    MemoryDevice device(8, 4);
    const RECT all{0, 0, 8, 4};
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(device.dc, &all, white);
    DeleteObject(white);

    // Width and height of 0 draw the icon at its own 2 by 1 size. The transparent right pixel
    // leaves the white ground showing.
    ASSERT_TRUE(DrawIconEx(device.dc, 0, 0, icon, 0, 0)); // own size
    EXPECT_EQ(GetPixel(device.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(device.dc, 1, 0), RGB(255, 255, 255));
    // At 8 by 2, source pixel 0 covers x 0 to 3 and source pixel 1 covers x 4 to 7, so 3 is blue
    // and 4 is white.
    ASSERT_TRUE(DrawIconEx(device.dc, 0, 2, icon, 8, 2)); // scaled: four pixels per source pixel
    EXPECT_EQ(GetPixel(device.dc, 3, 3), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(device.dc, 4, 3), RGB(255, 255, 255));
    // A bitmap handle passed as the icon makes DrawIconEx fail.
    EXPECT_FALSE(DrawIconEx(device.dc, 0, 0, device.bitmap, 0, 0));
    DestroyIcon(icon);
}

TEST(uilibGdi, ImageListsHoldPicturesOfOneSizeBehindTheirOwnHandle)
{
    const HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR32 | ILC_MASK, 4, 4);
    ASSERT_NE(list, 0u);
    // A width of 0 makes ImageList_Create fail.
    EXPECT_EQ(ImageList_Create(0, 2, ILC_COLOR32, 0, 0), 0u);
    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    QImage small(1, 1, QImage::Format_ARGB32); // fitted in, centred on a see-through ground
    small.fill(QColor(0, 255, 0));
    const HICON redIcon = CreateIconFromImage(red), smallIcon = CreateIconFromImage(small);
    // Each add returns the index of the new picture. A null icon gives -1, and so does replacing
    // at index 5, which is past the end.
    EXPECT_EQ(ImageList_AddIcon(list, redIcon), 0);
    EXPECT_EQ(ImageList_AddIcon(list, smallIcon), 1);
    EXPECT_EQ(ImageList_AddIcon(list, 0), -1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 5, redIcon), -1);
    // A strip of two blue pictures with white as the see-through colour.
    QImage strip(4, 2, QImage::Format_RGB32);
    strip.fill(QColor(0, 0, 255));
    strip.setPixelColor(3, 1, QColor(255, 255, 255));
    const HBITMAP bitmap = CreateBitmapFromImage(strip);
    // The 4 by 2 strip is cut into two 2 by 2 pictures, and the call returns 2, the index of the
    // first. That makes 4 pictures in all.
    EXPECT_EQ(ImageList_Add(list, bitmap, RGB(255, 255, 255)), 2);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    int width = 0, height = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &width, &height));
    // Packs width and height into one number, so 22 means 2 by 2.
    EXPECT_EQ(width * 10 + height, 22);

    MemoryDevice device(8, 2);
    const RECT all{0, 0, 8, 2};
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(device.dc, &all, white);
    DeleteObject(white);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ImageList_Draw(list, i, device.dc, i * 2, 0, ILD_TRANSPARENT)) << i;
    // Index 4 is one past the last picture, so the draw fails.
    EXPECT_FALSE(ImageList_Draw(list, 4, device.dc, 0, 0, ILD_NORMAL));
    const struct {
        int x, y;
        COLORREF colour;
    } pixels[] = {{0, 0, RGB(255, 0, 0)},     {1, 1, RGB(255, 0, 0)}, {2, 0, RGB(0, 255, 0)},
                  {3, 1, RGB(255, 255, 255)}, {6, 0, RGB(0, 0, 255)}, {7, 1, RGB(255, 255, 255)}};
    for (const auto& p : pixels)
        EXPECT_EQ(GetPixel(device.dc, p.x, p.y), p.colour) << p.x << "," << p.y;

    // The drawing-object and icon calls leave the list alone; a copy out is an icon of its own.
    EXPECT_FALSE(DeleteObject(list));
    EXPECT_FALSE(DestroyIcon(list));
    const HICON out = ImageList_GetIcon(list, 0, ILD_NORMAL);
    EXPECT_EQ(IconImage(out).size(), QSize(2, 2));
    EXPECT_TRUE(ImageList_Destroy(list));
    // The list was destroyed by the line above, so the second destroy fails and later calls on the
    // stale handle find nothing.
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0) << "a stale handle finds nothing";
    // An icon handle is not a list, so ImageList_Destroy fails on it.
    EXPECT_EQ(ImageList_Destroy(redIcon), FALSE);
    for (HICON icon : {redIcon, smallIcon, out})
        DestroyIcon(icon);
    DeleteObject(bitmap);
}
