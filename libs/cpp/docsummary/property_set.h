// The summary-information property set of a document, read from the stream's bytes: the
// first section's offset and its table of property ids and value offsets, and the text
// values in the document's code page.
#pragma once

#include "com/types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace docsummary
{

// Property ids the system uses.
enum PropertyId : uint32_t {
    PID_CODEPAGE = 1,
    PID_TITLE = 2,
    PID_SUBJECT = 3,
    PID_AUTHOR = 4,
    PID_KEYWORDS = 5,
    PID_COMMENTS = 6,
    PID_THUMBNAIL = 17,
};

// Value types.
inline constexpr uint32_t VT_I2 = 2;
inline constexpr uint32_t VT_LPSTR = 30;
inline constexpr uint32_t VT_LPWSTR = 31;
inline constexpr uint32_t VT_CF = 71;

// The code page of a set without property 1.
inline constexpr int kDefaultCodePage = 1252;
inline constexpr int kUnicodeCodePage = 1200;

struct PropertyEntry {
    uint32_t id = 0;
    uint32_t valueOffset = 0; // from the start of the section
};

struct PropertySet {
    uint64_t sectionOffset = 0;
    std::vector<PropertyEntry> table;

    // Where the property's value starts in the stream; none when the id is not in the table.
    std::optional<uint64_t> valueAt(uint32_t id) const;
};

// Header, first section entry, section size, property count and table. A read past the
// stream (or a count the section cannot hold) leaves the table empty.
PropertySet ReadPropertySet(std::span<const uint8_t> stream);

// The document's code page (property 1), or the default.
int CodePage(std::span<const uint8_t> stream, const PropertySet& set);

// The text property: E_FAIL when the id is absent or its value is not a text, STG_E_READFAULT
// when its bytes run past the stream. The text ends at its first zero and never past its byte
// count; 8-bit texts are converted from `codePage`, bytes it does not know become U+FFFD.
HRESULT ReadText(std::span<const uint8_t> stream, const PropertySet& set, uint32_t id, int codePage,
                 std::u16string& text);

// Bytes in `codePage` to UTF-16 (exposed for tests of the conversion). A code page the system
// cannot convert gives Latin-1.
std::u16string DecodeCodePage(std::span<const uint8_t> bytes, int codePage);
// Whether DecodeCodePage knows the code page (else it falls back to Latin-1).
bool CanDecodeCodePage(int codePage);

} // namespace docsummary
