/*
 * Reads a bitmap header and colour table from a byte cursor, takes the pixel bits, and converts
 * uncompressed bitmaps into 32-bit RGB images. ReadDib runs ReadDibHeader, which leaves the cursor
 * at the bits, then takes imageSize bytes. The resulting Dib points into the cursor's buffer.
 * DibToImage works only from that Dib, and it checks the bit count, the byte count and the pixel
 * count before it allocates. Header sides are capped, which keeps all size arithmetic well inside
 * 64 bits.
 */
#include "docsummary/dib.h"

#include "docsummary/hresults.h"

#include <cstdlib>

namespace docsummary
{
namespace
{

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kRgb = 0; // uncompressed

// Little-endian reads from raw pointers; callers have already taken enough bytes from the cursor.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t DefaultColourCount(uint16_t bitCount)
{
    // Only the paletted depths get a full table by default; 16, 24 and 32 bits get none.
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Bytes of one row, rows padded to 32 bits. The sides are bounded, so this cannot overflow.
uint64_t RowBytes(const DibHeader& header)
{
    // A width of 10 at 24 bits gives 240 bits, rounded up to 256, so 32 bytes per row.
    return (static_cast<uint64_t>(header.bitCount) * static_cast<uint64_t>(header.width) + 31) / 32 * 4;
}

uint64_t Rows(const DibHeader& header)
{
    return static_cast<uint64_t>(std::llabs(header.height));
}

} // namespace

HRESULT ReadDibHeader(ByteCursor& stream, DibHeader& header)
{
    // Cleared first, so that no field from an earlier read survives into this one.
    header = DibHeader{};
    const size_t start = stream.position();
    uint64_t bitsOffset = 0;
    const uint8_t* file = stream.take(14);
    if (!file)
        return STG_E_READFAULT;
    // A file header's bits offset counts from where this read started; without "BM" the cursor
    // goes back to the start, so the 14 bytes are read again as the information header.
    if (file[0] == 'B' && file[1] == 'M')
        bitsOffset = U32(file + 10);
    else
        stream.seek(start);

    // Forty bytes are taken even for a 12-byte core header, so a core header also needs 40 bytes
    // before the end.
    const uint8_t* info = stream.take(kInfoHeaderSize);
    if (!info)
        return STG_E_READFAULT;
    const uint32_t size = U32(info);
    uint32_t colourCount = 0;
    if (size == kCoreHeaderSize) {
        header.width = U16(info + 4);
        header.height = static_cast<int16_t>(U16(info + 6));
        header.planes = U16(info + 8);
        header.bitCount = U16(info + 10);
        colourCount = DefaultColourCount(header.bitCount);
        header.coloursUsed = colourCount;
        header.coloursImportant = colourCount;
        // Backs up 28 bytes so that the colour table is read right after the 12 core bytes;
        // compression stays 0, which means uncompressed.
        stream.back(kInfoHeaderSize - kCoreHeaderSize);
    } else if (size == kInfoHeaderSize) {
        header.width = static_cast<int32_t>(U32(info + 4));
        header.height = static_cast<int32_t>(U32(info + 8));
        header.planes = U16(info + 12);
        header.bitCount = U16(info + 14);
        header.compression = U32(info + 16);
        header.imageSize = U32(info + 20);
        header.xPelsPerMeter = static_cast<int32_t>(U32(info + 24));
        header.yPelsPerMeter = static_cast<int32_t>(U32(info + 28));
        header.coloursUsed = U32(info + 32);
        header.coloursImportant = U32(info + 36);
        colourCount = header.coloursUsed != 0 ? header.coloursUsed : DefaultColourCount(header.bitCount);
    } else {
        // Any other header size is refused.
        return E_FAIL;
    }
    if (header.width <= 0 || header.width > kMaxDibSide || header.height == 0 ||
        header.height < -kMaxDibSide || header.height > kMaxDibSide || header.bitCount == 0 ||
        header.bitCount > 32)
        return E_FAIL;

    if (header.imageSize == 0) {
        // At the caps, a row can reach 262144 bytes and there can be 65536 rows, which is 2^34
        // bytes, so the product is checked against 32 bits; for example, 10 by -5 at 24 bits gives
        // 32 times 5, which is 160.
        const uint64_t bytes = RowBytes(header) * Rows(header);
        if (bytes > UINT32_MAX)
            return E_FAIL;
        header.imageSize = static_cast<uint32_t>(bytes);
    }
    if (header.coloursUsed == 0)
        header.coloursUsed = colourCount;

    // Core table entries are 3 bytes and information table entries are 4 bytes; both start with
    // blue, green, red, packed below as 0x00RRGGBB.
    const uint64_t entryBytes = size == kCoreHeaderSize ? 3 : 4;
    // colourCount comes from the file and may be near 2^32, so the check divides instead of
    // multiplying; after this check, take cannot return null.
    if (colourCount > stream.remaining() / entryBytes)
        return STG_E_READFAULT;
    const uint8_t* table = stream.take(colourCount * entryBytes);
    header.colours.resize(colourCount);
    for (uint32_t i = 0; i < colourCount; ++i) {
        const uint8_t* entry = table + i * entryBytes;
        header.colours[i] =
            (static_cast<uint32_t>(entry[2]) << 16) | (static_cast<uint32_t>(entry[1]) << 8) | entry[0];
    }
    // The jump may go back or forward from the end of the table; an offset of 0 leaves the cursor
    // right after the table.
    if (bitsOffset != 0 && !stream.seek(static_cast<uint64_t>(start) + bitsOffset))
        return STG_E_READFAULT;
    return S_OK;
}

HRESULT ReadDib(ByteCursor& stream, Dib& dib)
{
    dib = Dib{};
    if (const HRESULT hr = ReadDibHeader(stream, dib.header); hr != S_OK)
        return hr;
    const uint8_t* bits = stream.take(dib.header.imageSize);
    if (!bits)
        return STG_E_READFAULT;
    // The span borrows the cursor's buffer and is valid only while that buffer lives.
    dib.bits = {bits, dib.header.imageSize};
    return S_OK;
}

QImage DibToImage(const Dib& dib)
{
    const DibHeader& h = dib.header;
    const int bpp = h.bitCount;
    // Any nonzero compression is refused, including forms that only describe colour masks.
    if (h.compression != kRgb || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return {};
    const uint64_t rowBytes = RowBytes(h);
    const uint64_t rows = Rows(h);
    // Both products stay below 2^35, so they cannot overflow; the pixel cap of 2^24 is checked
    // before the image is allocated.
    if (rowBytes * rows > dib.bits.size() || static_cast<uint64_t>(h.width) * rows > kMaxDibPixels)
        return {};
    QImage image(h.width, static_cast<int>(rows), QImage::Format_RGB32);
    // A null image here means the allocation failed.
    if (image.isNull())
        return {};
    const bool topDown = h.height < 0;
    auto paletteColour = [&](uint32_t index) -> uint32_t {
        return index < h.colours.size() ? h.colours[index] : 0; // an index past the table is black
    };
    for (uint64_t row = 0; row < rows; ++row) {
        const uint8_t* src = dib.bits.data() + row * rowBytes;
        // Heights above zero store the bottom row first, so stored row 0 lands on the last scan
        // line.
        auto* dst =
            reinterpret_cast<uint32_t*>(image.scanLine(static_cast<int>(topDown ? row : rows - 1 - row)));
        for (int32_t x = 0; x < h.width; ++x) {
            uint32_t rgb = 0;
            switch (bpp) {
            case 1:
                // The most significant bit comes first: x = 9 reads byte 1, shifted right by 6.
                rgb = paletteColour((src[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                // The high nibble holds the even pixel and the low nibble the odd one.
                rgb = paletteColour((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
                break;
            case 8:
                rgb = paletteColour(src[x]);
                break;
            case 16: {
                const uint16_t v = U16(src + 2 * x); // 5-5-5
                const uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
                // Each 5-bit channel is widened by repeating its top bits: 31 becomes 255 and 16
                // becomes 132.
                rgb = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
                break;
            }
            case 24:
                // The bytes are stored blue, green, red.
                rgb = (static_cast<uint32_t>(src[3 * x + 2]) << 16) | (src[3 * x + 1] << 8) | src[3 * x];
                break;
            case 32:
                rgb = U32(src + 4 * x) & 0xFFFFFFu;
                break;
            }
            // Format_RGB32 scan lines hold 0xFFRRGGBB, so the fourth byte of a 32-bit pixel is
            // dropped and the pixel is made opaque.
            dst[x] = 0xFF000000u | rgb;
        }
    }
    return image;
}

} // namespace docsummary
