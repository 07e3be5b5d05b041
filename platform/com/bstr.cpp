#include "com/bstr.h"

#include "com/large_block.h"
#include "com/utf.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
constexpr size_t prefix = sizeof(uint32_t);
// The byte count must fit the 32-bit prefix with room for the terminator.
constexpr size_t maxBytes = std::numeric_limits<uint32_t>::max() - 2 * prefix;

char* base(BSTR text)
{
    return reinterpret_cast<char*>(text) - prefix;
}

// A string large enough to be a block of its own is offered huge pages before it is written,
// advised whole so that growing it in place still moves its pages.
void adviseBeforeWriting(char* block, size_t bytes)
{
    if (bytes >= com::kLargeBlockBytes)
        com::AdviseLargeBlock(block, malloc_usable_size(block));
}

BSTR allocateBytes(const void* bytes, size_t byteLength)
{
    if (byteLength > maxBytes)
        return nullptr;
    char* block = static_cast<char*>(std::malloc(prefix + byteLength + sizeof(OLECHAR) + 1));
    if (!block)
        return nullptr;
    adviseBeforeWriting(block, byteLength);
    const uint32_t count = uint32_t(byteLength);
    std::memcpy(block, &count, prefix);
    if (bytes)
        std::memcpy(block + prefix, bytes, byteLength);
    else
        std::memset(block + prefix, 0, byteLength);
    // Terminate both as wide and, for odd byte lengths, as narrow text.
    std::memset(block + prefix + byteLength, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(block + prefix);
}
} // namespace

extern "C" {

BSTR SysAllocString(LPCOLESTR text)
{
    return text ? SysAllocStringLen(text, UINT(com::WideLength(text))) : nullptr;
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length)
{
    return allocateBytes(text, size_t(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength)
{
    return allocateBytes(bytes, byteLength);
}

BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length)
{
    if (!target)
        return FALSE;
    if (text && text == *target) {
        // The string resized from its own start: the block is resized in place (for large
        // strings the system moves pages instead of copying them), the new part zeroed.
        const size_t kept = SysStringByteLen(*target);
        const size_t byteLength = size_t(length) * sizeof(OLECHAR);
        if (byteLength > maxBytes)
            return FALSE;
        char* block =
            static_cast<char*>(std::realloc(base(*target), prefix + byteLength + sizeof(OLECHAR) + 1));
        if (!block)
            return FALSE;
        adviseBeforeWriting(block, byteLength);
        const uint32_t count = uint32_t(byteLength);
        std::memcpy(block, &count, prefix);
        if (byteLength > kept)
            std::memset(block + prefix + kept, 0, byteLength - kept);
        std::memset(block + prefix + byteLength, 0, sizeof(OLECHAR) + 1);
        *target = reinterpret_cast<BSTR>(block + prefix);
        return TRUE;
    }
    BSTR fresh = SysAllocStringLen(text, length);
    if (!fresh)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

BOOL SysReAllocString(BSTR* target, LPCOLESTR text)
{
    return SysReAllocStringLen(target, text, UINT(com::WideLength(text)));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(base(text));
}

UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t count;
    std::memcpy(&count, base(text), prefix);
    return count;
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}
}
