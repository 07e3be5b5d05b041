#include "cs_system.h"

#include "desktop_places.h"

#include "com/locale.h"

namespace cs
{

bool IsWindowsNT() { return true; }
bool IsWindows9x() { return false; }

std::u16string GetProfileText(const OLECHAR*, const OLECHAR*, const OLECHAR* defaultText)
{
    return defaultText ? std::u16string(defaultText).substr(0, 259) : std::u16string();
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

void GetLanguageAbbreviation(std::u16string& text, LCID locale) { GetLocaleText(LOCALE_SABBREVLANGNAME, text, locale); }

bool GetSpecialFolderPath(int folder, std::u16string& path)
{
    const auto found = desktop_places::FolderPath(folder);
    if (!found || found->size() > 259)
        return false;
    path = *found;
    return true;
}

bool SpecialFolderExists(int folder) { return desktop_places::Exists(folder); }

bool HasWebFolders() { return desktop_places::Exists(desktop_places::WebFolders); }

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
    if (!buffer || length + 1 > capacity)
        return DWORD(length + 1);
    std::char_traits<char16_t>::copy(buffer, shortPath, length + 1);
    return DWORD(length);
}

bool InterfaceFromVariant(const VARIANT& value, REFIID iid, void** out)
{
    const VARIANT* v = &value;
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
    return out && SUCCEEDED(object->QueryInterface(iid, out));
}

} // namespace cs
