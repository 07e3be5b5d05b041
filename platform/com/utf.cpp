#include "com/utf.h"

#include "com/large_block.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace com
{

namespace
{
constexpr char32_t replacement = 0xFFFD;

// The UTF-8 bytes of one character into `out`; their count.
size_t encodeUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        c -= 0x10000;
        out += char16_t(0xD800 | (c >> 10));
        out += char16_t(0xDC00 | (c & 0x3FF));
    }
}
} // namespace

std::string ToUtf8(std::u16string_view text)
{
    // Every unit gives at least one byte: the text is written into a string of its own
    // length, grown only for characters of more bytes. Blocks of ASCII, what a long text is
    // mostly made of, are narrowed whole.
    constexpr size_t block = 16;
    const size_t length = text.size();
    std::string out;
    out.reserve(length);
    AdviseLargeBlock(out.data(), out.capacity() + 1);
    out.resize(length);
    size_t at = 0;
    size_t i = 0;
    while (i < length) {
        while (length - i >= block) {
            // Through local copies: the bytes written could otherwise alias the text read,
            // which keeps the compiler from narrowing a block in one step.
            char16_t units[block];
            std::memcpy(units, text.data() + i, sizeof units);
            char16_t any = 0;
            for (const char16_t unit : units)
                any |= unit;
            if (any >= 0x80)
                break;
            char narrow[block];
            for (size_t k = 0; k < block; ++k)
                narrow[k] = char(units[k]);
            std::memcpy(out.data() + at, narrow, block);
            i += block;
            at += block;
        }
        if (i == length)
            break;
        const char16_t c = text[i];
        if (c < 0x80) {
            out[at++] = char(c);
            ++i;
            continue;
        }
        char32_t character = c;
        size_t units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            character = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            units = 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            character = replacement;
        }
        char bytes[4];
        const size_t count = encodeUtf8(character, bytes);
        i += units;
        // Room for these bytes and one for each unit still to come.
        const size_t needed = at + count + (length - i);
        if (needed > out.size())
            out.resize(std::max(needed, out.size() + out.size() / 8));
        std::copy(bytes, bytes + count, out.begin() + std::ptrdiff_t(at));
        at += count;
    }
    out.resize(at);
    return out;
}

std::u16string ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80         ? 1
                        : (lead >> 5) == 6  ? 2
                        : (lead >> 4) == 14 ? 3
                        : (lead >> 3) == 30 ? 4
                                            : 0;
        char32_t c = length == 1   ? lead
                     : length == 2 ? (lead & 0x1F)
                     : length == 3 ? (lead & 0x0F)
                                   : (lead & 0x07);
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out += char16_t(replacement);
            ++i;
            continue;
        }
        appendUtf16(out, c);
        i += length;
    }
    return out;
}

size_t WideLength(const char16_t* text)
{
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

} // namespace com
