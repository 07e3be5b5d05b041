// A returned string as text the expectations can compare and print.
#pragma once

#include "com/ptr.h"

#include <string>

inline std::u16string Text(const CComBSTR& text)
{
    return std::u16string(text.view());
}
