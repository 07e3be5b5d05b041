// Values through the framework archive, and the record writer's bytes.
#include "cs_fixture.h"

#include "cs/cs_archive.h"
#include "cs/cs_error.h"
#include "cs/cs_file.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace
{
// Adds helpers that read a written file back as bytes; each test writes into the per-test folder
// CsTest provides.
class csArchive : public CsTest
{
  protected:
    // Reads the whole file in binary mode; a file that cannot be opened gives an empty vector.
    std::vector<uint8_t> bytesOf(const std::u16string& path)
    {
        std::ifstream in(Utf8(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Writes records with `write` and answers the bytes on the stream.
    std::vector<uint8_t> records(const std::function<void(CSRecordArchive&)>& write, uint8_t key = 0)
    {
        // Every call writes the same file name, so each case replaces the previous case's bytes.
        const std::u16string path = (folder_ / "records.bin").u16string();
        {
            // file and archive live only in this block, so both are destroyed, the archive first,
            // before the bytes are read; the open flags are passed as the library defines them.
            CSFile file;
            EXPECT_EQ(file.Open(path, 0x1041), cs::Success);
            // key is the archive's starting key; only the keyed case passes a non-zero one.
            CSRecordArchive archive(file, key);
            write(archive);
        }
        return bytesOf(path);
    }
};
} // namespace

TEST_F(csArchive, ValuesGoThroughAnArchiveAndComeBack)
{
    const std::u16string path = (folder_ / "values.bin").u16string();
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        // A store archive: each write returns 0, and a read on it fails with the write-only cause
        // offset by ArchiveCauseBase.
        CArchive archive(&file, CArchive::store);
        EXPECT_EQ(cs::WriteWord(archive, 0xBEEF), 0u);
        EXPECT_EQ(cs::WriteShort(archive, -2), 0u);
        EXPECT_EQ(cs::WriteDWord(archive, 0x01020304), 0u);
        EXPECT_EQ(cs::WriteString(archive, u"città"), 0u);
        WORD ignored = 0;
        EXPECT_EQ(cs::ReadWord(archive, ignored), cs::ArchiveCauseBase + CArchiveException::writeOnly);
    }
    // Expected size: word 2, short 2, dword 4, then 4 + 10 for the text, the 10 being two bytes
    // for each of the five characters of "città".
    EXPECT_EQ(bytesOf(path).size(), 2u + 2 + 4 + 4 + 10);
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    CArchive archive(&file, CArchive::load);
    WORD word = 0;
    int32_t widened = 0;
    DWORD dword = 0;
    std::u16string text;
    EXPECT_EQ(cs::ReadWord(archive, word), 0u);
    // The short written as -2 must come back sign-extended into the int32.
    EXPECT_EQ(cs::ReadShortAsInt(archive, widened), 0u);
    EXPECT_EQ(cs::ReadDWord(archive, dword), 0u);
    EXPECT_EQ(cs::ReadString(archive, text), 0u);
    EXPECT_EQ(word, 0xBEEF);
    EXPECT_EQ(widened, -2);
    EXPECT_EQ(dword, 0x01020304u);
    EXPECT_EQ(text, u"città");
    // Reading past the end must fail with the end-of-file cause and leave the target at the 77 set
    // here.
    widened = 77;
    EXPECT_EQ(cs::ReadShortAsInt(archive, widened), cs::ArchiveCauseBase + CArchiveException::endOfFile);
    EXPECT_EQ(widened, 77) << "untouched on failure";
}

TEST_F(csArchive, DamagedArchivesAreRefusedBeforeAllocating)
{
    const std::u16string path = (folder_ / "damaged.bin").u16string();
    {
        std::ofstream out(Utf8(path), std::ios::binary);
        // As the case reasons below say, the file opens with a count far larger than the rest of
        // the file.
        const char hugeCount[] = {'\xF0', '\xFF', '\xFF', '\x7F', 'a', 0};
        out.write(hugeCount, sizeof hugeCount);
    }
    // Each case opens the file afresh and must fail with end of file, so the count is checked
    // against what is left before anything is allocated for it.
    const struct {
        std::function<cs::Code(CArchive&)> read;
        cs::Code code;
        const char* why;
    } cases[] = {
        {[](CArchive& a) {
             std::u16string text;
             return cs::ReadString(a, text);
         },
         cs::ArchiveCauseBase + CArchiveException::endOfFile, "a text longer than the file"},
        {[](CArchive& a) {
             CObject* object = nullptr;
             return cs::ReadObject(a, object, &CSObject::classCSObject);
         },
         cs::ArchiveCauseBase + CArchiveException::endOfFile, "a class name longer than the file"},
    };
    for (const auto& c : cases) {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeRead));
        CArchive archive(&file, CArchive::load);
        EXPECT_EQ(c.read(archive), c.code) << c.why;
    }

    // A class the library does not know, or one of another kind.
    for (const char16_t* name : {u"NoSuchClass", u"CSErrorInfo", u"CSFileBuffer"}) {
        {
            // modeCreate truncates, so each name written here is the file's only content.
            CFile file;
            ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
            CArchive archive(&file, CArchive::store);
            archive.WriteString(name);
        }
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeRead));
        CArchive archive(&file, CArchive::load);
        CObject* object = nullptr;
        // ReadObject is asked for a CSObject-derived class; all three names must fail as a bad
        // class and leave object null.
        EXPECT_EQ(cs::ReadObject(archive, object, &CSObject::classCSObject),
                  cs::ArchiveCauseBase + CArchiveException::badClass)
            << Utf8(name);
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(csArchive, ObjectsNestBoundedlyDeep)
{
    // An array holding an array holding an array..., `depth` objects below the array read.
    const auto nested = [&](int depth) {
        const std::u16string path = (folder_ / "nested.bin").u16string();
        CFile file;
        EXPECT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        CArchive archive(&file, CArchive::store);
        for (int level = 0; level < depth; ++level) {
            archive.WriteDWord(1);
            archive.WriteString(u"CSObArray");
        }
        archive.WriteDWord(0);
        return path;
    };
    // A depth of exactly maxObjectDepth must be read; one level more, or 10000, must stop with
    // BadSchema.
    const struct {
        int depth;
        cs::Code code;
    } cases[] = {
        {CArchive::maxObjectDepth, cs::Success},
        {CArchive::maxObjectDepth + 1, cs::BadSchema},
        {10000, cs::BadSchema}, // deep enough to exhaust the stack if nothing stopped it
    };
    for (const auto& c : cases) {
        const std::u16string path = nested(c.depth);
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeRead));
        CArchive archive(&file, CArchive::load);
        CSObArray top;
        EXPECT_EQ(top.SerializeToArchive(archive), c.code) << c.depth;
        // The arrays own nothing: what was read is counted and deleted here, level by level.
        int levels = 0;
        CSObArray* at = &top;
        // For depth 3 the walk goes from top through three nested arrays, stops at the innermost
        // empty one and counts 3; each array but top is deleted once its child has been taken.
        while (at->GetSize() == 1) {
            auto* inner = static_cast<CSObArray*>(at->GetAt(0));
            if (at != &top)
                delete at;
            at = inner;
            ++levels;
        }
        if (at != &top)
            delete at;
        // A refused read must leave top without exactly one element, so no level is counted.
        EXPECT_EQ(levels, c.code == cs::Success ? c.depth : 0) << c.depth;
    }
}

