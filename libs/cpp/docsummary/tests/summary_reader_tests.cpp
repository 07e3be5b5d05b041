// Documents written by the test, read back through the handle API: texts in the document's
// code page, thumbnails as bitmaps and metafiles at the sizes worked out for them, and the
// failures of files, handles and values.
#include "docsummary/hresults.h"
#include "docsummary/property_set.h"
#include "docsummary/summary_reader.h"
#include "docsummary/testing/fixture_writer.h"
#include "docsummary/wmf.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

#include <vector>

using namespace docsummary;
using namespace docsummary::testing;

namespace
{

// A 6 × 4 pattern: four coloured quadrants with a white pixel in a corner, so that a bitmap
// turned upside down or mirrored shows.
QImage Pattern()
{
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y,
                           x < 3 ? (y < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                                 : (y < 2 ? qRgb(0, 160, 0) : qRgb(20, 40, 60)));
    image.setPixel(0, 0, qRgb(255, 255, 255));
    return image;
}

// A red rectangle over the left half of a 2000 × 1000 frame, without outline.
Bytes HalfRedMetafile()
{
    // The rectangle covers 0 to 1000 in x and y. The 2000 × 1000 frame comes from the extents of
    // the picture that wraps this metafile.
    return MetafileWriter()
        .objects(2)
        .record(0x02FC, {0, 0x00FF, 0, 0}) // solid red brush
        .record(0x02FA, {5, 0, 0, 0, 0})   // null pen
        .record(0x012D, {0})
        .record(0x012D, {1})
        .record(0x041B, {1000, 1000, 0, 0}) // bottom, right, top, left
        .bytes();
}

class SummaryDocuments : public ::testing::Test
{
  protected:
    QString write(const char* name, const std::vector<std::pair<std::string, Bytes>>& streams)
    {
        // The document is written in the temporary folder. A failed write fails the test, but the
        // path is still returned.
        const QString path = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(WriteCompoundDocument(path, streams));
        return path;
    }
    QString withSummary(const char* name, const PropertySetWriter& set)
    {
        return write(name, {{"Contents", {1, 2, 3}}, {kSummaryStream, set.bytes()}});
    }
    uint32_t open(const QString& path)
    {
        // Handles opened here are ended in TearDown, so a test that ends one itself must clear the
        // list.
        uint32_t handle = 0;
        EXPECT_EQ(StartReadingSummary(path, handle), S_OK);
        EXPECT_NE(handle, 0u);
        handles.push_back(handle);
        return handle;
    }
    void TearDown() override
    {
        for (uint32_t handle : handles)
            EndReadingSummary(handle);
    }

