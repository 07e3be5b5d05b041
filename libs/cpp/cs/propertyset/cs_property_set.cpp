/*
 * Holds typed property values grouped into sections, and sections into a set, and fills them from
 * a stored property stream. CSPropertySet::Read takes the header and a directory of format ids
 * with offsets, and hands each offset to CSPropertySection::Read. That reader walks its own
 * directory of ids with offsets and has CSProperty::Read decode each value into one byte block in
 * the in-memory layout. Values set by callers go into the same block layout through SetValue, so
 * GetValue serves both kinds alike. Size caps from cs bound every count and length taken from a
 * stream before anything is allocated for it.
 */
#include "propertyset/cs_property_set.h"

#include "cs/cs_text.h"

#include "docsummary/byte_cursor.h"
#include "docsummary/property_set.h"

#include "com/stream.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <new>

// Of the three classes, only CSPropertySet registers a creation function; the other two pass
// nullptr.
CS_IMPLEMENT_CLASS(CSProperty, CSObject, nullptr)
CS_IMPLEMENT_CLASS(CSPropertySection, CSObject, nullptr)
CS_IMPLEMENT_CLASS(CSPropertySet, CSObject, [] { return static_cast<CObject*>(new CSPropertySet); })

using docsummary::ByteCursor;
using namespace cs::property_types;

namespace cs
{
uint32_t NewSetSystemVersion()
{
    // Version 10.0 of the system family this library answers for, as a 32-bit one.
    return 0x000Au | 0x20000u;
}

bool DecodeAnsiText(std::span<const uint8_t> bytes, int codePage, std::u16string& text)
{
    // The text is cleared first, so a caller whose code page is refused is left with empty text.
    text.clear();
    if (!docsummary::CanDecodeCodePage(codePage))
        return false;
    text = docsummary::DecodeCodePage(bytes, codePage);
    return true;
}
} // namespace cs

