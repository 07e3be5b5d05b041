// Results of the document readers beyond the runtime's generic ones: the structured-storage
// codes that callers of the summary reader see.
#pragma once

#include "com/types.h"

namespace docsummary
{

inline constexpr HRESULT STG_E_FILENOTFOUND = MakeHResult(0x80030002u);
inline constexpr HRESULT STG_E_ACCESSDENIED = MakeHResult(0x80030005u);
inline constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001Eu);
// The file exists but is not a compound document.
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = MakeHResult(0x80030050u);

} // namespace docsummary
