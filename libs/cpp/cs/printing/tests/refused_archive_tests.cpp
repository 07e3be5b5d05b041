// Archives refused whole: a load that fails anywhere, however deep, answers its failure
// (also in a process that never set up the library's module), leaves what it loaded into
// as it was, and frees everything it made. The leak checker of the sanitized build checks
// the last at the program's exit.
#include "archive_bytes.h"
#include "cs/printing/font_cache.h"
#include "cs/printing/printer.h"
#include "library_module.h"

#include "cs/cs_archive.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace printing_test;

namespace
{
// An archive's bytes written by hand, remembering where each class name starts.
struct Bytes {
    std::vector<uint8_t> data;
    std::vector<size_t> classAt;

    Bytes& word(WORD value)
    {
        data.insert(data.end(), {uint8_t(value), uint8_t(value >> 8)});
        return *this;
    }
    Bytes& dword(DWORD value)
    {
        word(WORD(value));
        return word(WORD(value >> 16));
    }
    Bytes& text(const std::string& ascii)
    {
        dword(DWORD(ascii.size()));
        for (char c : ascii)
            word(WORD(c));
        return *this;
    }
    Bytes& cls(const std::string& name)
    {
        classAt.push_back(data.size());
        return text(name);
    }
};

void Font(Bytes& b, WORD points, const std::string& faceClass = "")
{
    b.cls("LogicalFont").word(1280).cls(faceClass);
    for (WORD value : {0, 0, 0, 400})
        b.word(value);
    b.word(points);
}

void Face(Bytes& b, const std::string& name, int fonts)
{
    b.cls("TypeFace").word(1280).text(name).word(2).word(0x20).word(0).word(77).dword(DWORD(fonts));
    for (int i = 0; i < fonts; ++i)
        Font(b, WORD(10 + i));
}

void Cache(Bytes& b, int faces)
{
    b.word(1280).cls("UnPrinter").word(1280).word(0).dword(DWORD(faces));
    for (int i = 0; i < faces; ++i)
        Face(b, i ? "DejaVu Serif" : "DejaVu Sans", 2);
}

class RefusedArchive : public ::testing::Test
{
  protected:
    template <class Reader> cs::Code Load(const std::vector<uint8_t>& bytes, Reader load)
    {
        const std::string path = dir_.filePath("archive.bin").toStdString();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return LoadArchive(std::u16string(path.begin(), path.end()), load);
    }

    QTemporaryDir dir_;
};

TEST_F(RefusedArchive, AFailureAnywhereRefusesTheWholeLoadAndLeavesTheArrayAsItWas)
{
    struct Case {
        const char* what;
        std::function<void(Bytes&)> elements; // the count and the elements of an array
        cs::Code code;
    };
    const Case cases[] = {
        {"two faces read whole",
         [](Bytes& b) {
             b.dword(2);
             Face(b, "A", 1);
             Face(b, "B", 0);
         },
         cs::Success},
        {"arrays nested past 64 objects",
         [](Bytes& b) {
             for (int level = 0; level <= CArchive::maxObjectDepth; ++level)
                 b.dword(1).cls("CSObArray");
             b.dword(0);
         },
         cs::BadSchema},
        {"an impossible count after an element read",
         [](Bytes& b) { b.dword(2).cls("CSObArray").dword(0).cls("CSObArray").dword(0x7FFFFFF0); },
         cs::ArchiveCauseBase + CArchiveException::endOfFile},
        {"a face whose fonts are an array holding an array",
         [](Bytes& b) {
             b.dword(1).cls("TypeFace").word(1280).text("F").word(0).word(0).word(0).word(0).dword(1);
             b.cls("CSObjectArray").dword(1).cls("CSObArray").dword(0);
         },
         cs::BadSchema},
        {"a font whose face is an array",
         [](Bytes& b) {
             b.dword(1);
             Font(b, 10, "CSObArray");
         },
         cs::ArchiveCauseBase + CArchiveException::badClass},
        {"a cache whose faces hold a font",
         [](Bytes& b) {
             b.dword(1).cls("FontManager").word(1280).cls("UnPrinter").word(1280).word(0).dword(2);
             Face(b, "A", 2);
             Font(b, 10);
         },
         cs::BadSchema},
        {"a font of another version deep in a face",
         [](Bytes& b) {
             b.dword(2);
             Face(b, "A", 1);
             b.cls("TypeFace").word(1280).text("B").word(0).word(0).word(0).word(0).dword(1);
             b.cls("LogicalFont").word(1281);
         },
         cs::WrongVersion},
        {"an archive ending inside its third face",
         [](Bytes& b) {
             b.dword(3);
             Face(b, "A", 2);
             Face(b, "B", 1);
             b.cls("TypeFace").word(1280);
         },
         cs::ArchiveCauseBase + CArchiveException::endOfFile},
    };
    for (bool module : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (module ? "" : ", without the library's module"));
            Bytes bytes;
            c.elements(bytes);
            CSObject first, second;
            CSObArray array;
            array.Append(&first);
            array.Append(&second);
            cs::Code code;
            {
                std::optional<WithoutModule> without;
                if (!module)
                    without.emplace();
                code = Load(bytes.data, [&](CArchive& a) { return array.SerializeToArchive(a); });
            }
            EXPECT_EQ(code, c.code);
            if (code == cs::Success) {
                EXPECT_NE(array.GetAt(0), &first);
                DeleteLoadedElements(array);
                continue;
            }
            ASSERT_EQ(array.GetSize(), 2);
            EXPECT_EQ(array.GetAt(0), &first);
            EXPECT_EQ(array.GetAt(1), &second);
        }
    }
}

