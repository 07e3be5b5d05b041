/*
 * Loads a document's font cache from an archive and realises its fonts on the printer's device
 * context. FontManager reads a Printer and then an array of TypeFace records. Each TypeFace reads
 * its name, pitch and family and an array of LogicalFont records, and each LogicalFont reads a
 * face of its own, its style and its point size. Every level reads into locals and takes the
 * result over only once the whole record is read, so a refused archive leaves the existing object
 * unchanged. After a load FontManager realises every font, and each level refuses storing.
 */
#include "printing/font_cache.h"

#include "printing/archive_checks.h"
#include "printing/cs_port.h"
#include "printing/printer.h"
#include "uilib/gdi/printer_device.h"

#include <algorithm>

// The category of the warning ~TypeFace logs for fonts still in use.
Q_LOGGING_CATEGORY(lcFontCache, "tesmocad.cs.fonts")

namespace
{
// Factories handed to CS_IMPLEMENT_CLASS, so that loading can create an object from its class
// record; the two array classes get none.
CObject* MakeLogicalFont()
{
    return new LogicalFont;
}
CObject* MakeTypeFace()
{
    return new TypeFace;
}
CObject* MakeFontManager()
{
    return new FontManager;
}

constexpr WORD CacheVersion = 1280;

// Each SerializeToArchive below starts here: a storing archive is refused with NotSupported, and a
// loading one must carry CacheVersion.
cs::Code ReadVersion(CArchive& archive)
{
    if (archive.IsStoring())
        return cs::Refuse(cs::NotSupported);
    return cs::ReadVersion(archive, CacheVersion);
}

// A face holds a font that holds a face...: an archive nesting them deeper than any real
// cache is damage, refused before it exhausts the stack.
thread_local int faceDepth = 0;
// thread_local gives each thread its own count, so loads on separate threads do not add to each
// other's depth.
constexpr int MaxFaceDepth = 8;

// Reads an array into `read` (empty) whose elements must all be of the class `record`:
// an array holding anything else is refused, and what it held is deleted.
cs::Code ReadArrayOf(CArchive& archive, const CRuntimeClass* record, CSObArray& read)
{
    // The array reads its own elements, and any failure there is returned unchanged.
    if (const cs::Code code = read.SerializeToArchive(archive))
        return code;
    // A null element is refused as well, and one stray element deletes all the others that were
    // read.
    for (int32_t i = 0; i < read.GetSize(); ++i)
        if (!read.GetAt(i) || !read.GetAt(i)->IsKindOf(record)) {
            DeleteLoadedElements(read);
            return cs::Refuse(cs::BadSchema);
        }
    return cs::Success;
}
} // namespace

CS_IMPLEMENT_CLASS(LogicalFont, CSObject, MakeLogicalFont)
CS_IMPLEMENT_CLASS(FontArray, CSObjectArray, nullptr)
CS_IMPLEMENT_CLASS(TypeFace, CSObject, MakeTypeFace)
CS_IMPLEMENT_CLASS(FaceArray, CSObjectArray, nullptr)
CS_IMPLEMENT_CLASS(FontManager, CSObject, MakeFontManager)

LogicalFont::~LogicalFont()
{
    freeRealised();
}

// A font of 0 means nothing is realised; clearing actualFace makes GetLogFont fall back to the
// face's name.
void LogicalFont::freeRealised()
{
    if (font)
        uilib::DeleteObject(font);
    font = 0;
    actualFace.clear();
}

void LogicalFont::BelongTo(TypeFace* owner)
{
    face = owner;
    // Deletes any face read together with the font, because the owning face now stands in for it.
    storedFace_.reset();
}

