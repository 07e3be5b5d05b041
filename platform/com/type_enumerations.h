// The enumerations a type library exports, as tables a test can hold against the contract:
// each enumeration's name and its named constants.
#pragma once

#include "com/types.h"

#include <span>

namespace com::dispatch
{

struct EnumConstant {
    const char16_t* name;
    LONG value;
};
struct EnumTable {
    const char16_t* name;
    std::span<const EnumConstant> constants;
};

} // namespace com::dispatch
