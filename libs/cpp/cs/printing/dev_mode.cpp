#include "printing/dev_mode.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace cs
{
namespace
{
constexpr int32_t Inch(double inches)
{
    return int32_t(inches * 1440);
}
// Millimetres to twips as the published table gives them (56.7 twips a millimetre, cut).
constexpr int32_t Mm(double mm)
{
    return int32_t(mm * 567 / 10 + 1e-9);
}
constexpr PaperSize In(double w, double h)
{
    return {Inch(w), Inch(h)};
}
constexpr PaperSize M(double w, double h)
{
    return {Mm(w), Mm(h)};
}

// Portrait sizes of the paper codes; 48 and 49 are reserved codes without a paper.
constexpr std::array<PaperSize, LastPaperCode + 1> Papers = {{
    In(8.5, 11),      // 0: taken as Letter
    In(8.5, 11),      // 1 Letter
    In(8.5, 11),      // 2 Letter Small
    In(11, 17),       // 3 Tabloid
    In(17, 11),       // 4 Ledger
    In(8.5, 14),      // 5 Legal
    In(5.5, 8.5),     // 6 Statement
    In(7.25, 10.5),   // 7 Executive
    M(297, 420),      // 8 A3
    M(210, 297),      // 9 A4
    M(210, 297),      // 10 A4 Small
    M(148, 210),      // 11 A5
    M(250, 354),      // 12 B4 (JIS)
    M(182, 257),      // 13 B5 (JIS)
    In(8.5, 13),      // 14 Folio
    M(215, 275),      // 15 Quarto
    In(10, 14),       // 16 10x14
    In(11, 17),       // 17 11x17
    In(8.5, 11),      // 18 Note
    In(3.875, 8.875), // 19 Envelope #9
    In(4.125, 9.5),   // 20 Envelope #10
    In(4.5, 10.375),  // 21 Envelope #11
    In(4.75, 11),     // 22 Envelope #12
    In(5, 11.5),      // 23 Envelope #14
    In(17, 22),       // 24 C sheet
    In(22, 34),       // 25 D sheet
    In(34, 44),       // 26 E sheet
    M(110, 220),      // 27 Envelope DL
    M(162, 229),      // 28 Envelope C5
    M(324, 458),      // 29 Envelope C3
    M(229, 324),      // 30 Envelope C4
    M(114, 162),      // 31 Envelope C6
    M(114, 229),      // 32 Envelope C65
    M(250, 353),      // 33 Envelope B4
    M(176, 250),      // 34 Envelope B5
    M(176, 125),      // 35 Envelope B6
    M(110, 230),      // 36 Envelope Italy
    In(3.875, 7.5),   // 37 Envelope Monarch
    In(3.625, 6.5),   // 38 6 3/4 Envelope
    In(14.875, 11),   // 39 US Std Fanfold
    In(8.5, 12),      // 40 German Std Fanfold
    In(8.5, 13),      // 41 German Legal Fanfold
    M(250, 353),      // 42 B4 (ISO)
    M(100, 148),      // 43 Japanese Postcard
    In(9, 11),        // 44 9x11
    In(10, 11),       // 45 10x11
    In(15, 11),       // 46 15x11
    M(220, 220),      // 47 Envelope Invite
    {0, 0},           // 48 reserved
    {0, 0},           // 49 reserved
    In(9.5, 12),      // 50 Letter Extra
    In(9.5, 15),      // 51 Legal Extra
    In(11.69, 18),    // 52 Tabloid Extra
    M(235.5, 322.3),  // 53 A4 Extra
    In(8.5, 11),      // 54 Letter Transverse
    M(210, 297),      // 55 A4 Transverse
    In(9.5, 12),      // 56 Letter Extra Transverse
    M(227, 356),      // 57 Super A
    M(305, 487),      // 58 Super B
    In(8.5, 12.69),   // 59 Letter Plus
    M(210, 330),      // 60 A4 Plus
    M(148, 210),      // 61 A5 Transverse
    M(182, 257),      // 62 B5 (JIS) Transverse
    M(322, 445),      // 63 A3 Extra
    M(174, 235),      // 64 A5 Extra
    M(201, 276),      // 65 B5 (ISO) Extra
    M(420, 594),      // 66 A2
    M(297, 420),      // 67 A3 Transverse
    M(322, 445),      // 68 A3 Extra Transverse
}};

constexpr size_t HeaderBytes = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);
} // namespace

