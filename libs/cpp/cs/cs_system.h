// Operating-system and shell queries of the library, and an interface out of a VARIANT.
#pragma once

#include "com/interfaces.h"
#include "com/variant.h"

#include <string>

namespace cs
{
// This system is of the NT family: always true, and IsWindows9x always false.
bool IsWindowsNT();
bool IsWindows9x();

// The user's profile value: "windows"/"device" is the default printer's "name,driver,port"
// and "devices"/<name> a printer's "driver,port" (print_system.h); anything else, or a
// printer that is not there, is the default (the empty string when none is given).
std::u16string GetProfileText(const OLECHAR* section, const OLECHAR* key, const OLECHAR* defaultText);

constexpr DWORD LOCALE_SABBREVLANGNAME = 0x0003;
// Only LOCALE_SABBREVLANGNAME is known (three letters, such as ENU); false otherwise or
// for a locale the runtime does not know.
bool GetLocaleText(DWORD item, std::u16string& text, LCID locale);
void GetLanguageAbbreviation(std::u16string& text, LCID locale);

// Shell special folders by number (see desktop_places.h): a path for 0 and 5 only.
bool GetSpecialFolderPath(int folder, std::u16string& path);
bool SpecialFolderExists(int folder);
bool HasWebFolders();
// "http://" or "https://" at the start, case-sensitive.
bool IsHttpUrl(const OLECHAR* text);
// Paths have no short forms here: the input, copied when it fits (its length), else the
// capacity needed (length + 1); 0 for no path.
DWORD GetLongPath(const OLECHAR* shortPath, OLECHAR* buffer, DWORD capacity);

// True when the VARIANT (or the one it references) holds an object answering `iid`, which
// goes to `out`; true with `out` untouched for a null object; false for other types.
bool InterfaceFromVariant(const VARIANT& value, REFIID iid, void** out);
} // namespace cs