// Realising takes two steps. It creates a font from the stored attributes, selects it and reads
// the device's metrics, then builds `font` from those metrics. On a port whose ToDevice maps 240
// twips to 100 pixels, lfHeight here is -100.
bool LogicalFont::Realise(CSPort& port)
{
    // Freed first, so a failed realise leaves `font` at 0 and returns false.
    freeRealised();
    if (!port.dc || !face)
        return false;
    uilib::LOGFONTW wanted{};
    // The negative height asks GDI for a character height, not a cell height.
    wanted.lfHeight = -port.ToDevice({0, sizeTwips}).y;
    wanted.lfWeight = weight;
    wanted.lfItalic = BYTE(italic != 0);
    wanted.lfUnderline = BYTE(underline != 0);
    wanted.lfStrikeOut = BYTE(strikeOut != 0);
    wanted.lfCharSet = BYTE(DEFAULT_CHARSET);
    wanted.lfQuality = 2; // proof quality
    // Packed as TypeFace splits it on load: pitch in the low nibble, family in the high one.
    wanted.lfPitchAndFamily = BYTE((face->pitch & 0x0F) | (face->family << 4));
    // At most LF_FACESIZE - 1 characters are copied, so the zeroed array keeps its terminator.
    std::copy_n(face->name.data(), std::min<size_t>(face->name.size(), uilib::LF_FACESIZE - 1),
                wanted.lfFaceName);
    const HFONT measured = uilib::CreateFontIndirectW(&wanted);
    const uilib::HGDIOBJ previous = uilib::SelectObject(port.dc, measured);
    TEXTMETRICW metrics{};
    OLECHAR used[uilib::LF_FACESIZE] = {};
    // Metrics count only when the selection, the metrics and the face name all succeed; otherwise
    // `font` stays 0.
    const bool read = previous && uilib::GetTextMetricsW(port.dc, &metrics) &&
                      uilib::GetTextFaceW(port.dc, uilib::LF_FACESIZE, used) > 0;
    if (read) {
        auto twips = [&](LONG pixels) { return port.ToTwips({0, pixels}).y; };
        ascent = twips(metrics.tmAscent);
        descent = twips(metrics.tmDescent);
        height = twips(metrics.tmHeight);
        externalLeading = twips(metrics.tmExternalLeading);
        maximumWidth = port.ToTwips({metrics.tmMaxCharWidth, 0}).x;
        // An average width of zero falls back to the maximum width.
        averageWidth = metrics.tmAveCharWidth ? port.ToTwips({metrics.tmAveCharWidth, 0}).x : maximumWidth;
        charSet = metrics.tmCharSet;
        isDeviceFont = (metrics.tmPitchAndFamily & uilib::TMPF_DEVICE) ? 1 : 0;
        // actualFace is set only when the device substituted another face.
        if (std::u16string(used) != face->name)
            actualFace = used;

        uilib::LOGFONTW realised{};
        // Taking away the internal leading turns the cell height into the character height the
        // device actually gave.
        realised.lfHeight = -(metrics.tmHeight - metrics.tmInternalLeading);
        realised.lfWeight = metrics.tmWeight;
        realised.lfItalic = metrics.tmItalic;
        realised.lfUnderline = metrics.tmUnderlined;
        realised.lfStrikeOut = metrics.tmStruckOut;
        realised.lfCharSet = metrics.tmCharSet;
        realised.lfQuality = 2;
        realised.lfPitchAndFamily = metrics.tmPitchAndFamily;
        std::copy_n(used, uilib::LF_FACESIZE, realised.lfFaceName);
        font = uilib::CreateFontIndirectW(&realised);
    }
    // The previous object is selected back before `measured` is deleted, since GDI does not delete
    // an object that is still selected into a context.
    if (previous)
        uilib::SelectObject(port.dc, previous);
    uilib::DeleteObject(measured);
    return font != 0;
}

void LogicalFont::GetLogFont(uilib::LOGFONTW& log, bool useActualFace) const
{
    log = {};
    // A positive height, so GDI reads it as the cell height (tmHeight in twips).
    log.lfHeight = height;
    log.lfWeight = weight;
    log.lfItalic = BYTE(italic != 0);
    log.lfUnderline = BYTE(underline != 0);
    log.lfStrikeOut = BYTE(strikeOut != 0);
    log.lfCharSet = BYTE(DEFAULT_CHARSET);
    log.lfQuality = 2;
    if (face)
        log.lfPitchAndFamily = BYTE((face->pitch & 0x0F) | (face->family << 4));
    // The device's face is used when asked for and known, else the face's name; with neither,
    // lfFaceName stays zeroed.
    const std::u16string& name = useActualFace && !actualFace.empty() ? actualFace
                                 : face                               ? face->name
                                                                      : actualFace;
    std::copy_n(name.data(), std::min<size_t>(name.size(), uilib::LF_FACESIZE - 1), log.lfFaceName);
}

cs::Code LogicalFont::SerializeToArchive(CArchive& archive)
{
    if (const cs::Code code = ReadVersion(archive))
        return code;
    // A font reads a face, which reads fonts, which read faces: past 8 nested faces the archive is
    // refused.
    if (faceDepth >= MaxFaceDepth)
        return cs::Refuse(cs::BadSchema);
    ++faceDepth;
    CObject* object = nullptr;
    const cs::Code read = cs::ReadObject(archive, object, &TypeFace::classTypeFace);
    // Decremented before the result is checked, so a failed read also restores the count.
    --faceDepth;
    if (read)
        return read;
    // Taken over only once the whole font is read: a refused load leaves the font as it was.
    std::unique_ptr<TypeFace> readFace(static_cast<TypeFace*>(object));
    WORD style[4] = {};
    WORD points = 0;
    // The words are italic, underline, strike-out, weight and points; a short read returns early
    // and readFace deletes the face.
    for (WORD* field : {&style[0], &style[1], &style[2], &style[3], &points})
        if (const cs::Code code = cs::ReadWord(archive, *field))
            return code;
    storedFace_ = std::move(readFace);
    face = storedFace_.get();
    italic = style[0];
    underline = style[1];
    strikeOut = style[2];
    weight = style[3];
    // Points to twips: 12 points gives 240. Even 65535 points fits in int32.
    sizeTwips = int32_t(points) * 20;
    return cs::Success;
}

