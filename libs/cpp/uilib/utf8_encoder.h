#pragma once
// UTF-16 to UTF-8 in a caller's buffer, as far as the buffer allows. A surrogate pair is
// one code point; a lone surrogate is encoded on its own (three bytes). No terminator is
// written.
#include <cstdint>

namespace uilib
{

inline constexpr int kUtf8Complete = 0;
inline constexpr int kUtf8OutputTooShort = 2;

// Advances `in` and `out` past what was encoded; on kUtf8OutputTooShort they point at the
// unit that did not fit and at the next free byte.
int ConvertUtf16ToUtf8(const char16_t** in, const char16_t* inEnd, unsigned char** out,
                       unsigned char* outEnd);

} // namespace uilib