    QTemporaryDir folder;
    std::vector<uint32_t> handles;
};

TEST_F(SummaryDocuments, TextsAreReadInTheDocumentsCodePage)
{
    const uint32_t latin = open(withSummary("latin.rpt", PropertySetWriter()
                                                             .codePage(1252)
                                                             .text(2, "Caff\xE8 al piano terra")
                                                             .text(3, "Impianto")
                                                             .text(4, "M. Rossi")
                                                             .text(5, "")
                                                             .text(6, "Riga 1\r\nRiga 2")));
    const uint32_t cyrillic =
        open(withSummary("cyrillic.rpt", PropertySetWriter().codePage(1251).text(2, "\xCF\xEB\xE0\xED")));
    const uint32_t unmarked = open(withSummary("unmarked.rpt", PropertySetWriter().text(4, "J\xFCrgen")));
    // Nine bytes of text follow the 32-bit count. The text ends at the first zero byte, so only
    // "Ab" is read.
    Bytes cutAtZero = {9, 0, 0, 0, 'A', 'b', 0, 'x', 'y', 'z', 0, 0, 0};
    const uint32_t embeddedZero = open(withSummary("zero.rpt", PropertySetWriter().value(2, 30, cutAtZero)));

    struct Case {
        uint32_t handle;
        uint32_t id;
        HRESULT result;
        std::u16string text;
    } cases[] = {
        {latin, 2, S_OK, u"Caffè al piano terra"},
        {latin, 3, S_OK, u"Impianto"},
        {latin, 4, S_OK, u"M. Rossi"},
        {latin, 5, S_OK, u""},
        {latin, 6, S_OK, u"Riga 1\r\nRiga 2"},
        {latin, 99, E_FAIL, u"untouched"},
        {latin, 1, E_FAIL, u"untouched"}, // the code page is a number, not a text
        {cyrillic, 2, S_OK, u"План"},
        {unmarked, 4, S_OK, u"Jürgen"},
        {embeddedZero, 2, S_OK, u"Ab"},
    };
    for (const Case& c : cases) {
        // The preset value shows that a failed read leaves the output unchanged.
        std::u16string text = u"untouched";
        EXPECT_EQ(ReadSummaryString(c.handle, c.id, text), c.result) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
    }
    // Reads seek to their property each time: the same text again, after another one.
    std::u16string again;
    EXPECT_EQ(ReadSummaryString(latin, 2, again), S_OK);
    EXPECT_EQ(again, u"Caffè al piano terra");
}

TEST_F(SummaryDocuments, FilesThatCannotBeReadGiveTheStorageErrorAndNoHandle)
{
    QFile text(folder.filePath("plain.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a compound document, only some text that is long enough to be looked at");
    text.close();
    const QString noSummary = write("nosummary.rpt", {{"Contents", {1, 2, 3}}});
    // Neither may hold the caller: a pipe nobody writes to, a device that never ends.
    const QString pipe = folder.filePath("pipe.rpt");
    // The named pipe is readable and writable by its owner only; opening it for reading would
    // block until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    struct Case {
        QString path;
        HRESULT result;
    } cases[] = {
        {folder.filePath("missing.rpt"), STG_E_FILENOTFOUND},
        {folder.path(), STG_E_FILENOTFOUND},
        {pipe, STG_E_FILENOTFOUND},
        {QStringLiteral("/dev/zero"), STG_E_FILENOTFOUND},
        {text.fileName(), STG_E_FILEALREADYEXISTS},
        {noSummary, S_FALSE},
    };
    // Directories, pipes and devices are reported as not found. A file that is not a compound
    // document gives STG_E_FILEALREADYEXISTS, and a document without a summary stream gives
    // S_FALSE; the handle comes back 0 in every case, S_FALSE included.
    for (const Case& c : cases) {
        // The handle is preset to 77 to show that it is written even on failure.
        uint32_t handle = 77;
        EXPECT_EQ(StartReadingSummary(c.path, handle), c.result) << c.path.toStdString();
        EXPECT_EQ(handle, 0u);
    }
}

TEST_F(SummaryDocuments, HandleZeroAndUnknownHandlesAreRefused)
{
    const uint32_t ended = open(withSummary("ended.rpt", PropertySetWriter().text(2, "T")));
    ASSERT_EQ(EndReadingSummary(ended), S_OK);
    // The handle was ended here, so it is taken off the list to keep TearDown from ending it a
    // second time.
    handles.clear();

    std::u16string text = u"untouched";
    int32_t width = 5, height = 5;
    uint32_t pixel = 0x12345678;
    bool ok = true;
    // For handle 0, the text read is refused as a null pointer, while the thumbnail read succeeds
    // with ok false and ending it succeeds.
    EXPECT_EQ(ReadSummaryString(0, 2, text), E_POINTER);
    EXPECT_EQ(ReadSummaryThumbnail(0, width, height, &pixel, 1, ok), S_OK);
    EXPECT_FALSE(ok);
    EXPECT_EQ(EndReadingSummary(0), S_OK);
    // An ended handle and an arbitrary number both give E_INVALIDARG for every call, and ok is
    // cleared.
    for (uint32_t unknown : {ended, 0xDEADBEEFu}) {
        ok = true;
        EXPECT_EQ(ReadSummaryString(unknown, 2, text), E_INVALIDARG);
        EXPECT_EQ(ReadSummaryThumbnail(unknown, width, height, &pixel, 1, ok), E_INVALIDARG);
        EXPECT_FALSE(ok);
        EXPECT_EQ(EndReadingSummary(unknown), E_INVALIDARG);
    }
    // None of the refused calls wrote its outputs.
    EXPECT_EQ(text, u"untouched");
    EXPECT_EQ(pixel, 0x12345678u);
    EXPECT_EQ(width, 5);
}

TEST_F(SummaryDocuments, BitmapThumbnailHasItsOwnSizeAndPixels)
{
    const QImage pattern = Pattern();
    const uint32_t handle =
        open(withSummary("dib.rpt", PropertySetWriter().text(2, "Con bitmap").thumbnail(8, Dib24(pattern))));

    // Asking for the size: the bitmap's own, whatever was wanted.
    for (auto [wantedWidth, wantedHeight] : {std::pair{-1, -1}, {100, -1}, {300, 200}}) {
        // Without a buffer, the size is always the bitmap's own 6 × 4, even when 100 × −1 or 300 ×
        // 200 was asked for.
        int32_t width = wantedWidth, height = wantedHeight;
        bool ok = false;
        EXPECT_EQ(ReadSummaryThumbnail(handle, width, height, nullptr, 0, ok), S_OK);
        EXPECT_TRUE(ok);
        EXPECT_EQ(width, 6);
        EXPECT_EQ(height, 4);
    }

    std::vector<uint32_t> pixels(24, 0);
    int32_t width = 6, height = 4;
    bool ok = false, drawn = false;
    // drawn is set once the pixels have been written to the buffer.
    ASSERT_EQ(ReadSummaryThumbnail(handle, width, height, pixels.data(), pixels.size(), ok, &drawn), S_OK);
    EXPECT_TRUE(ok && drawn);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixels[y * 6 + x], pattern.pixel(x, y)) << x << "," << y;