// Hundreds of damaged copies of a real cache, made by a fixed seed: each one loads or is
// refused with the cache left as it was, and nothing it made survives either way.
TEST_F(RefusedArchive, DamagedCachesLoadOrLeaveTheCacheAsItWas)
{
    Bytes base;
    Cache(base, 2);
    const std::string classes[] = {
        "",         "CSObArray",   "CSObjectArray", "CSObjectList",   "LogicalFont",
        "TypeFace", "FontManager", "UnPrinter",     "DefaultPrinter", "SpecificPrinter"};
    std::mt19937 random(1214);
    auto below = [&](size_t n) { return size_t(random() % std::max<size_t>(n, 1)); };
    auto mutate = [&] {
        std::vector<uint8_t> bytes = base.data;
        switch (random() % 5) {
        case 0: // a byte changed
            bytes[below(bytes.size())] = uint8_t(random());
            break;
        case 1: { // a count, a version or a length made large, small or off by one
            const size_t at = below(bytes.size() - 4);
            const DWORD values[] = {0, 1, 65, 1281, 0x7FFFFFF0, 0xFFFFFFFF};
            const DWORD value = values[below(std::size(values))];
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = uint8_t(value >> (8 * i));
            break;
        }
        case 2: // cut short
            bytes.resize(below(bytes.size()));
            break;
        case 3: { // one object named as another class
            const size_t at = base.classAt[below(base.classAt.size())];
            const DWORD length =
                DWORD(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
            Bytes name;
            name.text(classes[below(std::size(classes))]);
            bytes.erase(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + 4 + 2 * length));
            bytes.insert(bytes.begin() + ptrdiff_t(at), name.data.begin(), name.data.end());
            break;
        }
        default: { // a stretch repeated elsewhere
            const size_t from = below(bytes.size());
            const size_t size = below(std::min<size_t>(64, bytes.size() - from)) + 1;
            const std::vector<uint8_t> stretch(bytes.begin() + ptrdiff_t(from),
                                               bytes.begin() + ptrdiff_t(from + size));
            bytes.insert(bytes.begin() + ptrdiff_t(below(bytes.size())), stretch.begin(), stretch.end());
        }
        }
        return bytes;
    };

    FontManager cache;
    ASSERT_EQ(Load(base.data, [&](CArchive& a) { return cache.SerializeToArchive(a); }), cs::Success);
    int refused = 0;
    for (int mutant = 0; mutant < 300; ++mutant) {
        SCOPED_TRACE("mutant " + std::to_string(mutant));
        const std::vector<uint8_t> bytes = mutate();
        const Printer* printer = cache.printer.get();
        std::vector<const CSObject*> faces;
        for (int32_t i = 0; i < cache.faces.GetSize(); ++i)
            faces.push_back(cache.faces.GetAt(i));
        std::optional<WithoutModule> without;
        if (mutant % 2)
            without.emplace();
        const cs::Code code = Load(bytes, [&](CArchive& a) { return cache.SerializeToArchive(a); });
        without.reset();
        if (code == cs::Success)
            continue;
        ++refused;
        EXPECT_EQ(cache.printer.get(), printer);
        ASSERT_EQ(size_t(cache.faces.GetSize()), faces.size());
        for (size_t i = 0; i < faces.size(); ++i)
            EXPECT_EQ(cache.faces.GetAt(int32_t(i)), faces[i]);
    }
    // Most damage is refused; some (a changed name or size) is a cache all the same.
    EXPECT_GT(refused, 150);
    EXPECT_LT(refused, 300);
}
} // namespace
