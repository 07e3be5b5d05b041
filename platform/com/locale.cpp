/*
 * Maps the POSIX locale of the environment onto locale ids and back through one fixed table.
 * UserDefaultLocale takes the first nonempty variable, strips codeset and modifier, and tries an
 * exact language_TERRITORY row, then the first row of the same two-letter language, then en-US.
 * ResolveLocale substitutes that result for 0 and the two default ids, and LocaleName and
 * LanguageAbbreviation search the table by id after resolving.
 */
#include "com/locale.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace com
{

namespace
{
struct Locale {
    const char* name; // language, or language_TERRITORY
    LCID id;
    const char16_t* abbreviation;
};

// The first row of a language is its default when the territory is not listed.
constexpr Locale locales[] = {
    {"en_US", 0x0409, u"ENU"}, {"en_GB", 0x0809, u"ENG"}, {"en_AU", 0x0C09, u"ENA"},
    {"en_CA", 0x1009, u"ENC"}, {"en_IE", 0x1809, u"ENI"}, {"it_IT", 0x0410, u"ITA"},
    {"it_CH", 0x0810, u"ITS"}, {"de_DE", 0x0407, u"DEU"}, {"de_CH", 0x0807, u"DES"},
    {"de_AT", 0x0C07, u"DEA"}, {"fr_FR", 0x040C, u"FRA"}, {"fr_BE", 0x080C, u"FRB"},
    {"fr_CA", 0x0C0C, u"FRC"}, {"fr_CH", 0x100C, u"FRS"}, {"es_ES", 0x0C0A, u"ESN"},
    {"es_MX", 0x080A, u"ESM"}, {"pt_BR", 0x0416, u"PTB"}, {"pt_PT", 0x0816, u"PTG"},
    {"nl_NL", 0x0413, u"NLD"}, {"nl_BE", 0x0813, u"NLB"}, {"sv_SE", 0x041D, u"SVE"},
    {"da_DK", 0x0406, u"DAN"}, {"nb_NO", 0x0414, u"NOR"}, {"fi_FI", 0x040B, u"FIN"},
    {"ja_JP", 0x0411, u"JPN"}, {"ko_KR", 0x0412, u"KOR"}, {"zh_CN", 0x0804, u"CHS"},
    {"zh_TW", 0x0404, u"CHT"}, {"pl_PL", 0x0415, u"PLK"}, {"ru_RU", 0x0419, u"RUS"},
    {"cs_CZ", 0x0405, u"CSY"}, {"hu_HU", 0x040E, u"HUN"}, {"tr_TR", 0x041F, u"TRK"},
    {"el_GR", 0x0408, u"ELL"},
};
constexpr LCID fallback = 0x0409;

std::string_view environmentLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return "C";
}
} // namespace

LCID UserDefaultLocale()
{
    std::string_view name = environmentLocale();
    // Example: "de_AT.UTF-8@euro" becomes "de_AT" and matches its own row; "de_LU" matches no row
    // and falls to de_DE, the first row starting with de.
    name = name.substr(0, name.find_first_of(".@"));
    const std::string_view language = name.substr(0, name.find('_'));
    for (const Locale& l : locales)
        if (name == l.name)
            return l.id;
    // Only two-letter languages get this fallback, so "C" and "POSIX" go straight to en-US.
    for (const Locale& l : locales)
        if (language.size() == 2 && std::string_view(l.name).substr(0, 2) == language)
            return l.id;
    return fallback;
}

LCID ResolveLocale(LCID locale)
{
    return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0
               ? UserDefaultLocale()
               : locale;
}

std::string LocaleName(LCID locale)
{
    locale = ResolveLocale(locale);
    for (const Locale& l : locales)
        if (l.id == locale)
            return l.name;
    return {};
}

std::u16string LanguageAbbreviation(LCID locale)
{
    locale = ResolveLocale(locale);
    for (const Locale& l : locales)
        if (l.id == locale)
            return l.abbreviation;
    return {};
}

} // namespace com
