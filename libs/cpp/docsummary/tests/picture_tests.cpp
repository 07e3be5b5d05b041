// Bitmaps in their stored forms (core and information headers, with and without the file
// header, palettes, row order) and metafile playback limits.
#include "docsummary/dib.h"
#include "docsummary/hresults.h"
#include "docsummary/testing/fixture_writer.h"
#include "docsummary/wmf.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace docsummary;
using namespace docsummary::testing;

namespace
{

// A 4-bit bitmap of 3 × 2 pixels with a core header: palette entries i = (i, 2i, 3i) as blue,
// green, red; pixel values 1 2 3 on the bottom row and 15 0 4 on the top row.
Bytes CoreHeader4Bit()
{
    // The core header is a 12-byte size followed by 16-bit width, height, planes and bit count;
    // after it come 16 three-byte palette entries and the rows, each row padded to four bytes.
    Bytes out;
    PutU32(out, 12);
    PutU16(out, 3);
    PutU16(out, 2);
    PutU16(out, 1);
    PutU16(out, 4);
    for (uint8_t i = 0; i < 16; ++i) {
        out.push_back(i);
        out.push_back(static_cast<uint8_t>(2 * i));
        out.push_back(static_cast<uint8_t>(3 * i));
    }
    // There are four bytes per row, with the bottom row first and the high nibble as the left
    // pixel, so 0x12 0x30 gives 1 2 3 and 0xF0 0x40 gives 15 0 4.
    for (uint8_t byte : {0x12, 0x30, 0x00, 0x00, 0xF0, 0x40, 0x00, 0x00})
        out.push_back(byte);
    return out;
}

uint32_t PaletteColour(uint32_t i)
{
    // The expected colour of entry i is opaque with red 3i, green 2i and blue i, because the
    // entries were written in the order blue, green, red.
    return 0xFF000000u | (3 * i) << 16 | (2 * i) << 8 | i;
}

TEST(Dib, CoreHeaderIsWidenedWithItsColourTable)
{
    const Bytes bytes = CoreHeader4Bit();
    ByteCursor cursor(bytes);
    Dib dib;
    ASSERT_EQ(ReadDib(cursor, dib), S_OK);
    EXPECT_EQ(dib.header.width, 3);
    EXPECT_EQ(dib.header.height, 2);
    EXPECT_EQ(dib.header.bitCount, 4);
    EXPECT_EQ(dib.header.coloursUsed, 16u);
    // Each three-byte core entry is widened to four bytes, so 16 entries take 16 × 4 = 64.
    EXPECT_EQ(dib.header.colours.size() * 4, 64u);
    EXPECT_EQ(dib.header.imageSize, 8u); // ((4 × 3 + 31) / 32) × 4 × 2
    // Header, palette and bits are all consumed, leaving nothing in the cursor.
    EXPECT_EQ(cursor.remaining(), 0u);

    const QImage image = DibToImage(dib);
    ASSERT_EQ(image.size(), QSize(3, 2));
    // The image's rows run from the top, so the row stored last comes out first.
    const uint32_t expected[2][3] = {{15, 0, 4}, {1, 2, 3}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(x, y), PaletteColour(expected[y][x])) << x << "," << y;
}

TEST(Dib, FileHeaderIsOptionalAndItsBitsOffsetIsHonoured)
{
    QImage pattern(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            pattern.setPixel(x, y, qRgb(40 * x, 80 * y, 7));

    // With the file header and a 40-byte information header, the bits begin at byte 54. Byte 10 is
    // the low byte of the bits offset; raising it by six matches the six filler bytes inserted at
    // 54.
    Bytes gapped = Dib24(pattern, true);
    gapped[10] += 6; // the bits start six bytes later than the colour table ends
    gapped.insert(gapped.begin() + 54, 6, 0xEE);

    // The bitmap without the file header, with it, and with a gap before the bits must all decode
    // to the same pixels.
    for (const Bytes& bytes : {Dib24(pattern, false), Dib24(pattern, true), gapped}) {
        ByteCursor cursor(bytes);
        Dib dib;
        ASSERT_EQ(ReadDib(cursor, dib), S_OK);
        EXPECT_EQ(DibToImage(dib), pattern);
    }
}

TEST(Dib, TopDownRowsAndPaletteIndexesPastTheTable)
{
    // 8 bits per pixel, 2 × 2, rows from the top, two colours used; index 9 is past the table.
    Bytes bytes;
    // The information header fields, in order, are size, width, height (−2 here, so rows are
    // stored top first), planes, bit count, compression, image size (0), two resolutions, colours
    // used (2) and colours important.
    PutU32(bytes, 40);
    PutU32(bytes, 2);
    PutU32(bytes, static_cast<uint32_t>(-2));
    PutU16(bytes, 1);
    PutU16(bytes, 8);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    PutU32(bytes, 2);
    PutU32(bytes, 0);
    PutU32(bytes, 0x00FF0000); // blue, green, red, 0 in memory: red
    PutU32(bytes, 0x000000FF); // blue
    // Each row holds two indexes padded to four bytes: the top row is 0 1 and the next is 9 0.
    for (uint8_t byte : {0, 1, 0, 0, 9, 0, 0, 0})
        bytes.push_back(byte);
    ByteCursor cursor(bytes);
    Dib dib;
    ASSERT_EQ(ReadDib(cursor, dib), S_OK);
    const QImage image = DibToImage(dib);
    EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(1, 0), 0xFF0000FFu);
    // An index past the two-entry table comes out as opaque black.
    EXPECT_EQ(image.pixel(0, 1), 0xFF000000u);
}

TEST(Dib, UnusualOrShortBitmapsAreRefused)
{
    // The 4 × 4 bitmap has no file header, so the patched offsets fall in the information header:
    // 0 size, 4 width, 8 height, 16 compression, 20 image size and 32 colours used.
    const Bytes good = Dib24(QImage(4, 4, QImage::Format_RGB32));
    auto withU32 = [&](size_t at, uint32_t value) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    // header is the result of ReadDibHeader, whole is the result of ReadDib, and image says
    // whether DibToImage gives a non-null image.
    struct Case {
        const char* what;
        Bytes bytes;
        HRESULT header;
        HRESULT whole;
        bool image;
    } cases[] = {
        {"header size 64", withU32(0, 64), E_FAIL, E_FAIL, false},
        {"zero width", withU32(4, 0), E_FAIL, E_FAIL, false},
        {"huge height", withU32(8, 0x7FFFFFFF), E_FAIL, E_FAIL, false},
        {"cut-off bits", Bytes(good.begin(), good.end() - 1), S_OK, STG_E_READFAULT, false},
        {"cut-off header", Bytes(good.begin(), good.begin() + 30), STG_E_READFAULT, STG_E_READFAULT, false},
        {"colour table past the end", withU32(32, 0x40000000), STG_E_READFAULT, STG_E_READFAULT, false},
        {"run-length compressed", withU32(16, 1), S_OK, S_OK, false},
        {"image size too small for the rows", withU32(20, 4), S_OK, S_OK, false},
    };
    // A colour table that runs past the data fails ReadDibHeader as well, so the header read
    // includes the table.
    for (const Case& c : cases) {
        ByteCursor headerCursor(c.bytes);
        DibHeader header;
        EXPECT_EQ(ReadDibHeader(headerCursor, header), c.header) << c.what;
        ByteCursor cursor(c.bytes);
        Dib dib;
        EXPECT_EQ(ReadDib(cursor, dib), c.whole) << c.what;
        // Run-length and undersized bitmaps still read with S_OK, but they give a null image.
        if (c.whole == S_OK)
            EXPECT_EQ(DibToImage(dib).isNull(), !c.image) << c.what;
    }
}

class Metafile : public ::testing::Test
{
  protected:
    // The surface starts white, so any pixel left untouched reads 0xFFFFFFFF.
    Metafile() : surface(20, 20, QImage::Format_RGB32) { surface.fill(Qt::white); }
    HRESULT play(const Bytes& bytes)
    {
        // The painter ends when play returns, so the drawing is on the surface before the test
        // reads pixels.
        QPainter painter(&surface);
        return PlayMetafile(bytes, painter, Mapping{});
    }
    QImage surface;
};

TEST_F(Metafile, ObjectTableSlotsAreReusedAndUnknownIndexesIgnored)
{
    // Two slots: a green brush in 0, a blue one in 1; 0 is deleted and a red brush takes it.
    // Selecting 7 (no such slot) and the deleted-then-refilled slot picks red.
    const Bytes bytes = MetafileWriter()
                            .objects(2)
                            .record(0x02FC, {0, static_cast<int16_t>(0xFF00), 0, 0})
                            .record(0x02FC, {0, 0, 0x00FF, 0})
                            .record(0x01F0, {0})
                            .record(0x02FC, {0, 0x00FF, 0, 0})
                            .record(0x02FC, {0, 0x0F0F, 0, 0}) // table full: dropped
                            .record(0x012D, {7})
                            .record(0x012D, {0})
                            .record(0x0626, {0x0F, 4, 1, 2, 3, 4}) // an escape: not played
                            .record(0x041B, {10, 10, 0, 0})
                            .bytes();
    // 0x02FC takes a style, a colour as two 16-bit words, and a hatch. A low word of 0xFF00 is
    // green, a high word of 0x00FF is blue, and a low word of 0x00FF is red. The rectangle from
    // (0,0) to (10,10) is therefore filled red, and (15,15) stays white.
    EXPECT_EQ(play(bytes), S_OK);
    EXPECT_EQ(surface.pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(surface.pixel(15, 15), 0xFFFFFFFFu);
}

TEST_F(Metafile, MalformedRecordStopsPlaybackKeepingWhatWasDrawn)
{
    Bytes bytes = MetafileWriter()
                      .objects(1)
                      .record(0x02FC, {0, 0, 0x00FF, 0})
                      .record(0x012D, {0})
                      .record(0x041B, {10, 10, 0, 0})
                      .record(0x0324, {100, 1, 1}) // a polygon of 100 points with one given
                      .record(0x041B, {20, 20, 10, 10})
                      .bytes();
    // The polygon asks for 100 points, which need 400 parameter bytes, but only 4 are given.
    // Playback stops there with E_FAIL, and the second rectangle is never drawn.
    EXPECT_EQ(play(bytes), E_FAIL);
    EXPECT_EQ(surface.pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(surface.pixel(15, 15), 0xFFFFFFFFu);

    const Bytes notAMetafile = {7, 0, 9, 0, 0, 3};
    // Six bytes are too few for the standard header, whose fields alone take 18 bytes.
    EXPECT_EQ(play(notAMetafile), E_FAIL);
    Bytes noEnd = MetafileWriter().record(0x041B, {1, 1, 0, 0}).bytes();
    // Dropping the last six bytes, the length of one record header, removes the end record, so
    // playback runs out of data and fails.
    noEnd.resize(noEnd.size() - 6);
    EXPECT_EQ(play(noEnd), E_FAIL);
}

TEST(MapModes, DeviceSizesOfLogicalExtents)
{
    struct Case {
        int mode;
        int x, y;
        QSize size;
    } cases[] = {
        {MM_TEXT, 40, 30, {40, 30}},          {MM_LOMETRIC, 254, 127, {96, -48}},
        {MM_HIMETRIC, 2540, -1270, {96, 48}}, {MM_LOENGLISH, 100, 50, {96, -48}},
        {MM_HIENGLISH, 1000, 500, {96, -48}}, {MM_TWIPS, 1440, 720, {96, -48}},
    };
    // Fixed modes convert at 96 device units per inch. Modes counting y upwards negate y, so 127
    // tenths of a millimetre give −48 and −1270 hundredths give 48.
    for (const Case& c : cases)
        EXPECT_EQ(LogicalToDevice(c.mode, c.x, c.y), c.size) << c.mode;
}

} // namespace
