#include "gridengine/bitmap_holder.h"
#include "gridengine/button_cell_hook.h"
#include "gridengine/named_bitmaps.h"

#include "pixel_at.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

using namespace gridengine;
using uilib::GetSysColor;
using uilib::RGB;

namespace
{

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);
const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kCanvas = RGB(1, 2, 3); // no system colour

// A bitmap of the background colour with one marked pixel.
uilib::HBITMAP MarkedBitmap(int width, int height, COLORREF background, POINT mark, COLORREF markColor)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(
        QColor(uilib::GetRValue(background), uilib::GetGValue(background), uilib::GetBValue(background)));
    image.setPixelColor(
        mark.x, mark.y,
        QColor(uilib::GetRValue(markColor), uilib::GetGValue(markColor), uilib::GetBValue(markColor)));
    return uilib::CreateBitmapFromImage(image);
}

// A shared bitmap of 10 x 8 red pixels with a blue one at (3, 3).
CBitmapReference* MarkedReference()
{
    auto* reference = new CBitmapReference;
    LoadBitmapHolder(reference->Holder(), MarkedBitmap(10, 8, kRed, {3, 3}, kBlue), false);
    return reference;
}

// A memory context of the canvas colour of the size in pixels, mapped to twips as cells are painted.
struct TwipsCanvas {
    HDC dc = uilib::CreateCompatibleDC(0);
    uilib::HBITMAP bitmap;
    uilib::HGDIOBJ previous;
    TwipsCanvas(int width, int height)
        : bitmap(uilib::CreateCompatibleBitmap(dc, width, height)), previous(uilib::SelectObject(dc, bitmap))
    {
        const uilib::HBRUSH brush = uilib::CreateSolidBrush(kCanvas);
        const RECT all{0, 0, width, height};
        uilib::FillRect(dc, &all, brush);
        uilib::DeleteObject(brush);
        MapToTwips(dc);
    }
    ~TwipsCanvas()
    {
        uilib::SelectObject(dc, previous);
        uilib::DeleteDC(dc);
        uilib::DeleteObject(bitmap);
    }
    QImage Image() const { return uilib::BitmapImage(bitmap); }
};

RECT TwipsRect(const RECT& pixels)
{
    return RECT{PixelsToTwipsX(pixels.left), PixelsToTwipsY(pixels.top), PixelsToTwipsX(pixels.right),
                PixelsToTwipsY(pixels.bottom)};
}

// The box of pixels drawn over the canvas, {0, 0, 0, 0} when there are none.
RECT PaintedBox(const QImage& image)
{
    RECT box{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) != kCanvas)
                box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                           std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
    return box.right ? box : RECT{0, 0, 0, 0};
}

POINT FindPixel(const QImage& image, COLORREF color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) == color)
                return POINT{x, y};
    return POINT{-1, -1};
}

} // namespace

// In the type's namespace, where the test macros look for them.
namespace uilib
{

static bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

} // namespace uilib

