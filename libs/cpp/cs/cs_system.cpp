/*
 * Answers system queries either with fixed values or through the desktop_places and print-system
 * helpers. It covers printer profile lookups, special folder paths, a long-path form that is the
 * input path itself, and taking a COM interface out of a VARIANT. Profile values are cut to 259
 * characters, and folder paths longer than that are refused.
 */
#include "cs_system.h"

#include "desktop_places.h"
#include "print_system.h"

#include "com/locale.h"

namespace cs
{

// Fixed answers; no runtime check is made.
bool IsWindowsNT()
{
    return true;
}
bool IsWindows9x()
{
    return false;
}

namespace
{
// Case folding covers ASCII A to Z only; every other character must match exactly.
bool SameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
               return lower(x) == lower(y);
           });
}
} // namespace

std::u16string GetProfileText(const OLECHAR* section, const OLECHAR* key, const OLECHAR* defaultText)
{
    std::optional<std::u16string> found;
    if (section && key) {
        // Section and key match without regard to ASCII case, so "Windows"/"DEVICE" is found as
        // well.
        if (SameIgnoringCase(section, u"windows") && SameIgnoringCase(key, u"device"))
            found = DefaultDeviceEntry();
        else if (SameIgnoringCase(section, u"devices"))
            found = DevicesEntry(key);
    }
    // A null section or key, or any other pair, falls back to the default text; a null default
    // gives the empty string.
    if (!found)
        found = defaultText ? std::u16string(defaultText) : std::u16string();
    // A long value is cut to its first 259 characters, not refused.
    return found->substr(0, 259);
}

bool GetLocaleText(DWORD item, std::u16string& text, LCID locale)
{
    if (item != LOCALE_SABBREVLANGNAME)
        return false;
    std::u16string found = com::LanguageAbbreviation(locale);
    if (found.empty())
        return false;
    text = std::move(found);
    return true;
}

void GetLanguageAbbreviation(std::u16string& text, LCID locale)
{
    GetLocaleText(LOCALE_SABBREVLANGNAME, text, locale);
}

bool GetSpecialFolderPath(int folder, std::u16string& path)
{
    const auto found = desktop_places::FolderPath(folder);
    // A path longer than 259 characters counts as missing, and `path` is then left as it was.
    if (!found || found->size() > 259)
        return false;
    path = *found;
    return true;
}

bool SpecialFolderExists(int folder)
{
    return desktop_places::Exists(folder);
}

bool HasWebFolders()
{
    return desktop_places::Exists(desktop_places::WebFolders);
}

bool IsHttpUrl(const OLECHAR* text)
{
    if (!text)
        return false;
    const std::u16string_view view(text);
    return view.starts_with(u"http://") || view.starts_with(u"https://");
}

DWORD GetLongPath(const OLECHAR* shortPath, OLECHAR* buffer, DWORD capacity)
{
    if (!shortPath || !shortPath[0])
        return 0;
    const size_t length = std::char_traits<char16_t>::length(shortPath);
    // Example: "C:\a" (4 characters) with capacity 4 returns 5 and copies nothing. With capacity 5
    // it copies the terminator too and returns 4.
    if (!buffer || length + 1 > capacity)
        return DWORD(length + 1);
    std::char_traits<char16_t>::copy(buffer, shortPath, length + 1);
    return DWORD(length);
}

bool InterfaceFromVariant(const VARIANT& value, REFIID iid, void** out)
{
    const VARIANT* v = &value;
    // Only one level of VT_VARIANT reference is followed; a null reference counts as a null
    // object.
    if (v->vt == (VT_VARIANT | VT_BYREF)) {
        if (!v->pvarVal)
            return true;
        v = v->pvarVal;
    }
    IUnknown* object = nullptr;
    switch (v->vt) {
    case VT_UNKNOWN:
        object = v->punkVal;
        break;
    case VT_DISPATCH:
        object = v->pdispVal;
        break;
    case VT_UNKNOWN | VT_BYREF:
        if (!v->ppunkVal)
            return true;
        object = *v->ppunkVal;
        break;
    case VT_DISPATCH | VT_BYREF:
        if (!v->ppdispVal)
            return true;
        object = *v->ppdispVal;
        break;
    default:
        return false;
    }
    if (!object)
        return true;
    // A null `out` gives false even when an object is present.
    return out && SUCCEEDED(object->QueryInterface(iid, out));
}

} // namespace cs
