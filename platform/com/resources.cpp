/*
 * Finds resources in the table a module exports under resourceTableSymbol. Rows are scanned in
 * order up to the row with a null type, and the first match wins. A search by number sees only
 * rows without a name; a search by name compares without regard to case. LoadStringResource
 * converts a STRING row with ToUtf16, and LoadStringW copies the result into the caller's buffer.
 */
#include "com/resources.h"

#include "com/utf.h"

#include <cstring>
#include <strings.h>

namespace com
{

namespace
{
const ResourceEntry* table(HINSTANCE module)
{
    // When the module lacks the symbol the result is null, and every lookup then finds nothing.
    return static_cast<const ResourceEntry*>(GetProcAddress(module, resourceTableSymbol));
}

template <class Match> std::span<const unsigned char> find(HINSTANCE module, const char* type, Match match)
{
    if (!type)
        return {};
    for (const ResourceEntry* row = table(module); row && row->type; ++row)
        if (std::strcmp(row->type, type) == 0 && match(*row))
            return {row->data, row->size};
    return {};
}
} // namespace

std::span<const unsigned char> FindResource(HINSTANCE module, const char* type, UINT id)
{
    return find(module, type, [id](const ResourceEntry& row) { return !row.name && row.id == id; });
}

std::span<const unsigned char> FindResource(HINSTANCE module, const char* type, const char* name)
{
    return find(module, type, [name](const ResourceEntry& row) {
        return row.name && name && strcasecmp(row.name, name) == 0;
    });
}

bool LoadStringResource(HINSTANCE module, UINT id, std::u16string& text)
{
    for (const ResourceEntry* row = table(module); row && row->type; ++row)
        if (std::strcmp(row->type, "STRING") == 0 && row->id == id) {
            text = ToUtf16(std::string_view(reinterpret_cast<const char*>(row->data), row->size));
            return true;
        }
    return false;
}

} // namespace com

extern "C" int LoadStringW(HINSTANCE module, UINT id, LPOLESTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    std::u16string text;
    if (!com::LoadStringResource(module, id, text)) {
        buffer[0] = 0;
        return 0;
    }
    // With size 5, a 7-character string copies 4 characters and puts the terminator at buffer[4];
    // a 3-character string is copied whole.
    const size_t copied = text.size() < size_t(size) ? text.size() : size_t(size) - 1;
    text.copy(buffer, copied);
    buffer[copied] = 0;
    return int(copied);
}
