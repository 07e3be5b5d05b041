// Module resources: each library carries a table made at build time from a small
// description (see ComResources.cmake): string tables, registry scripts and binary
// resources by type and number or name. Satellite language libraries carry the same kind
// of table and export GetResDllVersion.
#pragma once

#include "com/library.h"
#include "com/types.h"

#include <span>
#include <string>

namespace com
{
// One row of a module's table; the table ends with a row whose type is null.
struct ResourceEntry {
    const char* type; // "STRING", "REGISTRY", "TYPELIB", "CURSOR", ...
    UINT id;          // 0 when the resource goes by name
    const char* name; // null when it goes by number
    const unsigned char* data;
    UINT size;
};

// Name of the exported table every module and satellite defines.
inline constexpr const char* resourceTableSymbol = "tesmocad_resource_table";

std::span<const unsigned char> FindResource(HINSTANCE module, const char* type, UINT id);
std::span<const unsigned char> FindResource(HINSTANCE module, const char* type, const char* name);
// A string resource as UTF-16; false when the module has no such string.
bool LoadStringResource(HINSTANCE module, UINT id, std::u16string& text);
} // namespace com

extern "C" {
// Copies the string into `buffer`, cut to `size` - 1 characters and terminated; returns the
// characters copied, 0 when the string is missing.
int LoadStringW(HINSTANCE module, UINT id, LPOLESTR buffer, int size);
}
