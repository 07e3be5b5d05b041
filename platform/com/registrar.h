// The registrar: runs a registry script to register or unregister a server.
//
//     HKCR
//     {
//         NoRemove CLSID
//         {
//             ForceRemove %CLSID% = s '%DESCRIPTION%'
//             {
//                 InprocServer32 = s '%MODULE%'
//                 {
//                     val ThreadingModel = s 'Both'
//                 }
//             }
//         }
//     }
//
// Words, braces and '=' stand apart, separated by blanks (a class id in braces is one
// word). Keys nest in braces under a root (HKCR, HKCU, HKLM, HKU or their long names). A key may
// carry a default value; `val name = ...` sets a named value. Values are s 'text',
// d 'number' or b 'hex bytes'; '' inside quotes is one quote. %NAME% is replaced from the
// caller's table (names ignore case), %% is one percent sign.
// Registering: ForceRemove deletes the key with everything below it first; Delete removes
// the key and nothing is written below it. Unregistering: a NoRemove key stays (its
// children are still visited); a ForceRemove key goes with everything below it; any other
// key goes once its children are gone and nothing else is left in it.
#pragma once

#include "com/types.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace com
{
using Replacements = std::vector<std::pair<std::u16string, std::u16string>>;

// S_OK, or: E_INVALIDARG for a script it cannot read or an unknown replacement (nothing is
// written then), a registry failure in HRESULT form (the whole run is undone).
HRESULT RunRegistryScript(std::u16string_view script, const Replacements& replacements, bool registering);
} // namespace com