DevMode::DevMode() : bytes_(sizeof(DEVMODEW), 0)
{
    (**this).dmSize = sizeof(DEVMODEW);
}

std::optional<DevMode> DevMode::FromBytes(std::span<const uint8_t> block)
{
    if (block.size() < HeaderBytes)
        return std::nullopt;
    DEVMODEW header{};
    std::memcpy(&header, block.data(), HeaderBytes);
    const size_t claimed = size_t(header.dmSize) + header.dmDriverExtra;
    if (header.dmSize < HeaderBytes || claimed > block.size())
        return std::nullopt;
    DevMode mode;
    mode.bytes_.assign(std::max(claimed, sizeof(DEVMODEW)), 0);
    std::memcpy(mode.bytes_.data(), block.data(), claimed);
    return mode;
}

std::vector<uint8_t> DevMode::Bytes() const
{
    const size_t n = std::min(bytes_.size(), size_t((**this).dmSize) + (**this).dmDriverExtra);
    return {bytes_.begin(), bytes_.begin() + ptrdiff_t(n)};
}

void NormaliseSettings(DEVMODEW& mode)
{
    if (!(mode.dmFields & DM_SCALE))
        mode.dmScale = 100;
    if (mode.dmPrintQuality == 0) {
        mode.dmPrintQuality = DMRES_HIGH;
        mode.dmFields &= ~DM_PRINTQUALITY;
    }
    if ((mode.dmFields & DM_COPIES) && mode.dmCopies == 0)
        mode.dmCopies = 1;
}

void NormalisePaper(DEVMODEW& mode)
{
    constexpr DWORD lengthAndWidth = DM_PAPERLENGTH | DM_PAPERWIDTH;
    if (mode.dmFields & DM_PAPERSIZE) {
        if (mode.dmPaperSize != 0 && mode.dmPaperSize != DMPAPER_USER)
            mode.dmFields &= ~lengthAndWidth;
        return;
    }
    if ((mode.dmFields & lengthAndWidth) != lengthAndWidth)
        return;
    const int32_t length = TenthsMmToTwips(mode.dmPaperLength);
    const int32_t width = TenthsMmToTwips(mode.dmPaperWidth);
    for (int code = 1; code <= LastPaperCode; ++code) {
        const PaperSize& paper = Papers[size_t(code)];
        if (std::abs(length - paper.height) <= 56 && std::abs(width - paper.width) <= 56) {
            mode.dmPaperSize = SHORT(code);
            mode.dmFields = (mode.dmFields & ~lengthAndWidth) | DM_PAPERSIZE;
            mode.dmPaperLength = mode.dmPaperWidth = 0;
            return;
        }
    }
    mode.dmFields |= DM_PAPERSIZE;
    mode.dmPaperSize = 0;
}

DevMode CopyForDevice(const DevMode& mode)
{
    DevMode copy = mode;
    if ((copy->dmFields & DM_PAPERSIZE) && copy->dmPaperSize >= 1 && copy->dmPaperSize <= 255) {
        copy->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
        copy->dmPaperLength = copy->dmPaperWidth = 0;
    }
    return copy;
}

std::optional<PaperSize> PaperSizeOf(int code)
{
    if (code < 0 || code > LastPaperCode)
        return std::nullopt;
    return Papers[size_t(code)];
}

int32_t TenthsMmToTwips(int32_t tenths)
{
    return (tenths * 567 + 50) / 100;
}
} // namespace cs
