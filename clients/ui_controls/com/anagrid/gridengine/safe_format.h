// A cell's format string is client text: it is read here, never handed to printf. A
// pattern holds literal text, "%%" escapes and exactly one conversion that fits the value:
// %d %i %u %x %X %o with flags (-+ 0#), width, precision and an optional l or h for
// integers, %s (flag -, width, precision) for words and strings. Any other pattern gives
// no result, and the caller shows the value as it is.
#pragma once

#include "com/types.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gridengine
{

constexpr size_t kMaxDisplayText = 2048;

// The value through the pattern, at most kMaxDisplayText characters; none when the
// pattern does not fit.
std::optional<std::u16string> FormatInteger(const OLECHAR* pattern, uint32_t bits, bool isSigned);
std::optional<std::u16string> FormatText(const OLECHAR* pattern, const OLECHAR* text);

} // namespace gridengine
