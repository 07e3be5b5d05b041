// Damaged and hostile documents: property sets, bitmaps and metafiles mutated from valid
// ones with a fixed seed must give errors or empty pictures, never reads or writes outside
// their buffers (the test runs under the address sanitizer).
#include "docsummary/dib.h"
#include "docsummary/property_set.h"
#include "docsummary/summary_reader.h"
#include "docsummary/testing/fixture_writer.h"
#include "docsummary/thumbnail.h"
#include "docsummary/wmf.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace docsummary;
using namespace docsummary::testing;

namespace
{

// With 7 pixels per row, each row takes 21 bytes, so bitmaps made from this image carry row
// padding; colours vary with both column and row.
QImage SmallPattern()
{
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            image.setPixel(x, y, qRgb(30 * x, 50 * y, 90));
    return image;
}

// A long mix of records, including negative coordinates and text packed two characters per word
// with the low byte first, gives mutations many kinds of record to land in.
Bytes BusyMetafile()
{
    MetafileWriter wmf;
    wmf.objects(4)
        .record(0x0103, {8})
        .record(0x020C, {100, 200})
        .record(0x020B, {-10, -20})
        .record(0x02FA, {1, 3, 0, 0x00FF, 0})
        .record(0x02FC, {2, 0, 0x00FF, 3})
        .record(0x02FB, {-12, 0, 0, 0, 700, 0x0101, 0, 0, 'A' | 'r' << 8, 'i' | 'a' << 8, 'l'})
        .record(0x012D, {0})
        .record(0x012D, {1})
        .record(0x012D, {2})
        .record(0x001E, {})
        .record(0x0214, {5, 5})
        .record(0x0213, {90, 190})
        .record(0x0418, {60, 120, 10, 20})
        .record(0x061C, {8, 8, 80, 150, 30, 40})
        .record(0x0324, {3, 0, 0, 50, 90, 100, 0})
        .record(0x0325, {3, 10, 10, 20, 30, 40, 10})
        .record(0x0538, {2, 3, 3, 0, 0, 10, 0, 0, 10, 50, 50, 60, 50, 50, 60})
        .record(0x0521, {4, 'T' | 'e' << 8, 's' | 't' << 8, 20, 30})
        .record(0x0A32, {40, 50, 3, 6, 0, 0, 10, 10, 'a' | 'b' << 8, 'c'})
        .record(0x0127, {-1})
        .record(0x01F0, {1});
    // The last record is built raw: a 32-bit value, a zero word, eight 16-bit words, then the
    // pattern as a bitmap without a file header.
    Bytes stretch;
    PutU32(stretch, 0x00CC0020);
    PutU16(stretch, 0);
    for (int16_t v : {5, 7, 0, 0, 50, 70, 10, 10})
        PutU16(stretch, static_cast<uint16_t>(v));
    const Bytes dib = Dib24(SmallPattern());
    stretch.insert(stretch.end(), dib.begin(), dib.end());
    wmf.raw(0x0F43, stretch);
    return wmf.bytes();
}

std::vector<Bytes> Seeds()
{
    // Four valid streams: texts under an explicit code page, a bitmap thumbnail with a file
    // header, and metafile thumbnails under two different mapping modes and extents.
    return {
        PropertySetWriter().codePage(1252).text(2, "Titolo").text(4, "Autore").text(6, "Note").bytes(),
        PropertySetWriter().text(2, "T").thumbnail(8, Dib24(SmallPattern(), true)).bytes(),
        PropertySetWriter().thumbnail(3, MetafilePicture(8, 200, 100, BusyMetafile())).bytes(),
        PropertySetWriter().thumbnail(3, MetafilePicture(1, 30, 20, BusyMetafile())).bytes(),
    };
}

// Flips bits, writes boundary values over counts and offsets, or cuts the stream short.
Bytes Mutate(Bytes bytes, std::mt19937& random)
{
    static constexpr uint32_t boundaries[] = {
        0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF0u, 48, 4096};
    // One to four edits; a cut to length 0 ends the loop early, since nothing is left to edit.
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t at = random() % bytes.size();
        switch (random() % 4) {
        case 0:
            bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1:
            bytes[at] = static_cast<uint8_t>(random());
            break;
        case 2: {
            const uint32_t value = boundaries[random() % std::size(boundaries)];
            // The value is written low byte first at an even position and clipped at the stream's
            // end: 0xFFFFFFF0 at position 9 of a 10-byte stream writes only F0 at 8 and FF at 9.
            const size_t aligned = at & ~size_t{1};
            for (size_t i = 0; i < 4 && aligned + i < bytes.size(); ++i)
                bytes[aligned + i] = static_cast<uint8_t>(value >> (8 * i));
            break;
        }
        default:
            // Truncates at the chosen position; any later edit works on the shorter stream.
            bytes.resize(at);
            break;
        }
    }
    return bytes;
}

