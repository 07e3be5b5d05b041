// Conversions between UTF-8 (file names, the C library, Qt-free tools) and UTF-16 (OLECHAR).
// Malformed input never fails: a lone surrogate or an invalid byte sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace com
{
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);
// Length of a terminated wide string; 0 for none.
size_t WideLength(const char16_t* text);
} // namespace com
