/*
 * Builds a screen-compatible bitmap from a packed bitmap resource after rewriting entries of its
 * colour table. Split checks the bytes and copies the header and table into a Dib. One of the two
 * public paths edits colours in that copy. Realize then draws the pixel bytes through the edited
 * table into a bitmap made like the screen's. The pixels are never copied: Dib::bits points into
 * the caller's span, so those bytes must stay valid until Realize returns.
 */
#include "uilib/gdi/sys_color_bitmap.h"

#include "com/resources.h"

#include <cstring>
#include <vector>

namespace uilib
{

namespace
{

// Only entries 0 to 15 are compared with the map; a matching colour at index 16 or later keeps its
// value.
constexpr size_t kRemappedEntries = 16;

struct ColourMapRow {
    COLORREF from;
    int systemColour;
};

// The comparison with `from` is exact, so a grey of RGB(0x7F, 0x7F, 0x7F) is left alone; the four
// colours differ, so at most one row matches an entry.
constexpr ColourMapRow kColourMap[] = {
    {RGB(0x00, 0x00, 0x00), COLOR_BTNTEXT},
    {RGB(0x80, 0x80, 0x80), COLOR_BTNSHADOW},
    {RGB(0xC0, 0xC0, 0xC0), COLOR_BTNFACE},
    {RGB(0xFF, 0xFF, 0xFF), COLOR_BTNHIGHLIGHT},
};

RGBQUAD TableEntry(COLORREF colour)
{
    // RGBQUAD holds blue, green, red and a zero reserved byte, the reverse of COLORREF's order, so
    // the channels are moved one at a time.
    return RGBQUAD{BYTE(GetBValue(colour)), BYTE(GetGValue(colour)), BYTE(GetRValue(colour)), 0};
}

COLORREF EntryColour(const RGBQUAD& entry)
{
    return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

// A resource split into its parts, with the header and colour table copied so that the
// colours can change; none when the bytes are shorter than the header says.
struct Dib {
    std::vector<unsigned char> info; // header and full colour table
    // Points into the span given to Split and is not owned.
    const unsigned char* bits = nullptr;

    BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
    // The table starts after the header's own biSize, which may be larger than BITMAPINFOHEADER
    // when a longer header version is stored.
    RGBQUAD* Colours() { return reinterpret_cast<RGBQUAD*>(info.data() + Header().biSize); }
    // Bytes after the header divided by 4, which equals the colour count Split computed.
    size_t ColourCount() { return (info.size() - Header().biSize) / sizeof(RGBQUAD); }
};

bool Split(std::span<const unsigned char> data, Dib& dib)
{
    // A bitmap file's own header may precede the packed form.
    if (data.size() >= 14 && data[0] == 'B' && data[1] == 'M')
        data = data.subspan(14);
    if (data.size() < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, data.data(), sizeof header);
    // Refuses a header shorter than the struct or longer than the data, a width of 0 or less, a
    // height of 0, and sides beyond 32768. A negative height marks top-down rows and is allowed
    // down to -32768.
    if (header.biSize < sizeof header || header.biSize > data.size() || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biWidth > 1 << 15 || header.biHeight > 1 << 15 ||
        header.biHeight < -(1 << 15))
        return false;
    const size_t depth = header.biBitCount;
    // At 8 bits or fewer a table always exists: biClrUsed entries if set, else 2^depth, e.g. 16
    // for 4 bits. Above 8 bits only biClrUsed entries exist, which may be none.
    const size_t colours =
        depth <= 8 ? (header.biClrUsed ? header.biClrUsed : size_t(1) << depth) : header.biClrUsed;
    const size_t infoSize = header.biSize + colours * sizeof(RGBQUAD);
    // Rows are padded to 32 bits: a 10-pixel row at 4 bits is 40 bits, rounded up to 64, so 8
    // bytes.
    const size_t stride = ((size_t(header.biWidth) * depth + 31) / 32) * 4;
    const size_t height = size_t(header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight);
    // The subtraction cannot wrap because infoSize was checked just before it in the same
    // condition.
    if (colours > 256 || infoSize > data.size() || stride * height > data.size() - infoSize)
        return false;
    // Only the header and table are copied, so colour edits never write into the resource bytes.
    dib.info.assign(data.begin(), data.begin() + infoSize);
    dib.bits = data.data() + infoSize;
    return true;
}

// Draws the pixels with the changed colour table into a bitmap like the screen's.
HBITMAP Realize(Dib& dib)
{
    const BITMAPINFOHEADER& header = dib.Header();
    const int width = header.biWidth;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HDC memory = CreateCompatibleDC(screen);
    // The screen context is needed only to make the bitmap and memory context compatible, so it is
    // released at once.
    ReleaseDC(nullptr, screen);
    if (!bitmap || !memory) {
        DeleteObject(bitmap);
        DeleteDC(memory);
        return 0;
    }
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    const int lines =
        StretchDIBits(memory, 0, 0, width, height, 0, 0, width, height, dib.bits,
                      reinterpret_cast<const BITMAPINFO*>(dib.info.data()), DIB_RGB_COLORS, SRCCOPY);
    // The previous object is selected back before DeleteDC, so the returned bitmap is not left
    // selected in a deleted context.
    SelectObject(memory, previous);
    DeleteDC(memory);
    // A draw of 0 lines drops the bitmap rather than returning a blank one.
    if (lines == 0) {
        DeleteObject(bitmap);
        return 0;
    }
    return bitmap;
}

} // namespace

HBITMAP SysColorBitmapFromDib(std::span<const unsigned char> data, bool monochrome)
{
    Dib dib;
    if (!Split(data, dib))
        return 0;
    RGBQUAD* colours = dib.Colours();
    const size_t count = std::min(kRemappedEntries, dib.ColourCount());
    for (size_t i = 0; i < count; ++i) {
        const COLORREF colour = EntryColour(colours[i]);
        for (const ColourMapRow& row : kColourMap) {
            if (row.from != colour)
                continue;
            // For example, with monochrome set an entry of RGB(0x80, 0x80, 0x80) becomes white,
            // while RGB(0, 0, 0) still takes COLOR_BTNTEXT.
            const bool white = monochrome && row.systemColour != COLOR_BTNTEXT;
            colours[i] = TableEntry(white ? RGB(0xFF, 0xFF, 0xFF) : GetSysColor(row.systemColour));
            break;
        }
    }
    return Realize(dib);
}

HBITMAP BtnFaceBitmapFromDib(std::span<const unsigned char> data)
{
    Dib dib;
    if (!Split(data, dib))
        return 0;
    const WORD depth = dib.Header().biBitCount;
    // The first pixel byte belongs to the first stored row, which is the bottom row when the
    // height is positive. At 4 bits the index is its high nibble; at 8 bits it is the whole byte;
    // at other depths entry 0 is used.
    const size_t entry = depth == 4 ? dib.bits[0] >> 4 : depth == 8 ? dib.bits[0] : 0;
    // Guards an index beyond the table, e.g. a pixel index of 9 with biClrUsed of 4.
    if (entry < dib.ColourCount())
        dib.Colours()[entry] = TableEntry(GetSysColor(COLOR_BTNFACE));
    return Realize(dib);
}

HBITMAP LoadSysColorBitmap(HINSTANCE module, UINT resourceId, bool monochrome)
{
    return SysColorBitmapFromDib(com::FindResource(module, "BITMAP", resourceId), monochrome);
}

HBITMAP LoadBtnFaceBitmap(HINSTANCE module, UINT resourceId)
{
    return BtnFaceBitmapFromDib(com::FindResource(module, "BITMAP", resourceId));
}

} // namespace uilib