namespace
{
enum class Shape { Fixed, Wide, Bytes, Nothing, Refused };

struct TypeShape {
    Shape shape = Shape::Refused;
    uint32_t size = 0; // of a fixed element
};

// How an element of the type is laid out in memory; `inMemory` admits 73 and 74, which a
// stream never gives.
TypeShape ShapeOf(uint32_t type, bool inMemory)
{
    switch (type) {
    case VT_I2:
    case VT_BOOL:
        return {Shape::Fixed, 2};
    case VT_I4:
    case VT_R4:
        return {Shape::Fixed, 4};
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_FILETIME:
        return {Shape::Fixed, 8};
    case VT_CLSID:
        return {Shape::Fixed, 16};
    case VT_BSTR:
    case VT_LPWSTR:
    case VT_STREAM:
    case VT_STORAGE:
    case VT_STREAMED_OBJECT:
    case VT_STORED_OBJECT:
        return {Shape::Wide, 0};
    case VT_VERSIONED_STREAM:
    case VT_74:
        return inMemory ? TypeShape{Shape::Wide, 0} : TypeShape{};
    case VT_LPSTR:
    case VT_BLOB:
    case VT_BLOB_OBJECT:
    case VT_CF:
        return {Shape::Bytes, 0};
    case VT_VARIANT:
        return {Shape::Nothing, 0};
    // Every other type, VT_EMPTY included, is Refused: SetValue then leaves the property without a
    // value, and Read fails.
    default:
        return {};
    }
}

bool IsStoredAnsi(uint32_t type)
{
    // These are the element types whose stored bytes are 8-bit text that Read widens; the range
    // test depends on the numeric order of the constants from VT_STREAM to VT_STORED_OBJECT.
    return type == VT_BSTR || (type >= VT_STREAM && type <= VT_STORED_OBJECT);
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Writes the lowest byte first, so 0x01020304 is appended as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t GetU32(const uint8_t* p)
{
    // Reads four bytes little-endian, the reverse of PutU32; the caller must make sure four bytes
    // are there.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Size in bytes of an in-memory value given by a caller, walking its elements.
size_t InMemorySize(const uint8_t* value, bool vector, TypeShape shape)
{
    // A vector starts with a 32-bit count. Wide elements count 16-bit units, so a vector of two
    // wide strings with counts 3 and 1 takes 4 + (4 + 6) + (4 + 2) = 20 bytes.
    size_t at = 0;
    uint32_t count = 1;
    if (vector) {
        count = GetU32(value);
        at = 4;
    }
    for (uint32_t i = 0; i < count; ++i) {
        switch (shape.shape) {
        case Shape::Fixed:
            at += shape.size;
            break;
        case Shape::Wide:
            at += 4 + size_t(GetU32(value + at)) * 2;
            break;
        case Shape::Bytes:
            at += 4 + size_t(GetU32(value + at));
            break;
        // Nothing and Refused elements add no bytes, so a lone VARIANT measures 0.
        case Shape::Nothing:
        case Shape::Refused:
            break;
        }
    }
    return at;
}

bool ReadGuid(ByteCursor& cursor, GUID& id)
{
    // With fewer than 16 bytes left it returns false and leaves id unchanged.
    const uint8_t* p = cursor.take(16);
    if (!p)
        return false;
    id.Data1 = GetU32(p);
    id.Data2 = uint16_t(p[4] | p[5] << 8);
    id.Data3 = uint16_t(p[6] | p[7] << 8);
    // The first three fields are read little-endian; the last eight bytes are copied as they
    // stand.
    std::memcpy(id.Data4, p + 8, 8);
    return true;
}

// An 8-bit text stored with its byte count, converted to the in-memory wide layout: the count
// of characters with the terminator, then the characters.
void AppendConvertedText(std::vector<uint8_t>& out, const uint8_t* bytes, uint32_t byteCount)
{
    // Decoding stops at the first zero byte within the capped range. For stored bytes "Hi\0", with
    // a code page that gives one character per byte, the output is 03 00 00 00, then 'H' 00 'i'
    // 00, then 00 00. A code page that cannot be decoded gives a count of 1 and only the
    // terminator.
    const size_t used = std::min<size_t>(byteCount, cs::kMaxConvertedTextBytes);
    const size_t length = size_t(std::find(bytes, bytes + used, 0) - bytes);
    std::u16string text;
    cs::DecodeAnsiText({bytes, length}, cs::AnsiCodePage(), text);
    PutU32(out, uint32_t(text.size() + 1));
    for (char16_t c : text) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}
} // namespace

// ---------------------------------------------------------------------------------------------

CSProperty::CSProperty(uint32_t id, const void* value, uint32_t type) : id_(id)
{
    // A constructor cannot report SetValue's result, so a refused type just leaves the new
    // property empty.
    SetValue(value, type);
}

bool CSProperty::SetValue(const void* value, uint32_t type)
{
    // The old value is dropped before anything else, so a failed call leaves the property empty
    // and never half-changed.
    block_.clear();
    hasValue_ = false;
    type_ = type;
    // A null value or VT_EMPTY succeeds with no value stored, although type_ still records the
    // type given.
    if (!value || type == VT_EMPTY)
        return true;
    const bool vector = type & VT_VECTOR;
    const uint32_t elementType = type & ~VT_VECTOR;
    const TypeShape shape = ShapeOf(elementType, true);
    if (shape.shape == Shape::Refused) {
        type_ = VT_EMPTY;
        return false;
    }
    try {
        // A single wide text arrives as a zero-terminated char16_t string: its count with the
        // terminator goes first, then the characters and terminator, so "ab" becomes a count of 3
        // followed by 6 bytes.
        if (!vector && shape.shape == Shape::Wide && elementType != VT_VERSIONED_STREAM &&
            elementType != VT_74) {
            const auto* text = static_cast<const char16_t*>(value);
            const size_t length = std::char_traits<char16_t>::length(text);
            PutU32(block_, uint32_t(length + 1));
            const auto* bytes = reinterpret_cast<const uint8_t*>(text);
            block_.insert(block_.end(), bytes, bytes + (length + 1) * 2);
        } else if (!vector && elementType == VT_LPSTR) {
            // An 8-bit text is stored the same way, but its count is in bytes, terminator
            // included.
            const auto* text = static_cast<const char*>(value);
            const size_t length = std::strlen(text);
            PutU32(block_, uint32_t(length + 1));
            block_.insert(block_.end(), text, text + length + 1);
        } else {
            const auto* bytes = static_cast<const uint8_t*>(value);
            // Vectors, fixed values, blobs and the two stream-only wide types are copied as they
            // stand, with their length measured by InMemorySize.
            block_.assign(bytes, bytes + InMemorySize(bytes, vector, shape));
        }
    } catch (const std::bad_alloc&) {
        block_.clear();
        type_ = VT_EMPTY;
        return false;
    }
    hasValue_ = true;
    return true;
}

const void* CSProperty::GetValue(size_t& size) const
{
    size = 0;
    // Only single values are served; for a vector this returns null with a size of 0.
    if (!hasValue_ || (type_ & VT_VECTOR))
        return nullptr;
    const TypeShape shape = ShapeOf(type_, true);
    switch (shape.shape) {
    case Shape::Fixed:
        if (block_.size() < shape.size)
            return nullptr;
        size = shape.size;
        return block_.data();
    case Shape::Wide:
        if (block_.size() < 4)
            return nullptr;
        // The size is in bytes and covers the terminator: the block for "ab" gives 6.
        size = size_t(GetU32(block_.data())) * 2;
        return block_.data() + 4;
    case Shape::Bytes:
        if (block_.size() < 4)
            return nullptr;
        size = GetU32(block_.data());
        // For LPSTR and CF the pointer skips the byte count; for the other byte types it points at
        // the count itself, while size still holds the count.
        return type_ == VT_LPSTR || type_ == VT_CF ? block_.data() + 4 : block_.data();
    default:
        return nullptr;
    }
}

bool CSProperty::Read(ByteCursor& cursor)
{
    block_.clear();
    hasValue_ = false;
    type_ = VT_EMPTY;
    uint32_t type = 0;
    if (!cursor.u32(type))
        return false;
    const bool vector = type & VT_VECTOR;
    const uint32_t elementType = type & ~VT_VECTOR;
    const TypeShape shape = ShapeOf(elementType, false);
    uint32_t count = 1;
    // An unknown type, a vector count that is missing, or a count above kMaxVectorElements ends
    // the read with the property empty.
    if (shape.shape == Shape::Refused || (vector && (!cursor.u32(count) || count > cs::kMaxVectorElements)))
        return false;

    // Walk the stored elements first: nothing is allocated for bytes the stream does not hold.
    const size_t start = cursor.position();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        switch (shape.shape) {
        case Shape::Fixed:
            if (!cursor.skip(shape.size))
                return false;
            break;
        case Shape::Wide:
        case Shape::Bytes: {
            if (!cursor.u32(length))
                return false;
            // Stored wide strings count characters, the rest (8-bit texts of 8 and 66 to 69 too) bytes.
            const uint64_t bytes = elementType == VT_LPWSTR ? uint64_t{length} * 2 : length;
            if (!cursor.skip(bytes))
                return false;
            break;
        }
        // VARIANT elements move the cursor by nothing here, so their stored span is empty.
        default:
            break;
        }
    }
    const size_t end = cursor.position();
    const uint8_t* stored = nullptr;
    // The walk has already proved that the span is held by the stream; the cursor goes back to the
    // start and takes the span in one piece.
    if (!cursor.seek(start) || !(stored = cursor.take(end - start)))
        return false;

    try {
        if (vector)
            PutU32(block_, count);
        if (IsStoredAnsi(elementType)) {
            size_t at = 0;
            for (uint32_t i = 0; i < count; ++i) {
                // Every length read here was checked by the walk above, so each element lies
                // within stored.
                const uint32_t length = GetU32(stored + at);
                AppendConvertedText(block_, stored + at + 4, length);
                at += 4 + size_t(length);
            }
        } else {
            block_.insert(block_.end(), stored, stored + (end - start));
        }
    } catch (const std::bad_alloc&) {
        block_.clear();
        return false;
    }
    // The type is set only once everything has succeeded; any earlier return leaves VT_EMPTY and
    // no value.
    type_ = type;
    hasValue_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------------

CSPropertySection::CSPropertySection(const GUID& formatId) : formatId_(formatId) {}

CSPropertySection::~CSPropertySection() = default;

CSProperty* CSPropertySection::Find(uint32_t id) const
{
    // A linear search that returns the first property with the id, or nullptr.
    for (const auto& property : properties_)
        if (property->GetId() == id)
            return property.get();
    return nullptr;
}

bool CSPropertySection::SetProperty(uint32_t id, const void* value, uint32_t type)
{
    // An existing id is changed in place; when that SetValue fails, the property stays in the
    // section with its value cleared.
    if (CSProperty* existing = Find(id))
        return existing->SetValue(value, type);
    try {
        auto property = std::make_unique<CSProperty>(id, nullptr, VT_EMPTY);
        // A new property is added to the section only when its value was accepted.
        if (!property->SetValue(value, type))
            return false;
        properties_.push_back(std::move(property));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const void* CSPropertySection::GetValue(uint32_t id, size_t& size) const
{
    size = 0;
    const CSProperty* property = Find(id);
    return property ? property->GetValue(size) : nullptr;
}

void CSPropertySection::RemoveAll()
{
    // name_ is not touched here.
    properties_.clear();
    dictionary_.clear();
}

bool CSPropertySection::AddName(uint32_t id, const std::u16string& name)
{
    // Keys are lower-cased, so lookups ignore case. A name that is already present keeps its first
    // id, and this returns false.
    const std::u16string key = QString::fromStdU16String(name).toLower().toStdU16String();
    return dictionary_.emplace(key, id).second;
}

uint32_t CSPropertySection::IdOfName(const std::u16string& name) const
{
    const auto found = dictionary_.find(QString::fromStdU16String(name).toLower().toStdU16String());
    // A name that is not found gives 0.
    return found == dictionary_.end() ? 0 : found->second;
}

bool CSPropertySection::ReadDictionary(ByteCursor& cursor)
{
    uint32_t count = 0;
    if (!cursor.u32(count) || count > cs::kMaxDictionaryEntries)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0, length = 0;
        const uint8_t* bytes = nullptr;
        // The name bytes are taken before the size check, so a skipped entry still leaves the
        // cursor at the next entry.
        if (!cursor.u32(id) || !cursor.u32(length) || !(bytes = cursor.take(length)))
            return false;
        // A name longer than a name may be is a damaged entry: it is left out, the rest is read.
        if (length > cs::kMaxDictionaryNameBytes)
            continue;
        const size_t used = size_t(std::find(bytes, bytes + length, 0) - bytes);
        std::u16string name;
        cs::DecodeAnsiText({bytes, used}, cs::AnsiCodePage(), name);
        // An entry with id 0 in first place names the section itself and does not go into the
        // dictionary.
        if (i == 0 && id == 0)
            name_ = name;
        else
            AddName(id, name);
    }
    return true;
}

bool CSPropertySection::Read(ByteCursor& cursor, uint64_t sectionStart)
{
    RemoveAll();
    // The size and count land in public members. Offsets in the directory are relative to
    // sectionStart.
    if (!cursor.seek(sectionStart) || !cursor.u32(sectionSize) || !cursor.u32(propertyCount))
        return false;
    if (propertyCount > cs::kMaxSectionProperties)
        return false;
    // The directory has its own cursor, so seeking to each value does not lose the place in the id
    // list.
    ByteCursor directory = cursor;
    for (uint32_t i = 0; i < propertyCount; ++i) {
        uint32_t id = 0, offset = 0;
        if (!directory.u32(id) || !directory.u32(offset))
            return false;
        // An offset outside the bytes still gives a property, which stays empty.
        const bool placed = cursor.seek(sectionStart + offset);
        if (id == 0) {
            // A damaged dictionary is kept as far as it was read.
            if (placed)
                ReadDictionary(cursor);
            continue;
        }
        if (Find(id))
            continue; // each id once: the first value stands
        try {
            auto property = std::make_unique<CSProperty>(id, nullptr, VT_EMPTY);
            if (placed)
                property->Read(cursor); // a value that cannot be read leaves the property empty
            properties_.push_back(std::move(property));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

CSPropertySet::CSPropertySet() : systemVersion_(cs::NewSetSystemVersion()) {}

CSPropertySet::~CSPropertySet() = default;

CSPropertySection* CSPropertySet::FindSection(const GUID& formatId) const
{
    for (const auto& section : sections_)
        if (section->FormatId() == formatId)
            return section.get();
    return nullptr;
}

CSPropertySection* CSPropertySet::AddSection(const GUID& formatId)
{
    // A format id already present returns the section it has, and no second one is made.
    if (CSPropertySection* existing = FindSection(formatId))
        return existing;
    try {
        sections_.push_back(std::make_unique<CSPropertySection>(formatId));
        // sectionCount_ is kept equal to the number of sections; an allocation failure returns
        // nullptr.
        sectionCount_ = uint32_t(sections_.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return sections_.back().get();
}

void CSPropertySet::RemoveAll()
{
    // Clears the sections and their count; the other header fields keep their values until Read
    // overwrites them.
    sections_.clear();
    sectionCount_ = 0;
}

bool CSPropertySet::Read(IStream* stream)
{
    RemoveAll();
    // The set has already been emptied, so a null stream leaves it empty.
    if (!stream)
        return false;
    STATSTG stat{};
    ULARGE_INTEGER position{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
        FAILED(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position)))
        return false;
    // Only the bytes from the current position to the end are read: a stream of 100 bytes at
    // position 20 gives 80. A position past the end, or more than kMaxPropertyStreamBytes, is
    // refused.
    if (stat.cbSize.QuadPart < position.QuadPart ||
        stat.cbSize.QuadPart - position.QuadPart > cs::kMaxPropertyStreamBytes)
        return false;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(stat.cbSize.QuadPart - position.QuadPart));
    } catch (const std::bad_alloc&) {
        return false;
    }
    ULONG read = 0;
    if (!bytes.empty() && FAILED(stream->Read(bytes.data(), ULONG(bytes.size()), &read)))
        return false;
    // A stream may give fewer bytes than asked for; only the bytes it gave are parsed.
    bytes.resize(read);
    return Read(std::span<const uint8_t>(bytes));
}

bool CSPropertySet::Read(std::span<const uint8_t> bytes)
{
    RemoveAll();
    ByteCursor cursor(bytes);
    // The header is read in order: byte order, format, system version, class id, then the section
    // count.
    if (!cursor.u16(byteOrder_) || !cursor.u16(format_) || !cursor.u32(systemVersion_) ||
        !ReadGuid(cursor, classId_) || !cursor.u32(sectionCount_))
        return false;
    if (sectionCount_ > cs::kMaxSets)
        return false;
    ByteCursor directory = cursor;
    for (uint32_t i = 0; i < sectionCount_; ++i) {
        GUID formatId{};
        uint32_t offset = 0;
        // Section offsets count from the start of bytes, and each section seeks the shared cursor
        // to its own offset.
        if (!ReadGuid(directory, formatId) || !directory.u32(offset))
            return false;
        try {
            auto section = std::make_unique<CSPropertySection>(formatId);
            section->Read(cursor, offset); // a damaged section is kept as far as it was read
            // No check against existing format ids is made here, so a stream naming one format
            // twice keeps both sections.
            sections_.push_back(std::move(section));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}
