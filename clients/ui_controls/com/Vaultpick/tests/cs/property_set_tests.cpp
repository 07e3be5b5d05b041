// Property sets read from documents' summary streams, the default summary set and its
// setters, and opening storages with retries.
#include "cs_fixture.h"

#include "cs/propertyset/storage_retry.h"
#include "cs/propertyset/summary_information.h"

#include "docsummary/testing/fixture_writer.h"

#include "com/ptr.h"
#include "com/storage/storage.h"
#include "com/stream.h"
#include "com/utf.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <random>

namespace
{
using namespace cs::property_types;
using docsummary::testing::Bytes;
using docsummary::testing::PropertySetWriter;
using docsummary::testing::PutU32;

std::u16string Wide(const CSProperty* property)
{
    size_t size = 0;
    const auto* chars = static_cast<const char16_t*>(property ? property->GetValue(size) : nullptr);
    return chars ? std::u16string(chars, size / 2 - 1) : std::u16string(u"<none>");
}

// The elements of an in-memory vector of 8-bit texts.
std::vector<std::string> TextElements(const CSProperty& property)
{
    // The block holds a 32-bit element count, then each element as a 32-bit byte count that
    // includes the terminator, followed by its bytes.
    std::vector<std::string> texts;
    const auto block = property.Block();
    if (block.size() < 4)
        return texts;
    // Numbers in the block are little-endian.
    auto u32 = [&](size_t at) {
        return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
               uint32_t(block[at + 3]) << 24;
    };
    size_t at = 4;
    // The walk stops at the stated count or when no room is left for another length field,
    // whichever comes first.
    for (uint32_t i = 0; i < u32(0) && at + 4 <= block.size(); ++i) {
        const uint32_t count = u32(at);
        // A zero byte count gives an empty text rather than a negative length.
        texts.emplace_back(reinterpret_cast<const char*>(block.data() + at + 4), count ? count - 1 : 0);
        at += 4 + count;
    }
    return texts;
}

// Writes the bytes as the summary stream of an in-memory storage and loads the summary from that
// storage.
bool Load(CSSummaryInformation& summary, const Bytes& stream)
{
    CComPtr<IStorage> storage;
    com::CreateMemoryStorage(&storage);
    CComPtr<IStream> written;
    storage->CreateStream(cs::kSummaryStreamName, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &written);
    written->Write(stream.data(), ULONG(stream.size()), nullptr);
    // The stream was opened with exclusive sharing, so it is released before Load has to open it
    // again.
    written.Release();
    return summary.Load(storage);
}

using csPropertySet = CsTest;

TEST_F(csPropertySet, ReadsWhatTheDocumentHolds)
{
    // A format id other than the summary's, so the set below lacks the summary section.
    const uint8_t otherFormat[16] = {1, 2, 3};
    struct Case {
        const char* name;
        PropertySetWriter writer;
        bool loads;
        std::function<void(const CSSummaryInformation&)> check;
    };
    const std::string longName(300, 'n');
    const Case cases[] = {
        {"an 8-bit title in code page 1252", PropertySetWriter().codePage(1252).text(2, "Caf\xe9 plan"), true,
         [](const CSSummaryInformation& s) { EXPECT_EQ(s.GetTitle(), u"Caf\u00e9 plan"); }},
        {"a wide author beside an 8-bit subject in the system's code page",
         PropertySetWriter().codePage(0).text(3, "Sub").value(4, VT_LPWSTR,
                                                              [] {
                                                                  // A wide text value: its count of 4 UTF-16 units
                                                                  // includes the terminator, and each unit is written
                                                                  // low byte first.
                                                                  Bytes b;
                                                                  PutU32(b, 4);
                                                                  for (char16_t c :
                                                                       std::u16string(u"\u0141ux\0", 4)) {
                                                                      b.push_back(uint8_t(c));
                                                                      b.push_back(uint8_t(c >> 8));
                                                                  }
                                                                  return b;
                                                              }()),
         true,
         [](const CSSummaryInformation& s) {
             EXPECT_EQ(s.GetSubject(), u"Sub");
             EXPECT_EQ(s.GetAuthor(), u"\u0141ux");
         }},
        {"an 8-bit text in a code page nothing converts is empty",
         PropertySetWriter().codePage(4242).text(2, "\x81\x82 raw"), true,
         [](const CSSummaryInformation& s) { EXPECT_EQ(s.GetTitle(), u""); }},
        {"a vector of two texts of different lengths",
         PropertySetWriter().textVector(5, {"a", "much longer text"}), true,
         [](const CSSummaryInformation& s) {
             const CSProperty* vector = s.Summary()->Find(5);
             ASSERT_NE(vector, nullptr);
             EXPECT_EQ(vector->GetType(), VT_VECTOR | VT_LPSTR);
             EXPECT_EQ(TextElements(*vector), (std::vector<std::string>{"a", "much longer text"}));
             size_t size = 0;
             EXPECT_EQ(vector->GetValue(size), nullptr); // vectors have no single value
         }},
        {"a dictionary whose first entry has id 0 names the section",
         PropertySetWriter()
             .dictionary({{0, "Quote data"}, {7, "Customer"}, {9, longName}, {8, "Site"}})
             .text(7, "x"),
         true,
         [](const CSSummaryInformation& s) {
             EXPECT_EQ(s.Summary()->Name(), u"Quote data");
             // Names are matched regardless of case.
             EXPECT_EQ(s.Summary()->IdOfName(u"CUSTOMER"), 7u);
             // The over-long name doesn't stop the dictionary: the entry after it is still found.
             EXPECT_EQ(s.Summary()->IdOfName(u"Site"), 8u); // read on past the over-long name
             // A 300-character name isn't registered at all.
             EXPECT_EQ(s.Summary()->IdOfName(com::ToUtf16(std::string(300, 'n'))), 0u);
             // The id 0 entry only names the section and creates no property.
             EXPECT_EQ(s.Summary()->Find(0), nullptr);
         }},
        {"a value of an unknown type stays without value, the others are read",
         PropertySetWriter().value(6, 0x99, {1, 2, 3, 4}).text(2, "after"), true,
         [](const CSSummaryInformation& s) {
             // The property of unknown type is kept in the list without a value, and reading goes
             // on past it.
             ASSERT_NE(s.Summary()->Find(6), nullptr);
             EXPECT_FALSE(s.Summary()->Find(6)->HasValue());
             EXPECT_EQ(s.GetTitle(), u"after");
         }},
        // Elements of type 12 take no bytes: only the limit keeps a huge count from being walked.
        {"a vector longer than the limit stays without value",
         PropertySetWriter()
             .value(6, VT_VECTOR | VT_VARIANT,
                    [] {
                        Bytes b;
                        PutU32(b, 0xFFFFFFFFu);
                        return b;
                    }())
             .value(7, VT_VECTOR | VT_VARIANT, {3, 0, 0, 0}),
         true,
         [](const CSSummaryInformation& s) {
             EXPECT_FALSE(s.Summary()->Find(6)->HasValue());
             EXPECT_TRUE(s.Summary()->Find(7)->HasValue());
         }},
        {"a set without the summary section does not load",
         PropertySetWriter().formatId(otherFormat).text(2, "t"), false,
         [](const CSSummaryInformation& s) { EXPECT_EQ(s.SectionCount(), 1u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSSummaryInformation summary;
        EXPECT_EQ(Load(summary, c.writer.bytes()), c.loads);
        // The check runs even when loading failed, to see what was kept.
        c.check(summary);
    }
}

TEST_F(csPropertySet, StreamsCutShortFailTheReadAndKeepWhatWasRead)
{
    const Bytes whole = PropertySetWriter().text(2, "Title").text(3, "Subject").bytes();
    struct Case {
        size_t keep;
        bool reads;
        size_t sections;
    };
    // 27: inside the header; 40: inside the section directory; 52: a section header cut (the
    // section is kept); all but the subject's last bytes: the subject is kept without value.
    for (const Case c :
         {Case{27, false, 0}, Case{40, false, 0}, Case{52, true, 1}, Case{whole.size() - 4, true, 1}}) {
        SCOPED_TRACE(c.keep);
        CSPropertySet set;
        // Only the first c.keep bytes are offered, so the read must stop at the cut without
        // reading past it.
        EXPECT_EQ(set.Read(std::span<const uint8_t>(whole.data(), c.keep)), c.reads);
        EXPECT_EQ(set.SectionCount(), c.sections);
    }
    CSPropertySet set;
    // The title before the cut still reads normally.
    ASSERT_TRUE(set.Read(std::span<const uint8_t>(whole.data(), whole.size() - 4)));
    const CSPropertySection* section = set.SectionAt(0);
    size_t size = 0;
    EXPECT_STREQ(static_cast<const char*>(section->GetValue(2, size)), "Title");
    EXPECT_FALSE(section->Find(3)->HasValue());
}

TEST_F(csPropertySet, DefaultSummaryAndSetters)
{
    CSSummaryInformation summary;
    summary.CreateDefault();
    // The default set has byte order 0xFFFE, the summary format as class id and a system version
    // whose high word is 2.
    EXPECT_EQ(summary.ByteOrder(), 0xFFFE);
    EXPECT_EQ(summary.ClassId(), cs::kSummaryFormatId);
    EXPECT_EQ(summary.SystemVersion() >> 16, 2u);
    ASSERT_EQ(summary.SectionCount(), 1u);
    const CSPropertySection* section = summary.Summary();
    struct Expected {
        uint32_t id;
        uint32_t type;
        size_t size;
    };
    // Expected sizes count bytes: an empty wide text reports 2 bytes for its terminator alone, and
    // the "0" in property 9 reports 4.
    const Expected expected[] = {{1, VT_I2, 2},     {2, VT_LPWSTR, 2},    {8, VT_LPWSTR, 2},
                                 {9, VT_LPWSTR, 4}, {10, VT_FILETIME, 8}, {12, VT_FILETIME, 8},
                                 {14, VT_I4, 4},    {16, VT_I4, 4},       {18, VT_LPWSTR, 2}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_NE(section->Find(e.id), nullptr);
        EXPECT_EQ(section->Find(e.id)->GetType(), e.type);
        size_t size = 0;
        EXPECT_NE(section->GetValue(e.id, size), nullptr);
        EXPECT_EQ(size, e.size);
    }
    EXPECT_EQ(Wide(section->Find(9)), u"0");
    EXPECT_EQ(section->Find(17), nullptr);
    // The section holds 17 properties, more than the nine checked above, and id 17 is not among
    // them.
    EXPECT_EQ(section->Count(), 17u);

    EXPECT_TRUE(summary.SetTitle(u"Plan"));
    EXPECT_TRUE(summary.SetAuthor(u"Ufficio tecnico"));
    EXPECT_TRUE(summary.SetPageCount(12));
    EXPECT_EQ(summary.GetTitle(), u"Plan");
    EXPECT_EQ(summary.GetAuthor(), u"Ufficio tecnico");
    size_t size = 0;
    // The page count is property 14 and holds a 32-bit integer.
    EXPECT_EQ(*static_cast<const int32_t*>(section->GetValue(14, size)), 12);
    EXPECT_EQ(section->Count(), 17u); // set again, never appended twice

    // Values in the in-memory layout: a blob from its count on, clipboard data after it.
    CSPropertySection loose(cs::kSummaryFormatId);
    Bytes blob;
    PutU32(blob, 3);
    blob.insert(blob.end(), {7, 8, 9});
    EXPECT_TRUE(loose.SetProperty(40, blob.data(), VT_BLOB));
    // For a blob the reported pointer is the block start, where the count lies, while the size is
    // just the 3 payload bytes.
    EXPECT_EQ(loose.GetValue(40, size), loose.Find(40)->Block().data());
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(loose.SetProperty(41, blob.data(), VT_CF));
    // For clipboard data the value begins after the count, so its first byte is the 7.
    EXPECT_EQ(*static_cast<const uint8_t*>(loose.GetValue(41, size)), 7);
    EXPECT_TRUE(loose.SetProperty(42, "ansi", VT_LPSTR));
    EXPECT_STREQ(static_cast<const char*>(loose.GetValue(42, size)), "ansi");
    // An 8-bit text's size includes the terminator: "ansi" is 5 bytes.
    EXPECT_EQ(size, 5u);
    // A type the section can't store is refused.
    EXPECT_FALSE(loose.SetProperty(43, blob.data(), 0x99));
    // A null value is accepted but leaves the property without a value.
    EXPECT_TRUE(loose.SetProperty(44, nullptr, VT_I4));
    EXPECT_FALSE(loose.Find(44)->HasValue());
    EXPECT_TRUE(loose.AddName(40, u"Blob"));
    // The same name in another case is a duplicate and is refused.
    EXPECT_FALSE(loose.AddName(41, u"BLOB"));
}

TEST_F(csPropertySet, HostileStreamsNeverCrash)
{
    const Bytes picture =
        docsummary::testing::MetafilePicture(8, 100, 50, docsummary::testing::MetafileWriter().bytes());
    // The seed exercises a code page, a dictionary, a text, a text vector and a thumbnail, so
    // mutations reach every kind of parser.
    const Bytes seed = PropertySetWriter()
                           .codePage(1252)
                           .dictionary({{0, "Name"}, {7, "Extra"}})
                           .text(2, "Title")
                           .textVector(5, {"a", "bc"})
                           .thumbnail(3, picture)
                           .bytes();
    // A fixed seed makes every round repeatable when one fails.
    std::mt19937 random(4311);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = seed;
        // Each round makes one to eight changes: a random byte, a run of up to four bytes set to
        // 0xFF or 0x7F, or a truncation at a random point.
        const int changes = 1 + int(random() % 8);
        for (int i = 0; i < changes; ++i) {
            const size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0:
                bytes[at] = uint8_t(random());
                break;
            case 1: // a count or offset at its extreme
                for (size_t k = at; k < std::min(bytes.size(), at + 4); ++k)
                    bytes[k] = random() % 2 ? 0xFF : 0x7F;
                break;
            default:
                bytes.resize(at);
                break;
            }
            // Once truncated to nothing, the next random() % bytes.size() would divide by zero, so
            // the round stops changing bytes.
            if (bytes.empty())
                break;
        }
        CSSummaryInformation summary;
        // Only sets that read successfully are walked; a refused set just has to come back without
        // crashing.
        if (summary.Read(std::span<const uint8_t>(bytes))) {
            for (size_t s = 0; s < summary.SectionCount(); ++s)
                for (size_t p = 0; p < summary.SectionAt(s)->Count(); ++p) {
                    size_t size = 0;
                    const CSProperty* property = summary.SectionAt(s)->At(p);
                    if (const auto* value = static_cast<const uint8_t*>(property->GetValue(size))) {
                        // Every byte a value reports lies inside its block.
                        EXPECT_GE(value, property->Block().data());
                        EXPECT_LE(value + size, property->Block().data() + property->Block().size() + 4);
                    }
                }
        }
    }
}

class csStorageRetry : public CsTest
{
  protected:
    // Writes a compound document with a summary stream; a Contents stream of extraBytes filler
    // bytes makes the file as large as a case needs.
    std::string Document(size_t extraBytes)
    {
        const std::string path = (folder_ / "report.rpt").string();
        std::vector<std::pair<std::string, Bytes>> streams = {
            {docsummary::testing::kSummaryStream, PropertySetWriter().text(2, "Big report").bytes()}};
        if (extraBytes)
            streams.emplace_back("Contents", Bytes(extraBytes, 0x5A));
        EXPECT_TRUE(docsummary::testing::WriteCompoundDocument(QString::fromStdString(path), streams));
        return path;
    }

    // The opener counts direct opens and returns the forced error in place of opening; the waiter
    // records each wait instead of sleeping, so the retry test runs at once.
    cs::StorageOpeners Counting(HRESULT forced = S_OK)
    {
        return {[this, forced](const std::string& path, DWORD mode, IStorage** storage) {
                    ++directOpens_;
                    return forced == S_OK ? com::OpenStorageFile(path, mode, storage) : forced;
                },
                [this](std::chrono::milliseconds wait) { waits_.push_back(wait); }};
    }

    int directOpens_ = 0;
    std::vector<std::chrono::milliseconds> waits_;
};

TEST_F(csStorageRetry, SmallFilesFromMemoryLargeOnesDirectly)
{
    struct Case {
        size_t extra;
        DWORD mode;
        int directOpens;
    };
    // A small file opened for shared-exclusive reading is served from memory with no direct open.
    // A file about 2 MiB larger, or one opened read-write, is opened directly.
    for (const Case c : {Case{1000, STGM_READ | STGM_SHARE_EXCLUSIVE, 0}, Case{2u << 20, STGM_READ, 1},
                         Case{1000, STGM_READWRITE, 1}}) {
        SCOPED_TRACE(c.extra);
        directOpens_ = 0;
        const std::string path = Document(c.extra);
        CComPtr<IStorage> storage;
        ASSERT_EQ(cs::OpenStorageWithRetry(com::ToUtf16(path).c_str(), nullptr, c.mode, nullptr, 0, &storage,
                                           Counting()),
                  S_OK);
        EXPECT_EQ(directOpens_, c.directOpens);
        CSSummaryInformation summary;
        ASSERT_TRUE(summary.Load(storage));
        EXPECT_EQ(summary.GetTitle(), u"Big report");
    }
}

TEST_F(csStorageRetry, LockedFileIsTriedTenTimesAndOtherFailuresOnce)
{
    const std::string path = Document(2u << 20);
    const std::u16string name = com::ToUtf16(path);
    CComPtr<IStorage> storage;
    EXPECT_EQ(cs::OpenStorageWithRetry(name.c_str(), nullptr, STGM_READ, nullptr, 0, &storage,
                                       Counting(STG_E_LOCKVIOLATION)),
              STG_E_LOCKVIOLATION);
    // A lock violation is tried ten times with nine waits of 100 ms between tries, and the out
    // pointer stays null.
    EXPECT_EQ(directOpens_, 10);
    EXPECT_EQ(waits_, std::vector<std::chrono::milliseconds>(9, std::chrono::milliseconds(100)));
    EXPECT_EQ(storage.get(), nullptr);

    directOpens_ = 0;
    waits_.clear();
    EXPECT_EQ(cs::OpenStorageWithRetry(name.c_str(), nullptr, STGM_READ, nullptr, 0, &storage,
                                       Counting(STG_E_INVALIDHEADER)),
              STG_E_INVALIDHEADER);
    // Any other failure is returned after the first try, with no wait.
    EXPECT_EQ(directOpens_, 1);
    EXPECT_TRUE(waits_.empty());

    // A pipe is never opened (it would block until a writer came); a missing file is not tried again.
    const std::string pipe = (folder_ / "pipe.rpt").string();
    // The pipe and the missing file both report STG_E_FILENOTFOUND without the opener ever being
    // called.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& other : {pipe, (folder_ / "missing.rpt").string()}) {
        directOpens_ = 0;
        EXPECT_EQ(cs::OpenStorageWithRetry(com::ToUtf16(other).c_str(), nullptr, STGM_READ, nullptr, 0,
                                           &storage, Counting()),
                  STG_E_FILENOTFOUND);
        EXPECT_EQ(directOpens_, 0);
    }
}

} // namespace
