// Property sets of compound documents read into memory: a set holds sections, a section
// holds properties and a name dictionary, a property holds one value (or a vector of them)
// in the in-memory layout below.
//
// In-memory layout of a value (a vector: a 32-bit element count, then the elements):
//   2, 11                     2 bytes
//   3, 4                      4 bytes
//   5, 6, 7, 20, 64           8 bytes
//   72                        16 bytes
//   8, 31, 66 to 69, 73, 74   32-bit character count (terminator included), 16-bit characters
//   30, 65, 70, 71            32-bit byte count, the bytes
//   12                        nothing (not supported)
// Every count, offset and size read from a document is checked against the bytes it came in;
// vectors, dictionaries, sections and property lists have limits, so a hostile document costs
// at most a few times its own size.
#pragma once

#include "cs/cs_object.h"

#include "com/ole.h"
#include "com/variant.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace docsummary
{
class ByteCursor;
}

// Value types of stored properties beyond those a VARIANT holds (VT_EMPTY to VT_I8).
namespace cs::property_types
{
constexpr uint32_t VT_LPSTR = 30;
constexpr uint32_t VT_LPWSTR = 31;
constexpr uint32_t VT_FILETIME = 64;
constexpr uint32_t VT_BLOB = 65;
constexpr uint32_t VT_STREAM = 66;
constexpr uint32_t VT_STORAGE = 67;
constexpr uint32_t VT_STREAMED_OBJECT = 68;
constexpr uint32_t VT_STORED_OBJECT = 69;
constexpr uint32_t VT_BLOB_OBJECT = 70;
constexpr uint32_t VT_CF = 71;
constexpr uint32_t VT_CLSID = 72;
constexpr uint32_t VT_VERSIONED_STREAM = 73;
constexpr uint32_t VT_74 = 74;
constexpr uint32_t VT_VECTOR = 0x1000;
} // namespace cs::property_types

namespace cs
{
// Limits of what a document may hold; beyond them the part is refused.
constexpr uint32_t kMaxVectorElements = 1u << 16;
constexpr uint32_t kMaxDictionaryEntries = 1u << 16;
constexpr uint32_t kMaxSectionProperties = 1u << 12;
constexpr uint32_t kMaxSets = 64;
constexpr uint32_t kMaxDictionaryNameBytes = 256;
// A stream longer than this is not read as a property set.
constexpr uint64_t kMaxPropertyStreamBytes = uint64_t{16} << 20;
// Stored 8-bit texts are converted from at most this many bytes each.
constexpr uint32_t kMaxConvertedTextBytes = 1024;

// The version a new set carries: the system's version's low word, high word 2 (32-bit).
uint32_t NewSetSystemVersion();

// Bytes in `codePage` as UTF-16; false (text empty) for a code page the system cannot
// convert, so that unknown bytes are never taken for text. Code page 1200 is UTF-16.
bool DecodeAnsiText(std::span<const uint8_t> bytes, int codePage, std::u16string& text);
} // namespace cs

class CSProperty : public CSObject
{
    CS_DECLARE_CLASS(CSProperty)
  public:
    CSProperty(uint32_t id, const void* value, uint32_t type);
    CSProperty(const CSProperty&) = delete;
    CSProperty& operator=(const CSProperty&) = delete;

    // A null value or type 0 leaves the property empty. Single strings of types 8, 31 and 66
    // to 69 are given as wide texts, type 30 as an 8-bit text; everything else already in the
    // in-memory layout. False (the property left empty) for an unsupported type.
    bool SetValue(const void* value, uint32_t type);
    // The data and its size in bytes: fixed types whole; strings of 16-bit characters after
    // their count (count x 2); types 30 and 71 the bytes after the count (the count); types 65
    // and 70 the block from the count on (the count). None for vectors, empty values and
    // other types.
    const void* GetValue(size_t& size) const;
    uint32_t GetType() const { return type_; }
    uint32_t GetId() const { return id_; }
    bool HasValue() const { return hasValue_; }
    // The whole in-memory block (vectors too).
    std::span<const uint8_t> Block() const { return block_; }

    // Reads a stored value at the cursor. False (the property left empty) for a short read,
    // an unsupported type or a count beyond the limits.
    bool Read(docsummary::ByteCursor& cursor);

  private:
    uint32_t id_;
    uint32_t type_ = 0;
    bool hasValue_ = false;
    std::vector<uint8_t> block_;
};

class CSPropertySection : public CSObject
{
    CS_DECLARE_CLASS(CSPropertySection)
  public:
    explicit CSPropertySection(const GUID& formatId);
    ~CSPropertySection() override;
    CSPropertySection(const CSPropertySection&) = delete;
    CSPropertySection& operator=(const CSPropertySection&) = delete;

    const GUID& FormatId() const { return formatId_; }
    // An existing property of that id takes the value, else a new one is appended.
    bool SetProperty(uint32_t id, const void* value, uint32_t type);
    const void* GetValue(uint32_t id, size_t& size) const;
    CSProperty* Find(uint32_t id) const;
    void RemoveAll();
    // False when the name, lower-cased, is already there.
    bool AddName(uint32_t id, const std::u16string& name);
    // The dictionary's id for a name (any case); 0 when absent.
    uint32_t IdOfName(const std::u16string& name) const;
    const std::u16string& Name() const { return name_; }
    size_t Count() const { return properties_.size(); }
    CSProperty* At(size_t index) const { return properties_[index].get(); }

    // Reads the section starting at the cursor's position. False for a short header or
    // property directory or too many properties; what was read stays.
    bool Read(docsummary::ByteCursor& cursor, uint64_t sectionStart);

    // Header values as read.
    uint32_t sectionSize = 0;
    uint32_t propertyCount = 0;

  private:
    bool ReadDictionary(docsummary::ByteCursor& cursor);

    GUID formatId_;
    std::vector<std::unique_ptr<CSProperty>> properties_;
    std::map<std::u16string, uint32_t> dictionary_;
    std::u16string name_;
};

class CSPropertySet : public CSObject
{
    CS_DECLARE_CLASS(CSPropertySet)
  public:
    CSPropertySet();
    ~CSPropertySet() override;
    CSPropertySet(const CSPropertySet&) = delete;
    CSPropertySet& operator=(const CSPropertySet&) = delete;

    CSPropertySection* FindSection(const GUID& formatId) const;
    // The existing section of that format, else a new one appended.
    CSPropertySection* AddSection(const GUID& formatId);
    void RemoveAll();
    void SetByteOrder(uint16_t mark) { byteOrder_ = mark; }
    void SetSystemVersion(uint32_t version) { systemVersion_ = version; }
    void SetClassId(const CLSID& id) { classId_ = id; }
    uint16_t ByteOrder() const { return byteOrder_; }
    uint16_t Format() const { return format_; }
    uint32_t SystemVersion() const { return systemVersion_; }
    const CLSID& ClassId() const { return classId_; }
    size_t SectionCount() const { return sections_.size(); }
    CSPropertySection* SectionAt(size_t index) const { return sections_[index].get(); }

    // Reads the set from the stream's current position to its end (at most
    // kMaxPropertyStreamBytes). False for a short read of a header or directory.
    bool Read(IStream* stream);
    // The same over bytes that start with the set.
    bool Read(std::span<const uint8_t> bytes);

  protected:
    uint16_t byteOrder_ = 0xFFFE;
    uint16_t format_ = 0;
    uint32_t systemVersion_;
    CLSID classId_{};
    uint32_t sectionCount_ = 0;
    std::vector<std::unique_ptr<CSPropertySection>> sections_;
};
