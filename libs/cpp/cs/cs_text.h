// Message texts of the library's string table and wide-string utilities.
#pragma once

#include "cs_error.h"

#include "com/types.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace cs
{
// The string `id` of the framework's current resource module (a satellite while one is
// chosen), cut to `capacity` - 1 characters; false when missing.
bool LoadCodeString(UINT id, OLECHAR* buffer, size_t capacity);
// The same string whole (up to 1024 characters); empty when missing.
std::u16string LoadCodeText(UINT id);

// Fills `buffer` (capacity characters, always terminated) from a template with numbered
// inserts "%<n><letter>" (n from 1 to 10, each used once, no gaps; letters c, d, l, s)
// and "%%". False for a bad template or an argument of another kind than its letter. An
// insert that does not fit whole is cut to end in "..." at the buffer's end; with fewer
// than five characters left it is left out.
bool FormatInserts(OLECHAR* buffer, size_t capacity, const OLECHAR* templateText,
                   std::span<const CSInsert> arguments);
// The string `id` formatted (in 512 characters), a new array the caller deletes with
// delete[]; none when the string is missing or the template is bad.
OLECHAR* FormatMessageText(UINT id, std::initializer_list<CSInsert> arguments);

// Copies `source` (the empty string for none); none and nothing done without destination.
OLECHAR* SafeCopy(OLECHAR* destination, const OLECHAR* source);

// Comparison flags of CompareText.
constexpr DWORD NORM_IGNORECASE = 0x1;
// 1 less, 2 equal, 3 greater, by the collation of the user's locale; a length of -1
// means up to the terminating 0.
int CompareText(DWORD flags, const OLECHAR* first, int firstLength, const OLECHAR* second, int secondLength);
// A missing prefix always matches.
bool StartsWith(const OLECHAR* text, const OLECHAR* prefix, bool caseSensitive);
// "*" any run, "?" any one character, "\" escapes the next pattern character (and matches
// a backslash of the text, see the source). Time grows with text length x pattern length.
bool WildcardMatch(const OLECHAR* text, const OLECHAR* pattern, bool caseSensitive);
bool IsDigitChar(OLECHAR c);

// The code page ToAnsi writes: the REG_DWORD "AnsiCodePage" under HKEY_CURRENT_USER
// "SOFTWARE\Quarzel Group\Vaultpick", else 1252; read once per process.
int AnsiCodePage();
// A zero-filled buffer of 2 n + 1 bytes with the text in the ANSI code page (characters
// the code page lacks become "?"); none for no text.
std::unique_ptr<char[]> ToAnsi(const OLECHAR* text);
} // namespace cs