// Every reading the system does on one summary stream; the pixel buffers carry guard values
// that must survive.
void ReadEverything(const Bytes& stream)
{
    const PropertySet set = ReadPropertySet(stream);
    const int codePage = CodePage(stream, set);
    // Text ids, the code-page and thumbnail ids (which are not texts), and 99, which no seed
    // holds; results are ignored because only staying inside the buffers is checked.
    for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 6u, 17u, 99u}) {
        std::u16string text;
        ReadText(stream, set, id, codePage, text);
    }
    int32_t width = -1, height = -1;
    // With no buffer and both sides -1, only the size is asked for.
    ReadThumbnailPixels(stream, set, width, height, nullptr, 0);
    // The eight entries beyond the 24×16 capacity passed below are guards that must be unchanged
    // afterwards.
    std::vector<uint32_t> pixels(24 * 16 + 8, 0x5A5A5A5Au);
    // Sizes are reset before each call because each call writes back the size it used.
    width = 24, height = 16;
    ReadThumbnailPixels(stream, set, width, height, pixels.data(), 24 * 16);
    for (size_t i = 24 * 16; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], 0x5A5A5A5Au);
    // One side is derived from the picture while the capacity stays at 24×16 pixels.
    width = 24, height = -1;
    ReadThumbnailPixels(stream, set, width, height, pixels.data(), 24 * 16);
}

TEST(HostileDocuments, MutatedSummaryStreamsNeverReachOutside)
{
    // A fixed seed repeats the same mutations on every run, so a failure can be reproduced. The
    // unmutated seeds go first, then the mutations cycle through them.
    std::mt19937 random(20261213);
    const std::vector<Bytes> seeds = Seeds();
    for (const Bytes& seed : seeds)
        ReadEverything(seed);
    for (int i = 0; i < 3000; ++i)
        ReadEverything(Mutate(seeds[i % seeds.size()], random));
}

TEST(HostileDocuments, MutatedBitmapsAndMetafilesNeverReachOutside)
{
    std::mt19937 random(7);
    const Bytes dib = Dib24(SmallPattern(), true);
    const Bytes wmf = BusyMetafile();
    QImage surface(32, 32, QImage::Format_RGB32);
    for (int i = 0; i < 2000; ++i) {
        const Bytes bitmap = Mutate(dib, random);
        ByteCursor cursor(bitmap);
        Dib read;
        // Only a bitmap that ReadDib accepts with S_OK is handed to DibToImage.
        if (ReadDib(cursor, read) == S_OK)
            DibToImage(read);

        // The painter is made inside the loop so it ends every iteration; the mapping mode is
        // drawn from 0 to 9, and the metafile is mutated independently of the bitmap.
        QPainter painter(&surface);
        Mapping mapping;
        mapping.mapMode = static_cast<int>(random() % 10);
        mapping.windowExt = QSize(200, 100);
        mapping.viewportExt = QSize(32, 32);
        PlayMetafile(Mutate(wmf, random), painter, mapping);
    }
}

TEST(HostileDocuments, DamagedCompoundFilesGiveErrors)
{
    QTemporaryDir folder;
    const QString valid = folder.filePath("valid.rpt");
    // A valid compound file holding the text-and-bitmap seed; the whole file, container bytes
    // included, is what gets mutated.
    ASSERT_TRUE(WriteCompoundDocument(valid, {{kSummaryStream, Seeds()[1]}}));
    QFile file(valid);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    const Bytes seed(original.begin(), original.end());

    std::mt19937 random(99);
    const QString damaged = folder.filePath("damaged.rpt");
    for (int i = 0; i < 150; ++i) {
        const Bytes bytes = Mutate(seed, random);
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        out.close();
        uint32_t handle = 0;
        // A damaged file may be refused; once a handle is given, the thumbnail read must report ok
        // and ending must succeed, so no reader stays open.
        if (StartReadingSummary(damaged, handle) != S_OK)
            continue;
        std::u16string text;
        ReadSummaryString(handle, 2, text);
        std::vector<uint32_t> pixels(64);
        int32_t width = 8, height = 8;
        bool ok = false;
        ReadSummaryThumbnail(handle, width, height, pixels.data(), pixels.size(), ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(EndReadingSummary(handle), S_OK);
    }
}

} // namespace
