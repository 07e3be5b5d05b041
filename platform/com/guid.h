// Globally unique identifiers: class, interface and library ids.
#pragma once

#include "com/types.h"

#include <string>
#include <string_view>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return a == b;
}

namespace com
{
// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, either case) at
// compile time, so interface tables can spell ids the way the registry shows them.
constexpr GUID Guid(std::string_view text)
{
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        throw "malformed GUID";
    auto hex = [&](size_t pos, size_t count) {
        uint32_t value = 0;
        for (size_t i = pos; i < pos + count; ++i) {
            const char c = text[i];
            const uint32_t digit = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                                   : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                                   : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                                          : throw "malformed GUID";
            value = value * 16 + digit;
        }
        return value;
    };
    GUID g{hex(0, 8), uint16_t(hex(9, 4)), uint16_t(hex(14, 4)), {}};
    g.Data4[0] = uint8_t(hex(19, 2));
    g.Data4[1] = uint8_t(hex(21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = uint8_t(hex(24 + 2 * size_t(i), 2));
    return g;
}

// Registry form: braced, upper-case hexadecimal.
std::u16string GuidToString(REFGUID guid);
// Accepts the registry form (braces required), either case; false on anything else.
bool GuidFromString(std::u16string_view text, GUID& out);
} // namespace com

// Writes the registry form and its terminator into a buffer of `capacity` characters;
// returns the characters written including the terminator, 0 when it does not fit.
extern "C" int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity);
// CLSIDFromString without ProgID fallback: CO_E_CLASSSTRING for malformed text.
extern "C" HRESULT IIDFromString(LPCOLESTR text, IID* out);
