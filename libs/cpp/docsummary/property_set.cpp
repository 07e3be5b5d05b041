/*
 * Reads a serialized property set stream: the first section's offset, its table of property ids
 * and value offsets, and then single values, namely the code page and text properties decoded to
 * UTF-16. ReadPropertySet must run first; the PropertySet it returns feeds valueAt, CodePage and
 * ReadText. Every value read goes through a ByteCursor over the whole stream, so each offset from
 * the table is checked against the stream's end. Narrow text is converted through GLib's iconv,
 * opened by libgsf for the code page, and UTF-16 is copied directly.
 */
#include "docsummary/property_set.h"

#include "docsummary/byte_cursor.h"
#include "docsummary/hresults.h"

#include <glib.h>
#include <gsf/gsf-msole-utils.h>

#include <algorithm>
#include <cerrno>

namespace docsummary
{
namespace
{

constexpr uint64_t kFirstSectionOffsetAt = 44; // after the 28-byte header and the format id

// Reads little-endian units up to the first zero unit or the end; an odd last byte is ignored.
std::u16string Utf16LeUntilZero(const uint8_t* bytes, size_t byteCount)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < byteCount; i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

void AppendUtf8(std::u16string& out, const char* utf8, size_t length)
{
    glong written = 0;
    // On invalid UTF-8 the result is null and nothing is appended.
    gunichar2* converted = g_utf8_to_utf16(utf8, static_cast<glong>(length), nullptr, &written, nullptr);
    if (converted) {
        out.append(reinterpret_cast<const char16_t*>(converted), static_cast<size_t>(written));
        g_free(converted);
    }
}

} // namespace

std::optional<uint64_t> PropertySet::valueAt(uint32_t id) const
{
    // When an id appears more than once, the first entry wins; value offsets count from the
    // section start, so the section offset is added.
    const auto entry =
        std::find_if(table.begin(), table.end(), [id](const PropertyEntry& e) { return e.id == id; });
    if (entry == table.end())
        return std::nullopt;
    return sectionOffset + entry->valueOffset; // both below 2^32: no overflow
}

PropertySet ReadPropertySet(std::span<const uint8_t> stream)
{
    PropertySet set;
    ByteCursor cursor(stream);
    uint32_t sectionOffset = 0, sectionSize = 0, count = 0;
    // A stream too short for these reads gives an empty table.
    if (!cursor.seek(kFirstSectionOffsetAt) || !cursor.u32(sectionOffset))
        return set;
    set.sectionOffset = sectionOffset;
    if (!cursor.seek(sectionOffset) || !cursor.u32(sectionSize) || !cursor.u32(count))
        return set;
    // Each entry takes 8 bytes, so a count that the rest of the stream cannot hold gives an empty
    // table; otherwise none of the reads in the loop can fail.
    if (count > cursor.remaining() / 8)
        return set;
    set.table.resize(count);
    for (PropertyEntry& entry : set.table) {
        cursor.u32(entry.id);
        cursor.u32(entry.valueOffset);
    }
    return set;
}

int CodePage(std::span<const uint8_t> stream, const PropertySet& set)
{
    const auto at = set.valueAt(PID_CODEPAGE);
    ByteCursor cursor(stream);
    uint32_t type = 0;
    uint16_t value = 0;
    // The code page is accepted only when stored as a 2-byte integer that is not zero; otherwise
    // the default is used.
    if (!at || !cursor.seek(*at) || !cursor.u32(type) || type != VT_I2 || !cursor.u16(value) || value == 0)
        return kDefaultCodePage;
    return value;
}

std::u16string DecodeCodePage(std::span<const uint8_t> bytes, int codePage)
{
    if (codePage == kUnicodeCodePage)
        return Utf16LeUntilZero(bytes.data(), bytes.size());
    std::u16string text;
    GIConv converter = gsf_msole_iconv_open_for_import(codePage);
    if (converter == reinterpret_cast<GIConv>(-1)) {
        // A code page the system cannot convert: Latin-1, which keeps every byte visible.
        for (uint8_t byte : bytes)
            text.push_back(byte);
        return text;
    }
    // g_iconv takes non-const pointers, but it only advances the input pointer.
    auto* in = const_cast<gchar*>(reinterpret_cast<const gchar*>(bytes.data()));
    gsize inLeft = bytes.size();
    char buffer[512];
    // Output goes through a 512-byte buffer. Each pass appends the converter's UTF-8 output, and
    // E2BIG only means that the buffer filled.
    while (inLeft > 0) {
        gchar* out = buffer;
        gsize outLeft = sizeof buffer;
        const gsize result = g_iconv(converter, &in, &inLeft, &out, &outLeft);
        AppendUtf8(text, buffer, sizeof buffer - outLeft);
        // Any other failure, such as a lead byte with no trail byte at the end, skips one byte and
        // emits one U+FFFD. The call with nulls then resets the converter's shift state.
        if (result == static_cast<gsize>(-1) && errno != E2BIG) {
            // An invalid or cut-off sequence: one replacement character, then on after it.
            text.push_back(u'\uFFFD');
            ++in;
            --inLeft;
            g_iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    g_iconv_close(converter);
    return text;
}

bool CanDecodeCodePage(int codePage)
{
    if (codePage == kUnicodeCodePage)
        return true;
    // Opening and closing a converter is the only test of a code page.
    GIConv converter = gsf_msole_iconv_open_for_import(codePage);
    if (converter == reinterpret_cast<GIConv>(-1))
        return false;
    g_iconv_close(converter);
    return true;
}

HRESULT ReadText(std::span<const uint8_t> stream, const PropertySet& set, uint32_t id, int codePage,
                 std::u16string& text)
{
    const auto at = set.valueAt(id);
    if (!at)
        return E_FAIL;
    ByteCursor cursor(stream);
    uint32_t type = 0, count = 0;
    // A missing id or a wrong type is E_FAIL; an offset or length past the stream's end is
    // STG_E_READFAULT.
    if (!cursor.seek(*at) || !cursor.u32(type) || !cursor.u32(count))
        return STG_E_READFAULT;
    if (type != VT_LPSTR && type != VT_LPWSTR)
        return E_FAIL;
    // This is 64-bit, so doubling a 32-bit count cannot overflow; a count of 5 gives 10 bytes.
    const uint64_t byteCount = type == VT_LPWSTR ? uint64_t{count} * 2 : count; // wide texts count characters
    const uint8_t* bytes = cursor.take(byteCount);
    if (!bytes)
        return STG_E_READFAULT;
    // Narrow text in a set whose code page is Unicode is read as UTF-16 as well.
    if (type == VT_LPWSTR || codePage == kUnicodeCodePage) {
        text = Utf16LeUntilZero(bytes, static_cast<size_t>(byteCount));
        return S_OK;
    }
    // The count includes the terminator: "Title" followed by three zero bytes has a count of 8 and
    // a length of 5; text with no zero byte keeps the whole count.
    const size_t length = static_cast<size_t>(std::find(bytes, bytes + byteCount, 0) - bytes);
    text = DecodeCodePage({bytes, length}, codePage);
    return S_OK;
}

} // namespace docsummary
