/*
 * Encodes UTF-16 as UTF-8, joining each valid surrogate pair into one code point and writing a
 * code point only when all its bytes fit.
 */
#include "uilib/utf8_encoder.h"

namespace uilib
{

int ConvertUtf16ToUtf8(const char16_t** in, const char16_t* inEnd, unsigned char** out, unsigned char* outEnd)
{
    const char16_t* source = *in;
    unsigned char* target = *out;
    int result = kUtf8Complete;
    while (source < inEnd) {
        uint32_t code = *source;
        int units = 1;
        if (code >= 0xD800 && code <= 0xDBFF && source + 1 < inEnd && source[1] >= 0xDC00 &&
            source[1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x3D * 1024 + 0x200 + 0x10000 = 0x1F600.
            code = (code - 0xD800) * 1024 + (source[1] - 0xDC00) + 0x10000;
            units = 2;
        }
        const int bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code > 0xFFFF ? 4 : 3;
        // Checked before writing, so no code point is split; both cursors stay at it.
        if (outEnd - target < bytes) {
            result = kUtf8OutputTooShort;
            break;
        }
        static constexpr unsigned char lead[] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
        // Continuation bytes are filled from the end, six bits each, and the lead byte takes the
        // rest: 0x20AC gives E2 82 AC.
        for (int i = bytes - 1; i > 0; --i) {
            target[i] = static_cast<unsigned char>(0x80 | (code & 0x3F));
            code >>= 6;
        }
        target[0] = static_cast<unsigned char>(lead[bytes] | code);
        target += bytes;
        source += units;
    }
    *in = source;
    *out = target;
    return result;
}

} // namespace uilib