    // A wanted size with a buffer stretches the bitmap onto it; a buffer smaller than the
    // size is written only as far as it reaches.
    std::vector<uint32_t> doubled(12 * 8 + 1, 0xABCDEF01u);
    // Doubling 6 × 4 to 12 × 8 gives each source pixel a 2 × 2 block. Target (1,1) is source
    // (0,0), (2,0) is (1,0), (0,7) is (0,3) and (11,6) is (5,3).
    width = 12, height = 8;
    // A capacity of 92 is four short of 96, so the last four pixels and the spare one after them
    // keep the fill value.
    ReadSummaryThumbnail(handle, width, height, doubled.data(), 12 * 8 - 4, ok, &drawn);
    EXPECT_EQ(doubled[1 * 12 + 1], pattern.pixel(0, 0));
    EXPECT_EQ(doubled[0 * 12 + 2], pattern.pixel(1, 0));
    EXPECT_EQ(doubled[7 * 12 + 0], pattern.pixel(0, 3));
    EXPECT_EQ(doubled[6 * 12 + 11], pattern.pixel(5, 3));
    for (size_t i = 12 * 8 - 4; i < doubled.size(); ++i)
        EXPECT_EQ(doubled[i], 0xABCDEF01u) << i;
}

TEST_F(SummaryDocuments, MetafileThumbnailSizesAndDrawing)
{
    struct Case {
        const char* name;
        uint16_t mapMode;
        int16_t xExt, yExt;
        int32_t wantedWidth, wantedHeight;
        int32_t width, height;
    } cases[] = {
        {"aniso.rpt", MM_ANISOTROPIC, 2000, 1000, 100, -1, 100, 50},
        {"aniso_height.rpt", MM_ANISOTROPIC, 2000, 1000, -1, 40, 80, 40},
        {"aniso_own.rpt", MM_ANISOTROPIC, 2540, 1270, -1, -1, 96, 48},
        {"zero.rpt", MM_ISOTROPIC, 0, 0, -1, -1, 100, 100},
        {"text.rpt", MM_TEXT, 40, 30, 7, 7, 40, 30},
        {"himetric.rpt", MM_HIMETRIC, 2540, 1270, -1, -1, 96, 48},
    };
    // Traced sizes: anisotropic 2000 × 1000 with width 100 gives height 100 / 2 = 50, and with
    // height 40 gives width 2 × 40 = 80. With its own size, 2540 × 1270 hundredths of a millimetre
    // give 96 × 48. Zero extents give width 100 at ratio 1, so 100 × 100. MM_TEXT keeps its 40 ×
    // 30 whatever is asked, and MM_HIMETRIC's 96 × −48 is taken as 96 × 48.
    for (const Case& c : cases) {
        const uint32_t handle =
            open(withSummary(c.name, PropertySetWriter().thumbnail(
                                         3, MetafilePicture(c.mapMode, c.xExt, c.yExt, HalfRedMetafile()))));
        int32_t width = c.wantedWidth, height = c.wantedHeight;
        bool ok = false;
        EXPECT_EQ(ReadSummaryThumbnail(handle, width, height, nullptr, 0, ok), S_OK);
        EXPECT_TRUE(ok);
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }

    // Drawn at 100 × 50: the rectangle covers the left half of the frame exactly.
    const uint32_t handle = open(withSummary(
        "drawn.rpt",
        PropertySetWriter().thumbnail(3, MetafilePicture(MM_ANISOTROPIC, 2000, 1000, HalfRedMetafile()))));
    // A 2000 × 1000 window mapped onto a 100 × 50 viewport scales by 0.05, so the rectangle's
    // right edge at 1000 lands at x = 50.
    std::vector<uint32_t> pixels(100 * 50, 0);
    int32_t width = 100, height = 50;
    bool ok = false, drawn = false;
    ASSERT_EQ(ReadSummaryThumbnail(handle, width, height, pixels.data(), pixels.size(), ok, &drawn), S_OK);
    ASSERT_TRUE(drawn);
    // Every seventh row and every third column is sampled.
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 100; x += 3)
            EXPECT_EQ(pixels[y * 100 + x], x < 50 ? 0xFFFF0000u : 0xFFFFFFFFu) << x << "," << y;
}