// Only logs; the fonts themselves are deleted afterwards by the FontArray member's destructor.
TypeFace::~TypeFace()
{
    for (int32_t i = 0; i < fonts.GetSize(); ++i)
        if (const auto* font = dynamic_cast<const LogicalFont*>(fonts.GetAt(i)); font && font->useCount != 0)
            qCWarning(lcFontCache).noquote()
                << QStringLiteral("Font still in use: %1, %2 twips, used %3 times")
                       .arg(QString::fromStdU16String(name))
                       .arg(font->sizeTwips)
                       .arg(font->useCount);
}

cs::Code TypeFace::SerializeToArchive(CArchive& archive)
{
    if (const cs::Code code = ReadVersion(archive))
        return code;
    // Read aside and taken over only when the whole face has been read and its array holds
    // fonts alone: a refused load leaves the face as it was, and an object of another class
    // is never taken for a font.
    std::u16string readName;
    SHORT first = 0;
    SHORT second = 0;
    WORD unused = 0;
    WORD readKept = 0;
    // The order is name, two shorts, a word that is discarded, `kept`, and then the font array.
    if (const cs::Code code = cs::ReadString(archive, readName))
        return code;
    for (SHORT* value : {&first, &second})
        if (const cs::Code code = cs::ReadShort(archive, *value))
            return code;
    for (WORD* value : {&unused, &readKept})
        if (const cs::Code code = cs::ReadWord(archive, *value))
            return code;
    CSObArray read;
    if (const cs::Code code = ReadArrayOf(archive, &LogicalFont::classLogicalFont, read))
        return code;
    // The two shorts are ORed and cut to one byte: 0x02 and 0x20 give 0x22, that is pitch 2 and
    // family 2.
    const uint8_t pitchAndFamily = uint8_t(first | second);
    name = std::move(readName);
    pitch = pitchAndFamily & 0x0F;
    family = pitchAndFamily >> 4;
    kept = readKept;
    // The old fonts are deleted before the swap, so `read` ends up holding an empty array.
    fonts.DeleteAll();
    fonts.SwapElements(read);
    // Each font is pointed at this face, which drops any face it was read with.
    for (int32_t i = 0; i < fonts.GetSize(); ++i)
        FontAt(i)->BelongTo(this);
    return cs::Success;
}

FontManager::~FontManager()
{
    // Fonts leave the printer's context before they are deleted.
    if (printer && printer->port)
        printer->port->SelectFont(nullptr, 0);
    // Deleting the faces deletes their fonts and GDI handles, after the deselect above.
    faces.DeleteAll();
}

// Fonts after the first failure are not realised. This reaches the port through Port(), while the
// destructor uses `port`.
bool FontManager::RealiseAll()
{
    CSPort* port = printer ? printer->Port() : nullptr;
    if (!port || !port->dc)
        return false;
    for (int32_t f = 0; f < faces.GetSize(); ++f)
        for (int32_t i = 0; i < FaceAt(f)->fonts.GetSize(); ++i)
            if (!FaceAt(f)->FontAt(i)->Realise(*port))
                return false;
    return true;
}

cs::Code FontManager::SerializeToArchive(CArchive& archive)
{
    if (const cs::Code code = ReadVersion(archive))
        return code;
    // Read aside and taken over only when the whole cache has been read, so that a refused
    // archive leaves the cache as it was.
    CObject* object = nullptr;
    // The printer is read first, then the face array.
    if (const cs::Code code = cs::ReadObject(archive, object, &Printer::classPrinter))
        return code;
    std::unique_ptr<Printer> readPrinter(static_cast<Printer*>(object));
    CSObArray read;
    if (const cs::Code code = ReadArrayOf(archive, &TypeFace::classTypeFace, read))
        return code;
    // The old faces leave the old printer's context before they are deleted and the printer is
    // replaced.
    if (printer && printer->port)
        printer->port->SelectFont(nullptr, 0);
    faces.DeleteAll();
    faces.SwapElements(read);
    printer = std::move(readPrinter);
    // The result is ignored, so the load succeeds even without a context or when a font fails to
    // realise.
    RealiseAll();
    return cs::Success;
}
