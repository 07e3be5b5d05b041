// The user's locale as the component libraries see it: a locale id (LCID) taken from the
// environment (LC_ALL, LC_MESSAGES, LANG; "C" and unknown languages give en-US) and the
// locale's three-letter language abbreviation (ENU, ITA, DEU, ...).
#pragma once

#include "com/types.h"

#include <string>

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

namespace com
{
LCID UserDefaultLocale();
// LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT resolve to the user's locale.
LCID ResolveLocale(LCID locale);
// The locale's name as language_TERRITORY ("en_US"); "en_GB" for 2057, the user's
// locale for 0 and the defaults; empty for a locale this table does not know.
std::string LocaleName(LCID locale);
// Empty for a locale this table does not know.
std::u16string LanguageAbbreviation(LCID locale);
} // namespace com