TEST_F(SummaryDocuments, MissingOrForeignThumbnailLeavesTheBufferOrDrawsNothing)
{
    Bytes otherTag;
    // These are the value's own bytes: a byte count of 16, the clipboard tag, format 8 and a zero.
    // Only a tag of −1 is drawn, so this one is passed over.
    PutU32(otherTag, 16);
    PutU32(otherTag, 0xFFFFFFFEu); // a Macintosh format
    PutU32(otherTag, 8);
    PutU32(otherTag, 0);
    const uint32_t textsOnly = open(withSummary("texts.rpt", PropertySetWriter().text(2, "Solo testo")));
    // 71 is the value type given to property 17 here.
    const uint32_t foreign = open(withSummary("foreign.rpt", PropertySetWriter().value(17, 71, otherTag)));
    const uint32_t unknownFormat =
        open(withSummary("emf.rpt", PropertySetWriter().thumbnail(14, {1, 2, 3, 4})));

    struct Case {
        uint32_t handle;
        bool drawn;
        uint32_t firstPixel;
    } cases[] = {
        {textsOnly, false, 0x0BADF00Du},
        {foreign, true, 0xFFFFFFFFu}, // the white surface, nothing on it
        {unknownFormat, true, 0xFFFFFFFFu},
    };
    // Without property 17, the buffer keeps its fill and drawn is false. A foreign tag or an
    // unknown format still has the white surface copied out.
    for (const Case& c : cases) {
        // The fill value lets an untouched buffer be told apart from a white surface.
        std::vector<uint32_t> pixels(16, 0x0BADF00Du);
        int32_t width = 4, height = 4;
        // drawn starts opposite to its expected value, so the test sees it written.
        bool ok = false, drawn = !c.drawn;
        EXPECT_EQ(ReadSummaryThumbnail(c.handle, width, height, pixels.data(), pixels.size(), ok, &drawn),
                  S_OK);
        EXPECT_TRUE(ok);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(pixels[0], c.firstPixel);
        EXPECT_EQ(pixels[15], c.firstPixel);
    }
}

