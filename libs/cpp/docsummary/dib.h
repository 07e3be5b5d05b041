// Device-independent bitmaps as stored in documents and metafiles: the header (with or
// without the 14-byte file header, information or core form), the colour table and the
// pixel bits, decoded by bounded code into an image.
#pragma once

#include "docsummary/byte_cursor.h"

#include "com/types.h"

#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

namespace docsummary
{

// The 40-byte information header, a core header already widened to it.
struct DibHeader {
    int32_t width = 0;
    int32_t height = 0; // negative: rows stored from the top
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
    std::vector<uint32_t> colours; // 0x00RRGGBB, one per colour-table entry
};

struct Dib {
    DibHeader header;
    std::span<const uint8_t> bits; // imageSize bytes inside the cursor's buffer
};

// Sides beyond this are refused as unusual headers: nothing in a thumbnail is that large,
// and the size arithmetic stays far from overflow.
inline constexpr int32_t kMaxDibSide = 1 << 16;
// Bitmaps of more pixels are not decoded (64 MB of image).
inline constexpr uint64_t kMaxDibPixels = uint64_t{1} << 24;

// Reads the header and colour table at the cursor; afterwards the cursor stands at the bits
// (the file header's offset, when there is one, else right after the colour table).
// E_FAIL for an unusual header, STG_E_READFAULT when the stream ends too early.
HRESULT ReadDibHeader(ByteCursor& stream, DibHeader& header);

// ReadDibHeader, then the image size's worth of bits.
HRESULT ReadDib(ByteCursor& stream, Dib& dib);

// The bitmap as an image (rows from the top); a null image for a form that is not drawn
// (compressed, an odd bit count, fewer bits than the rows need).
QImage DibToImage(const Dib& dib);

} // namespace docsummary