TEST(CellBitmaps, CopyBitmapAsItIsOrAsAButton)
{
    // 12 x 12 of magenta (the top-left colour, the background) with a blue pixel at (5, 5).
    const uilib::HBITMAP source = MarkedBitmap(12, 12, kMagenta, {5, 5}, kBlue);
    const COLORREF face = GetSysColor(uilib::COLOR_BTNFACE), light = GetSysColor(uilib::COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(uilib::COLOR_BTNSHADOW), black = RGB(0, 0, 0);
    struct Case {
        int style;
        POINT blue;     // where the marked pixel lands
        COLORREF inner; // a background pixel inside the frame
        COLORREF topLeft, bottomRight;
    } cases[] = {
        {kBitmapPlain, {5, 5}, kMagenta, kMagenta, kMagenta},
        {kBitmapButtonUp, {5, 5}, face, light, black},
        {kBitmapButtonDown, {6, 6}, face, shadow, face},
    };
    const HDC screen = uilib::GetDC(nullptr);
    for (const Case& c : cases) {
        const uilib::HBITMAP copy = CopyBitmap(source, screen, c.style);
        ASSERT_NE(copy, 0u) << c.style;
        const QImage image = uilib::BitmapImage(copy);
        EXPECT_EQ(image.size(), QSize(12, 12)) << c.style;
        EXPECT_EQ(FindPixel(image, kBlue).x, c.blue.x) << c.style;
        EXPECT_EQ(FindPixel(image, kBlue).y, c.blue.y) << c.style;
        EXPECT_EQ(At(image, 3, 8), c.inner) << c.style;
        EXPECT_EQ(At(image, 0, 0), c.topLeft) << c.style;
        EXPECT_EQ(At(image, 11, 11), c.bottomRight) << c.style;
        uilib::DeleteObject(copy);
    }
    EXPECT_EQ(CopyBitmap(0, screen, kBitmapPlain), 0u);
    uilib::ReleaseDC(nullptr, screen);
    // The source is not changed by making buttons of it.
    EXPECT_EQ(At(uilib::BitmapImage(source), 0, 0), kMagenta);
    uilib::DeleteObject(source);
}

TEST(CellBitmaps, LoadBitmapHolderKeepsTheBitmapOrACopy)
{
    CBitmapHolder holder;
    const uilib::HBITMAP first = MarkedBitmap(6, 4, kRed, {0, 0}, kRed);
    LoadBitmapHolder(holder, first, false);
    EXPECT_EQ(holder.bitmap, first);
    EXPECT_EQ(holder.width, 6);
    EXPECT_EQ(holder.height, 4);
    // A copy leaves the caller's bitmap to the caller; the first one held is deleted.
    const uilib::HBITMAP second = MarkedBitmap(3, 5, kBlue, {0, 0}, kBlue);
    LoadBitmapHolder(holder, second, true);
    EXPECT_NE(holder.bitmap, second);
    EXPECT_TRUE(uilib::BitmapImage(first).isNull());
    EXPECT_EQ(holder.width, 3);
    EXPECT_EQ(holder.height, 5);
    EXPECT_EQ(At(uilib::BitmapImage(holder.bitmap), 2, 4), kBlue);
    uilib::DeleteObject(second);
}

TEST(CellBitmaps, RemapColorChangesOnlyTheReferenceColour)
{
    // Rows of a 4 x 2 bitmap: R B R W / B R R R.
    struct Case {
        int x, y;
        COLORREF color;
        const char* expected; // the pixels after, row by row
    } cases[] = {
        {0, 0, RGB(0, 255, 0), "GBGW/BGGG"},
        {1, 0, RGB(0, 255, 0), "RGRW/GRRR"},
        {0, 0, kRed, "RBRW/BRRR"},   // already that colour: nothing
        {9, 9, kWhite, "RBRW/BRRR"}, // outside: nothing
    };
    const auto colourOf = [](char c) {
        return c == 'R' ? kRed : c == 'B' ? kBlue : c == 'W' ? kWhite : RGB(0, 255, 0);
    };
    for (const Case& c : cases) {
        QImage image(4, 2, QImage::Format_RGB32);
        const char* start = "RBRW/BRRR";
        for (int i = 0, x = 0, y = 0; start[i]; ++i, ++x) {
            if (start[i] == '/') {
                ++y;
                x = -1;
                continue;
            }
            const COLORREF colour = colourOf(start[i]);
            image.setPixelColor(
                x, y, QColor(uilib::GetRValue(colour), uilib::GetGValue(colour), uilib::GetBValue(colour)));
        }
        CBitmapHolder holder;
        LoadBitmapHolder(holder, uilib::CreateBitmapFromImage(image), false);
        RemapBitmapColor(holder, c.x, c.y, c.color);
        const QImage after = uilib::BitmapImage(holder.bitmap);
        for (int i = 0, x = 0, y = 0; c.expected[i]; ++i, ++x) {
            if (c.expected[i] == '/') {
                ++y;
                x = -1;
                continue;
            }
            EXPECT_EQ(At(after, x, y), colourOf(c.expected[i]))
                << c.x << "," << c.y << " at " << x << "," << y;
        }
    }
}

TEST(CellBitmaps, AddBitmapSizeMakesRoomForTheBitmapAndItsFrame)
{
    CBitmapReference* bitmap = MarkedReference(); // 10 x 8
    const int width = PixelsToTwipsX(12), height = PixelsToTwipsY(10);
    struct Case {
        bool withBitmap;
        int flags;
        SIZE size, expected;
    } cases[] = {
        {true, 0, {100, 400}, {width, 400}},
        {true, 0, {2000, 20}, {2000, height}},
        {true, qgpf_AdjustWidth, {100, 400}, {100 + width, 400}},
        {true, qgpf_AdjustHeight, {100, 400}, {width, 400 + height}},
        {true, qgpf_AdjustWidth | qgpf_AdjustHeight, {100, 400}, {100 + width, 400 + height}},
        {false, qgpf_AdjustWidth, {100, 400}, {100, 400}},
    };
    for (const Case& c : cases) {
        SIZE size = c.size;
        AddBitmapSize(c.withBitmap ? &bitmap->Holder() : nullptr, c.flags, size);
        EXPECT_EQ(size.cx, c.expected.cx) << c.flags << " " << c.size.cx;
        EXPECT_EQ(size.cy, c.expected.cy) << c.flags << " " << c.size.cx;
    }
    bitmap->Release();
}

TEST(CellBitmaps, DrawBitmapPlacesScalesAndTakesRoom)
{
    // The bitmap is 10 x 8 pixels; the rectangle is in pixels here, in twips when drawn.
    CBitmapReference* bitmap = MarkedReference();
    struct Case {
        int flags;
        int style;
        RECT rect;
        RECT painted;   // the box of pixels drawn
        POINT blue;     // where the marked pixel lands; x -1 when not looked at
        RECT rectAfter; // what is left for the text
        bool result;
    } cases[] = {
        {0, kBitmapPlain, {0, 0, 100, 40}, {1, 1, 11, 9}, {4, 4}, {0, 0, 100, 40}, true},
        {qgpf_AdjustWidth, kBitmapPlain, {0, 0, 100, 40}, {1, 1, 11, 9}, {4, 4}, {12, 0, 100, 40}, true},
        {qgpf_AdjustWidth | qgpf_AlignRight,
         kBitmapPlain,
         {0, 0, 100, 40},
         {89, 1, 99, 9},
         {92, 4},
         {0, 0, 88, 40},
         true},
        {qgpf_AdjustWidth | qgpf_AlignHCenter | qgpf_AlignVCenter,
         kBitmapPlain,
         {0, 0, 100, 40},
         {45, 16, 55, 24},
         {48, 19},
         {0, 0, 100, 40},
         true},
        {qgpf_AdjustHeight | qgpf_AlignBottom,
         kBitmapPlain,
         {0, 0, 100, 40},
         {1, 31, 11, 39},
         {4, 34},
         {0, 0, 100, 30},
         true},
        {qgpf_AdjustHeight, kBitmapPlain, {0, 0, 100, 40}, {1, 1, 11, 9}, {4, 4}, {0, 10, 100, 40}, true},
        // Narrower than the bitmap: drawn 6 pixels wide, and no room is left.
        {qgpf_AdjustWidth, kBitmapPlain, {0, 0, 6, 40}, {1, 1, 7, 9}, {-1, -1}, {8, 0, 6, 40}, false},
        // As a button: a frame around the bitmap; pressed, the picture moves a pixel.
        {qgpf_AdjustWidth, kBitmapButtonUp, {0, 0, 100, 40}, {1, 1, 11, 9}, {4, 4}, {12, 0, 100, 40}, true},
        {qgpf_AdjustWidth, kBitmapButtonDown, {0, 0, 100, 40}, {1, 1, 11, 9}, {5, 5}, {12, 0, 100, 40}, true},
    };
    for (const Case& c : cases) {
        TwipsCanvas canvas(100, 40);
        RECT rect = TwipsRect(c.rect);
        EXPECT_EQ(DrawBitmap(&bitmap->Holder(), c.flags, canvas.dc, rect, c.style), c.result) << c.flags;
        EXPECT_EQ(rect, TwipsRect(c.rectAfter)) << c.flags << " style " << c.style;
        const QImage image = canvas.Image();
        EXPECT_EQ(PaintedBox(image), c.painted) << c.flags << " style " << c.style;
        if (c.blue.x >= 0) {
            EXPECT_EQ(FindPixel(image, kBlue).x, c.blue.x) << c.flags << " style " << c.style;
            EXPECT_EQ(FindPixel(image, kBlue).y, c.blue.y) << c.flags << " style " << c.style;
        }
        if (c.style != kBitmapPlain) {
            const COLORREF corner =
                GetSysColor(c.style == kBitmapButtonUp ? uilib::COLOR_BTNHIGHLIGHT : uilib::COLOR_BTNSHADOW);
            EXPECT_EQ(At(image, c.painted.left, c.painted.top), corner) << "style " << c.style;
        }
    }
    // Without a bitmap nothing is drawn and nothing taken.
    TwipsCanvas canvas(20, 20);
    RECT rect = TwipsRect({0, 0, 20, 20});
    EXPECT_TRUE(DrawBitmap(nullptr, qgpf_AdjustWidth, canvas.dc, rect, kBitmapButtonUp));
    EXPECT_EQ(rect, TwipsRect({0, 0, 20, 20}));
    EXPECT_EQ(PaintedBox(canvas.Image()), (RECT{0, 0, 0, 0}));
    bitmap->Release();
}

TEST(CellBitmaps, ButtonRectFollowsTheAlignment)
{
    CBitmapReference* bitmap = MarkedReference(); // 10 x 8: the button is 11 x 9 pixels
    const int w = PixelsToTwipsX(11), h = PixelsToTwipsY(9);
    const RECT cell{0, 0, 1500, 300};
    struct Case {
        bool withBitmap;
        int flags;
        RECT expected;
    } cases[] = {
        {true, qgpf_AlignLeft | qgpf_AlignTop, {0, 0, w, h}},
        {true, qgpf_AlignRight, {1500 - w, 0, 1500, h}},
        {true,
         qgpf_AlignHCenter | qgpf_AlignVCenter,
         {(1500 - w) / 2, (300 - h) / 2, (1500 - w) / 2 + w, (300 - h) / 2 + h}},
        {true, qgpf_AlignRight | qgpf_AlignBottom, {1500 - w, 300 - h, 1500, 300}},
        {false, qgpf_AlignRight, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RECT rect = cell;
        ButtonRect(c.withBitmap ? &bitmap->Holder() : nullptr, c.flags, rect);
        EXPECT_EQ(rect, c.expected) << c.flags;
    }
    bitmap->Release();
}

TEST(NamedBitmaps, FirstKeyWinsAndRemovalKeepsCellsReferences)
{
    CNamedBitmapTable table;
    CBitmapReference* first = MarkedReference();
    CBitmapReference* second = MarkedReference();
    ASSERT_TRUE(table.AddBitmap(u"Go", first));
    ASSERT_TRUE(table.AddBitmap(u"Go", second));
    // The table holds its own references now.
    first->Release();
    second->Release();
    EXPECT_EQ(table.FindBitmap(u"Go"), first);
    EXPECT_EQ(table.FindBitmap(u"go"), nullptr);
    EXPECT_EQ(table.FindBitmap(u"Stop"), nullptr);

    // A cell shows the first bitmap; its key goes from the table.
    auto* hook = new CButtonCellHook;
    hook->SetPicture(table.FindBitmap(u"Go"));
    table.RemoveBitmap(u"Go");
    EXPECT_EQ(table.FindBitmap(u"Go"), second);
    table.RemoveBitmap(u"Stop"); // not there: nothing
    table.RemoveBitmap(u"Go");
    EXPECT_EQ(table.FindBitmap(u"Go"), nullptr);

    // The cell still draws its bitmap, which now lives on the hook's reference alone.
    TwipsCanvas canvas(40, 20);
    RECT rect = TwipsRect({0, 0, 40, 20});
    EXPECT_TRUE(hook->DrawDecoration(CCellData(), canvas.dc, rect, 0));
    EXPECT_EQ(FindPixel(canvas.Image(), kBlue).x, 4);
    hook->Release();

    // Many names, each finding its own bitmap, with one taken out and another put in.
    for (int i = 0; i < 25; ++i) {
        CBitmapReference* bitmap = MarkedReference();
        ASSERT_TRUE(table.AddBitmap(std::u16string(1, char16_t(u'a' + i)), bitmap));
        bitmap->Release();
    }
    EXPECT_NE(table.FindBitmap(u"k"), table.FindBitmap(u"y"));
    table.RemoveBitmap(u"k");
    CBitmapReference* again = MarkedReference();
    ASSERT_TRUE(table.AddBitmap(u"K", again));
    again->Release();
    EXPECT_EQ(table.FindBitmap(u"K"), again);
    EXPECT_EQ(table.FindBitmap(u"k"), nullptr);
    EXPECT_NE(table.FindBitmap(u"y"), nullptr);
}
