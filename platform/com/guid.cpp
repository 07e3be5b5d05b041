/*
 * Converts GUIDs to and from their braced, upper-case text in UTF-16, and wraps that as
 * StringFromGUID2 and IIDFromString. Parsing checks the shape itself, then hands an ASCII copy to
 * the constexpr com::Guid, so Guid's throw cannot be reached from here.
 */
#include "com/guid.h"

#include <cstdio>

namespace com
{

std::u16string GuidToString(REFGUID g)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    // The text is always 38 characters: two braces, 32 hex digits and four dashes.
    return std::u16string(text, text + 38);
}

bool GuidFromString(std::u16string_view text, GUID& out)
{
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return false;
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7F)
            return false;
        narrow += char(c);
    }
    // Counting the opening brace as 0, positions 9, 14, 19 and 24 must be dashes; every other
    // inner position must be a hex digit.
    for (size_t i = 1; i < 37; ++i) {
        const char c = narrow[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex)
            return false;
    }
    out = Guid(narrow);
    return true;
}

} // namespace com

extern "C" int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity)
{
    // 39 is the 38 characters of the text plus the terminator.
    if (!buffer || capacity < 39)
        return 0;
    const std::u16string text = com::GuidToString(guid);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return int(text.size() + 1);
}

extern "C" HRESULT IIDFromString(LPCOLESTR text, IID* out)
{
    if (!out)
        return E_POINTER;
    if (!text || !com::GuidFromString(text, *out))
        return CO_E_CLASSSTRING;
    return S_OK;
}
