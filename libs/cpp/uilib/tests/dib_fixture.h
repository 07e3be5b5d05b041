/*
 * Builds an in-memory 4-bit bitmap, header first, then the colour table, then the packed pixels,
 * so that tests can feed bitmap-resource code without a resource file.
 */
#pragma once
// Packed 4-bit device-independent bitmaps for tests: rows given top down as colour-table
// indices, stored bottom up as bitmap resources are.
#include "uilib/gdi/device.h"

#include <cstring>
#include <string>
#include <vector>

namespace uilib::testing
{

// rows must be non-empty, and each row must be as long as the first. Each character is a digit
// giving a colour-table index.
inline std::vector<unsigned char> MakeDib(const std::vector<COLORREF>& colours,
                                          const std::vector<std::string>& rows)
{
    const int width = int(rows.front().size());
    const int height = int(rows.size());
    // Each row is padded to a whole number of 32-bit words. For width 5, 20 bits round up to 32,
    // which is 4 bytes; width 9 gives 8 bytes.
    const size_t stride = ((size_t(width) * 4 + 31) / 32) * 4;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 4;
    header.biClrUsed = DWORD(colours.size());
    // The vector starts zeroed. That leaves each table entry's fourth byte at 0, and lets the
    // nibbles below be ORed in.
    std::vector<unsigned char> dib(sizeof header + colours.size() * 4 + stride * size_t(height));
    std::memcpy(dib.data(), &header, sizeof header);
    for (size_t i = 0; i < colours.size(); ++i) {
        unsigned char* entry = dib.data() + sizeof header + i * 4;
        // Table entries are stored blue, green, red.
        entry[0] = BYTE(GetBValue(colours[i]));
        entry[1] = BYTE(GetGValue(colours[i]));
        entry[2] = BYTE(GetRValue(colours[i]));
    }
    unsigned char* bits = dib.data() + sizeof header + colours.size() * 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned index = unsigned(rows[size_t(y)][size_t(x)] - '0');
            // Row y of the input goes to stored row height-1-y. Two pixels share a byte, and the
            // even x takes the high nibble.
            unsigned char& byte = bits[stride * size_t(height - 1 - y) + size_t(x) / 2];
            byte |= x % 2 ? index : index << 4;
        }
    return dib;
}

} // namespace uilib::testing
