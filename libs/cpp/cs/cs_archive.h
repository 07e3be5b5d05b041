// Two ways for the library's objects to write themselves.
//
// The archive operations move single values through a framework archive and answer a CS
// code (a caught framework exception becomes the thread's current error).
//
// CSRecordArchive writes nested, length-prefixed records onto a CS file, every byte
// combined with a one-byte key. A record on the stream (numbers big-endian):
//
//   [extension word]  id > 1023: flags | 0x04, then 0
//   id word           (id >> 8) plus the flags when there is no extension word, id & 0xFF
//   [type]            flag 0x20: 2 bytes
//   [length]          0x80|0x40: 4 bytes, 0x80: 2, 0x40: 1
//   body
//
// Flag 0x10: texts and byte blocks carry a 32-bit count; 0x08: the body is keyed (the key
// changes by the record's id for its body).
#pragma once

#include "cs_error.h"
#include "cs_object.h"

#include <cstdint>
#include <string>

class CSFileBase;

namespace cs
{
Code WriteWord(CArchive& archive, WORD value);
Code WriteShort(CArchive& archive, SHORT value);
Code WriteDWord(CArchive& archive, DWORD value);
Code WriteString(CArchive& archive, const std::u16string& text);
Code WriteObject(CArchive& archive, const CObject* object);
Code ReadWord(CArchive& archive, WORD& value);
Code ReadShort(CArchive& archive, SHORT& value);
// A signed 16-bit value sign-extended; `value` untouched on failure.
Code ReadShortAsInt(CArchive& archive, int32_t& value);
Code ReadDWord(CArchive& archive, DWORD& value);
Code ReadString(CArchive& archive, std::u16string& text);
// A new object (owned by the caller) of a class derived from `expected`.
Code ReadObject(CArchive& archive, CObject*& object, const CRuntimeClass* expected);
} // namespace cs

class CSRecordArchive : public CSObject
{
    CS_DECLARE_CLASS(CSRecordArchive)
  public:
    class CSRecordInfo : public CSObject
    {
        CS_DECLARE_CLASS(CSRecordInfo)
      public:
        uint32_t start = 0;
        uint16_t lengthSize = 0;
        uint16_t keyPart = 0;
        uint16_t savedCountedStrings = 0;
        uint32_t reserved = 0;
    };

    // Writes onto `stream` (not owned) starting with `key`.
    explicit CSRecordArchive(CSFileBase& stream, uint8_t key = 0) : stream(stream), key(key) {}
    ~CSRecordArchive() override;

    // `lengthSize` 0, 1, 2 or 4 bytes (1 and 2 become 4 unless shortLengths is on).
    cs::Code BeginRecord(uint16_t id, uint16_t type, uint16_t lengthSize);
    // 14596 when the body does not fit its length field (or a record without one has a body).
    cs::Code EndRecord();
    cs::Code WriteByte(uint8_t value);
    cs::Code WriteWordBE(uint16_t value);
    cs::Code WriteDWordBE(uint32_t value);
    // UTF-8, after its byte count when countedStrings is on; none writes only the count.
    cs::Code WriteText(const OLECHAR* text);
    cs::Code WriteBytes(const void* bytes, uint32_t count);
    uint16_t Depth() const { return depth; }

    CSFileBase& stream;
    CSObArray records;
    uint16_t depth = 0;
    uint16_t defaultType = 0;
    uint16_t countedStrings = 0;
    uint16_t alwaysWriteType = 0;
    uint16_t keyed = 0;
    uint8_t key;
    uint16_t shortLengths = 0;

  private:
    cs::Code writeScrambled(const uint8_t* bytes, uint32_t count);
};
