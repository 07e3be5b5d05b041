// The system's message texts for result codes (what the platform's message table gives).
#pragma once

#include "com/types.h"

#include <string>

namespace com
{
// Empty when there is no text for the code.
std::u16string SystemMessage(HRESULT hr);
} // namespace com