// Writes a 32-bit value over the stream at `at`.
Bytes Patched(Bytes bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

TEST_F(SummaryDocuments, HostileSummariesGiveErrorsAndDrawNothing)
{
    // Section at 48: size, count, then the table (id, offset) from 56; the title's value at
    // 48 + 16 (type, byte count, text); the thumbnail's after it.
    const Bytes title = PropertySetWriter().text(2, "Titolo").bytes();
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::black);
    // The 2 × 2 black bitmap sits in a set whose only property is 17.
    const Bytes bitmap = PropertySetWriter().thumbnail(8, Dib24(small)).bytes();
    const size_t dibAt = 48 + 16 + 16; // after type, byte count, tag and format
    struct Case {
        const char* what;
        Bytes stream;
        HRESULT text;
        bool blackPixel;
    } cases[] = {
        {"property count past the section", Patched(title, 52, 0x7FFFFFFF), E_FAIL, false},
        {"section offset past the stream", Patched(title, 44, 0xFFFFFFF0u), E_FAIL, false},
        {"value offset past the stream", Patched(title, 60, 0x80000000u), STG_E_READFAULT, false},
        {"text byte count past the stream", Patched(title, 68, 0xFFFFFFFFu), STG_E_READFAULT, false},
        {"bitmap colour count past the stream", Patched(bitmap, dibAt + 32, 0x40000000), E_FAIL, false},
        {"bitmap too wide for its bits", Patched(bitmap, dibAt + 4, 4000), E_FAIL, false},
        {"bitmap well formed", bitmap, E_FAIL, true},
    };
    // 44 holds the section's offset, 52 the property count, 60 the title's value offset and 68 its
    // byte count; in the bitmap set, dibAt + 32 is colours used and dibAt + 4 the width. The
    // bitmap set has no property 2, so its text read gives E_FAIL.
    int file = 0;
    for (const Case& c : cases) {
        const std::string name = "hostile" + std::to_string(++file) + ".rpt";
        // Only the summary stream is written, without a Contents stream.
        const uint32_t hostile = open(write(name.c_str(), {{kSummaryStream, c.stream}}));
        std::u16string text;
        EXPECT_EQ(ReadSummaryString(hostile, 2, text), c.text) << c.what;
        std::vector<uint32_t> pixels(4, 0);
        int32_t width = 2, height = 2;
        bool ok = false;
        // The thumbnail read succeeds in every case. Only the well-formed bitmap paints its black
        // pixel; the others leave a white surface or the zeroed buffer.
        EXPECT_EQ(ReadSummaryThumbnail(hostile, width, height, pixels.data(), pixels.size(), ok), S_OK)
            << c.what;
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(pixels[0] == 0xFF000000u, c.blackPixel) << c.what;
    }
}

TEST(ThumbnailCapacity, IsTheProductOfPositiveSizesOnly)
{
    EXPECT_EQ(ThumbnailCapacity(10, 20), 200u);
    EXPECT_EQ(ThumbnailCapacity(-1, 20), 0u);
    EXPECT_EQ(ThumbnailCapacity(10, 0), 0u);
}

} // namespace

// Handles are numbers of the whole process: threads read through them while another thread
// ends them and opens new ones. A read finds its reader or E_INVALIDARG, never freed memory.
TEST_F(SummaryDocuments, HandlesEndedWhileOtherThreadsReadThroughThem)
{
    const QString path = withSummary("shared.rpt", PropertySetWriter().codePage(1252).text(2, "Titolo"));
    constexpr int rounds = 300;
    // The readers load current afresh on each pass, while the main thread swaps in a new handle
    // and ends the old one.
    std::atomic<uint32_t> current{0};
    std::atomic<bool> done{false};
    uint32_t first = 0;
    ASSERT_EQ(StartReadingSummary(path, first), S_OK);
    current = first;
    std::vector<std::thread> readers;
    std::atomic<int> found{0}, gone{0};
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!done) {
                std::u16string text;
                // The handle may have been ended between loading current and reading through it.
                // That must give E_INVALIDARG and never any other error.
                const HRESULT hr = ReadSummaryString(current, 2, text);
                if (hr == S_OK && text == u"Titolo")
                    ++found;
                else if (hr == E_INVALIDARG)
                    ++gone;
                else
                    ADD_FAILURE() << std::hex << hr;
                int32_t width = -1, height = -1;
                bool ok = false;
                // The result is not checked: the call only runs the thumbnail path on a handle
                // that may be ending at the same time.
                ReadSummaryThumbnail(current, width, height, nullptr, 0, ok);
            }
        });
    for (int i = 0; i < rounds; ++i) {
        uint32_t next = 0;
        ASSERT_EQ(StartReadingSummary(path, next), S_OK);
        // exchange publishes the new handle before the old one is ended, so a reader sees an ended
        // handle only if it loaded that handle earlier.
        const uint32_t ended = current.exchange(next);
        EXPECT_EQ(EndReadingSummary(ended), S_OK);
    }
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    // These handles are not in the fixture's list, so the last one is ended by hand.
    EXPECT_EQ(EndReadingSummary(current), S_OK);
    EXPECT_GT(found + gone, 0);
}
