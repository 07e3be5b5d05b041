// What the printing classes check while they load: their version, and damage refused.
// A refusal is made the thread's current error, as a load that is thrown out of a nested
// object reports that error.
#pragma once

#include "cs/cs_archive.h"

namespace cs
{
inline Code Refuse(Code code)
{
    return SetNewError(code, 0, {});
}

// The next 16-bit version must be `expected` (WrongVersion otherwise).
inline Code ReadVersion(CArchive& archive, WORD expected)
{
    WORD version = 0;
    if (const Code code = ReadWord(archive, version))
        return code;
    return version == expected ? Success : Refuse(WrongVersion);
}
} // namespace cs
