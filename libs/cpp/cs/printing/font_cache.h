// The font cache of a document: per printer, the type faces and the logical fonts (face,
// size in twips, style) its text uses, each realised on the printer so that what is laid
// out on screen matches what prints. A cache is read from an archive (storing it is not
// supported); its faces and fonts are made by their class records while it loads.
#pragma once

#include "cs/cs_object.h"
#include "uilib/gdi/device.h"

#include <QLoggingCategory>

#include <cstdint>
#include <memory>
#include <string>

class CSPort;
class Printer;
class TypeFace;

Q_DECLARE_LOGGING_CATEGORY(lcFontCache)

class LogicalFont : public CSObject
{
    CS_DECLARE_CLASS(LogicalFont)
  public:
    LogicalFont() = default;
    ~LogicalFont() override;

    // Measures the font on the port's context and makes `font` from what the device gave.
    bool Realise(CSPort& port);
    // The realised font described in twips; the face the device used when asked for and
    // known, else the face's name.
    void GetLogFont(uilib::LOGFONTW& log, bool useActualFace) const;
    // Loading only (version, face, style, size in points).
    cs::Code SerializeToArchive(CArchive& archive) override;
    // Makes `face` the font's face (the face whose array holds it).
    void BelongTo(TypeFace* owner);

    int32_t useCount = 0;
    TypeFace* face = nullptr;
    uint16_t italic = 0;
    uint16_t underline = 0;
    uint16_t strikeOut = 0;
    uint16_t weight = 400;
    int32_t sizeTwips = 0;
    // Realised, in twips.
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t height = 0;
    int32_t externalLeading = 0;
    int32_t averageWidth = 0;
    int32_t maximumWidth = 0;
    uint8_t charSet = 1;
    uint16_t isDeviceFont = 0;
    HFONT font = 0;
    std::u16string actualFace;

  private:
    void freeRealised();
    std::unique_ptr<TypeFace> storedFace_; // a face read with the font, when it came alone
};

class FontArray : public CSObjectArray
{
    CS_DECLARE_CLASS(FontArray)
  public:
    ~FontArray() override { DeleteAll(); }
    bool OwnsElements() const override { return true; }
};

class TypeFace : public CSObject
{
    CS_DECLARE_CLASS(TypeFace)
  public:
    // A font still in use when its face goes is logged, once per font.
    ~TypeFace() override;
    cs::Code SerializeToArchive(CArchive& archive) override;
    LogicalFont* FontAt(int32_t index) const { return static_cast<LogicalFont*>(fonts.GetAt(index)); }

    std::u16string name;
    uint8_t pitch = 0;  // low four bits of the pitch-and-family byte
    uint8_t family = 0; // high four bits
    uint16_t kept = 0;
    FontArray fonts;
};

class FaceArray : public CSObjectArray
{
    CS_DECLARE_CLASS(FaceArray)
  public:
    ~FaceArray() override { DeleteAll(); }
    bool OwnsElements() const override { return true; }
};

class FontManager : public CSObject
{
    CS_DECLARE_CLASS(FontManager)
  public:
    FontManager() = default;
    ~FontManager() override;
    // Every font of every face realised on the printer's port, stopping at the first that
    // fails; false without a printer context.
    bool RealiseAll();
    cs::Code SerializeToArchive(CArchive& archive) override;
    TypeFace* FaceAt(int32_t index) const { return static_cast<TypeFace*>(faces.GetAt(index)); }

    std::unique_ptr<Printer> printer;
    FaceArray faces;
};
