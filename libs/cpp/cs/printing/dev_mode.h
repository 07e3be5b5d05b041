// A printer's device mode: the settings a document keeps for its printer (orientation,
// paper, copies, quality...), laid out as the 212-byte block clients pass, and the paper
// table that names paper sizes by their numeric codes.
#pragma once

#include "com/types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace cs
{
struct DEVMODEW {
    OLECHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength; // tenths of a millimetre
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    OLECHAR dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
};
static_assert(sizeof(DEVMODEW) == 212);

constexpr DWORD DM_ORIENTATION = 0x1;
constexpr DWORD DM_PAPERSIZE = 0x2;
constexpr DWORD DM_PAPERLENGTH = 0x4;
constexpr DWORD DM_PAPERWIDTH = 0x8;
constexpr DWORD DM_SCALE = 0x10;
constexpr DWORD DM_COPIES = 0x100;
constexpr DWORD DM_DEFAULTSOURCE = 0x200;
constexpr DWORD DM_PRINTQUALITY = 0x400;
constexpr DWORD DM_COLOR = 0x800;
constexpr DWORD DM_DUPLEX = 0x1000;
constexpr DWORD DM_YRESOLUTION = 0x2000;
constexpr DWORD DM_TTOPTION = 0x4000;
constexpr DWORD DM_COLLATE = 0x8000;
constexpr DWORD DM_FORMNAME = 0x10000;
constexpr DWORD DM_ICMMETHOD = 0x800000;
constexpr DWORD DM_ICMINTENT = 0x1000000;
constexpr DWORD DM_MEDIATYPE = 0x2000000;
constexpr DWORD DM_DITHERTYPE = 0x4000000;
// The fields a document stores of its device mode.
constexpr DWORD StoredFields = 0x1FF1F;

constexpr SHORT DMORIENT_PORTRAIT = 1;
constexpr SHORT DMORIENT_LANDSCAPE = 2;
constexpr SHORT DMRES_HIGH = -4;
constexpr SHORT DMPAPER_USER = 256;
constexpr WORD DM_SPECVERSION = 0x401;

// An owned device mode: the DEVMODEW followed by the driver's private bytes. The block
// is never shorter than DEVMODEW, so every field can be read whatever dmSize says.
class DevMode
{
  public:
    // A zeroed device mode with dmSize 212.
    DevMode();
    // None when the block is shorter than its header says (dmSize + dmDriverExtra) or too
    // short to hold the header itself.
    static std::optional<DevMode> FromBytes(std::span<const uint8_t> block);

    DEVMODEW& operator*() { return *reinterpret_cast<DEVMODEW*>(bytes_.data()); }
    const DEVMODEW& operator*() const { return *reinterpret_cast<const DEVMODEW*>(bytes_.data()); }
    DEVMODEW* operator->() { return &**this; }
    const DEVMODEW* operator->() const { return &**this; }
    // dmSize + dmDriverExtra bytes, as a client receives them.
    std::vector<uint8_t> Bytes() const;

  private:
    std::vector<uint8_t> bytes_;
};

// What SetDevMode does to a copy: scale 100 unless given, a missing print quality is high
// (and not claimed as set), copies given as 0 are 1.
void NormaliseSettings(DEVMODEW& mode);
// After loading: a known paper code drops the length and width; a length and width alone
// become the code whose size matches within 56 twips, or code 0 keeping them.
void NormalisePaper(DEVMODEW& mode);
// A copy for creating a context: a paper code from 1 to 255 drops the length and width.
DevMode CopyForDevice(const DevMode& mode);

struct PaperSize {
    int32_t width;  // twips
    int32_t height; // twips
};
constexpr int LastPaperCode = 68;
// The size of a paper code 0 to 68 (0 is Letter); none for other codes.
std::optional<PaperSize> PaperSizeOf(int code);
// Tenths of a millimetre to twips, rounded.
int32_t TenthsMmToTwips(int32_t tenths);
} // namespace cs
