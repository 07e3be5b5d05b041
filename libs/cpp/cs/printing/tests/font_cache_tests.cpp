// The font cache read from an archive and realised on a device.
#include "archive_bytes.h"
#include "cs/printing/font_cache.h"
#include "cs/printing/printer.h"

#include "cs/cs_archive.h"

#include <QFontDatabase>
#include <QLoggingCategory>

#include <gtest/gtest.h>

using namespace printing_test;

namespace
{
// The five words WriteFont writes after the face name, in this order; points become twips on load,
// 10 points giving 200 and 12 giving 240.
struct FontSpec {
    WORD italic, underline, strikeOut, weight, points;
};

// A LogicalFont record: class name, the version 1280 that the loader accepts, an empty face name,
// then the five words.
void WriteFont(CArchive& archive, const FontSpec& font)
{
    WriteClass(archive, "LogicalFont");
    archive.WriteWord(1280);
    archive.WriteString(u""); // its face: the one whose array holds it
    for (WORD value : {font.italic, font.underline, font.strikeOut, font.weight, font.points})
        archive.WriteWord(value);
}

// A TypeFace record: class, version, name, pitch, family, a 0, the 77 later read as kept, then the
// font count as a DWORD and each font.
void WriteFace(CArchive& archive, const std::u16string& name, std::initializer_list<FontSpec> fonts,
               WORD version = 1280)
{
    WriteClass(archive, "TypeFace");
    archive.WriteWord(version);
    archive.WriteString(name);
    archive.WriteWord(0x02); // variable pitch
    archive.WriteWord(0x20); // swiss family
    archive.WriteWord(0);
    archive.WriteWord(77);
    archive.WriteDWord(DWORD(fonts.size()));
    for (const FontSpec& font : fonts)
        WriteFont(archive, font);
}

// A cache on the display: an UnPrinter measures on the screen.
void WriteCache(CArchive& archive, WORD version = 1280)
{
    // Cache version, then an UnPrinter record, then a DWORD face count of 1 and one face with two
    // fonts.
    archive.WriteWord(version);
    WriteClass(archive, "UnPrinter");
    archive.WriteWord(1280);
    archive.WriteWord(0);
    archive.WriteDWord(1);
    WriteFace(archive, u"DejaVu Sans", {{0, 0, 0, 400, 10}, {1, 1, 0, 700, 12}});
}

class FontCache : public ::testing::Test
{
  protected:
    QTemporaryDir dir_;
};

TEST_F(FontCache, LoadsFacesAndFontsAndRealisesThem)
{
    // Each test writes its archive into the fixture's temporary folder and loads it through
    // SerializeToArchive.
    const auto path = WriteArchive(dir_, [](CArchive& a) { WriteCache(a); });
    FontManager cache;
    ASSERT_EQ(LoadArchive(path, [&](CArchive& a) { return cache.SerializeToArchive(a); }), cs::Success);
    // The printer record's class decides the object made: here an UnPrinter.
    ASSERT_NE(dynamic_cast<UnPrinter*>(cache.printer.get()), nullptr);
    ASSERT_EQ(cache.faces.GetSize(), 1);
    const TypeFace* face = cache.FaceAt(0);
    EXPECT_EQ(face->name, u"DejaVu Sans");
    EXPECT_EQ(face->pitch, 2);
    EXPECT_EQ(face->family, 2);
    EXPECT_EQ(face->kept, 77);
    ASSERT_EQ(face->fonts.GetSize(), 2);
    const LogicalFont* ten = face->FontAt(0);
    const LogicalFont* bold = face->FontAt(1);
    // Each loaded font points back at the face whose array held it, since the face name written
    // for it is empty.
    EXPECT_EQ(ten->face, face);
    // 10 points × 20 = 200 twips; the bold font's 12 points give 240.
    EXPECT_EQ(ten->sizeTwips, 200);
    EXPECT_EQ(bold->sizeTwips, 240);
    EXPECT_EQ(bold->weight, 700);
    EXPECT_EQ(bold->italic, 1);
    // Realised while loading: metrics in twips, a font object made.
    EXPECT_NE(ten->font, 0u);
    EXPECT_GT(ten->ascent, 0);
    EXPECT_EQ(ten->height, ten->ascent + ten->descent);
    EXPECT_GT(bold->height, ten->height);
    EXPECT_GT(ten->averageWidth, 0);
}

// 1281 in the cache header or in a face's version gives WrongVersion.
TEST_F(FontCache, WrongVersionsAndStoringFail)
{
    struct Case {
        const char* what;
        std::function<void(CArchive&)> write;
    };
    const Case cases[] = {
        {"cache", [](CArchive& a) { WriteCache(a, 1281); }},
        {"face",
         [](CArchive& a) {
             a.WriteWord(1280);
             WriteClass(a, "UnPrinter");
             a.WriteWord(1280);
             a.WriteWord(0);
             a.WriteDWord(1);
             WriteFace(a, u"X", {}, 1281);
         }},
    };
    for (const Case& c : cases) {
        const auto path = WriteArchive(dir_, c.write);
        FontManager cache;
        EXPECT_EQ(LoadArchive(path, [&](CArchive& a) { return cache.SerializeToArchive(a); }),
                  cs::WrongVersion)
            << c.what;
    }
    // The cache can only load: storing into an archive answers NotSupported.
    FontManager cache;
    const auto path = dir_.filePath("stored.bin").toStdU16String();
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    CArchive archive(&file, CArchive::store);
    EXPECT_EQ(cache.SerializeToArchive(archive), cs::NotSupported);
}

TEST_F(FontCache, RefusesArraysOfTheWrongClassAndDeepNesting)
{
    // A face array holding a printer.
    auto path = WriteArchive(dir_, [](CArchive& a) {
        // The face array's one element is a second UnPrinter instead of a TypeFace, which gives
        // BadSchema.
        a.WriteWord(1280);
        WriteClass(a, "UnPrinter");
        a.WriteWord(1280);
        a.WriteWord(0);
        a.WriteDWord(1);
        WriteClass(a, "UnPrinter");
        a.WriteWord(1280);
        a.WriteWord(0);
    });
    FontManager wrong;
    EXPECT_EQ(LoadArchive(path, [&](CArchive& a) { return wrong.SerializeToArchive(a); }), cs::BadSchema);

    // A font whose face holds a font whose face holds a font... far deeper than a cache.
    path = WriteArchive(dir_, [](CArchive& a) {
        // 40 levels of font, face and font again is far deeper than any cache; the load must
        // answer BadSchema.
        for (int i = 0; i < 40; ++i) {
            a.WriteWord(1280);         // a font
            WriteClass(a, "TypeFace"); // its face
            a.WriteWord(1280);
            a.WriteString(u"F");
            for (int k = 0; k < 4; ++k)
                a.WriteWord(0);
            a.WriteDWord(1);
            WriteClass(a, "LogicalFont"); // the face's one font
        }
    });
    LogicalFont deep;
    EXPECT_EQ(LoadArchive(path, [&](CArchive& a) { return deep.SerializeToArchive(a); }), cs::BadSchema);
}

TEST_F(FontCache, ADeeplyNestedCacheIsRefusedAndTheCacheStaysAsItWas)
{
    FontManager cache;
    auto path = WriteArchive(dir_, [](CArchive& a) { WriteCache(a); });
    ASSERT_EQ(LoadArchive(path, [&](CArchive& a) { return cache.SerializeToArchive(a); }), cs::Success);
    // Pointers to the loaded printer and face, compared after a refused load to show it replaced
    // neither.
    const Printer* printer = cache.printer.get();
    const TypeFace* face = cache.FaceAt(0);

    // A face array whose one element is an array in an array... 10,000 deep.
    path = WriteArchive(dir_, [](CArchive& a) {
        // Printer record and then 10,000 nested one-element arrays; the innermost array is empty.
        a.WriteWord(1280);
        WriteClass(a, "UnPrinter");
        a.WriteWord(1280);
        a.WriteWord(0);
        for (int level = 0; level < 10000; ++level) {
            a.WriteDWord(1);
            WriteClass(a, "CSObArray");
        }
        a.WriteDWord(0);
    });
    // The refused load must leave the earlier printer, the single face and its two fonts in place.
    EXPECT_EQ(LoadArchive(path, [&](CArchive& a) { return cache.SerializeToArchive(a); }), cs::BadSchema);
    EXPECT_EQ(cache.printer.get(), printer);
    ASSERT_EQ(cache.faces.GetSize(), 1);
    EXPECT_EQ(cache.FaceAt(0), face);
    EXPECT_EQ(face->name, u"DejaVu Sans");
    EXPECT_EQ(face->fonts.GetSize(), 2);
}

TEST_F(FontCache, AFontStillInUseWhenItsFaceGoesIsLogged)
{
    // Static because the handler is a captureless lambda that cannot reach a local.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (QByteArray(context.category) == "tesmocad.cs.fonts")
                logged << text;
        });
    {
        auto face = std::make_unique<TypeFace>();
        face->name = u"Gone";
        // Three fonts with use counts 0, 2 and 1; when face is destroyed at the end of the block,
        // only the two in use are logged.
        for (int uses : {0, 2, 1}) {
            auto* font = new LogicalFont;
            font->useCount = uses;
            font->sizeTwips = 200;
            font->BelongTo(face.get());
            face->fonts.Append(font);
        }
    }
    // The previous handler is restored before any assertion, so a failed check cannot leave this
    // one installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 2) << "once per font in use";
    EXPECT_TRUE(logged[0].contains("Gone"));
}
} // namespace