TEST_F(csArchive, RecordBytes)
{
    // Each case writes through a fresh archive and compares every byte; the flags are set on the
    // archive before or between BeginRecord calls.
    const struct {
        const char* why;
        std::function<void(CSRecordArchive&)> write;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short lengths on",
         [](CSRecordArchive& a) {
             // shortLengths is set before BeginRecord; the next case leaves it at its default to
             // show the longer form.
             a.shortLengths = 1;
             EXPECT_EQ(a.BeginRecord(7, 0, 2), 0u);
             a.WriteByte(0x41);
             EXPECT_EQ(a.EndRecord(), 0u);
         },
         {0x80, 0x07, 0x00, 0x01, 0x41}},
        {"short lengths off: four bytes",
         [](CSRecordArchive& a) {
             a.BeginRecord(7, 0, 2);
             a.WriteByte(0x41);
             a.EndRecord();
         },
         {0xC0, 0x07, 0x00, 0x00, 0x00, 0x01, 0x41}},
        {"id 2000: an extension word",
         [](CSRecordArchive& a) {
             a.BeginRecord(2000, 0, 0);
             EXPECT_EQ(a.EndRecord(), 0u);
         },
         {0x04, 0x00, 0x07, 0xD0}},
        {"a type other than the default, counted strings",
         [](CSRecordArchive& a) {
             a.shortLengths = 1;
             a.countedStrings = 1;
             a.BeginRecord(3, 9, 1);
             // Both a text and a null text are written in the counted form.
             a.WriteText(u"é");
             a.WriteText(nullptr);
             a.EndRecord();
         },
         {0x70, 0x03, 0x00, 0x09, 0x0A, 0, 0, 0, 2, 0xC3, 0xA9, 0, 0, 0, 0}},
        {"nested: the inner record's counted strings end with it",
         [](CSRecordArchive& a) {
             a.shortLengths = 1;
             a.BeginRecord(1, 0, 1);
             // countedStrings is switched on only between the two begins, so it applies to the
             // inner record; after both ends it must be back to 0.
             a.countedStrings = 1;
             a.BeginRecord(2, 0, 1);
             a.EndRecord();
             a.EndRecord();
             EXPECT_EQ(a.countedStrings, 0) << "restored by the outer record";
         },
         {0x40, 0x01, 0x03, 0x50, 0x02, 0x00}},
        {"keyed with key 0x10: the body by the id's key",
         [](CSRecordArchive& a) {
             a.shortLengths = 1;
             // The expected bytes are spelled as the plain bytes xored with the key, 0x10 for the
             // header bytes and 0x11 for the body byte.
             a.keyed = 1;
             a.BeginRecord(1, 0, 1);
             a.WriteByte(0x00);
             a.EndRecord();
             // The archive's key is still 0x10 after the record ends.
             EXPECT_EQ(a.key, 0x10);
         },
         {0x48 ^ 0x10, 0x01 ^ 0x10, 0x01 ^ 0x10, 0x00 ^ 0x11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The key depends on the reason text: only reasons starting with "keyed" get 0x10, so
        // renaming that reason changes what the case writes.
        const bool keyedCase = std::string(c.why).starts_with("keyed");
        EXPECT_EQ(records(c.write, keyedCase ? 0x10 : 0), c.bytes);
    }
}

TEST_F(csArchive, BodiesTooLargeForTheirLengthFieldAreRefused)
{
    // 300 bytes, more than the test's name says the short length field can carry.
    const std::vector<uint8_t> body(300, 0x55);
    records([&](CSRecordArchive& a) {
        a.shortLengths = 1;
        ASSERT_EQ(a.BeginRecord(5, 0, 1), 0u);
        a.WriteBytes(body.data(), uint32_t(body.size()));
        // Ending the oversized record fails with NotSupported and also leaves that code as the
        // thread's error.
        EXPECT_EQ(a.EndRecord(), cs::NotSupported);
        EXPECT_EQ(cs::GetThreadError().Code(), cs::NotSupported);
        // With a last argument of 0 the record, as its reason text says, has no length, so writing
        // any body byte makes its end fail.
        ASSERT_EQ(a.BeginRecord(6, 0, 0), 0u);
        a.WriteByte(1);
        EXPECT_EQ(a.EndRecord(), cs::NotSupported) << "a body in a record without a length";
        // After the failed ends no record is open, so one more EndRecord must also fail.
        EXPECT_EQ(a.EndRecord(), cs::NotSupported) << "no record open";
    });
}
