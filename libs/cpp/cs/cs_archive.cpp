/*
 * Wraps single-value framework archive operations so that they answer CS codes, and writes nested
 * records for CSRecordArchive. BeginRecord writes a scrambled header and a zero length
 * placeholder. It then changes the key for a keyed body and pushes a reused CSRecordInfo holding
 * the body's start. EndRecord pops that info, restores the key and the countedStrings setting, and
 * measures the body. It seeks back to patch the length with the outer key, then returns to the
 * end. Each BeginRecord must be matched by one EndRecord, innermost first; the byte and text
 * writers in between go through the same scrambling.
 */
#include "cs_archive.h"

#include "cs_file.h"

#include "com/utf.h"

#include <memory>
#include <new>
#include <vector>

CS_IMPLEMENT_CLASS(CSRecordArchive, CSObject, nullptr)
const CRuntimeClass CSRecordArchive::CSRecordInfo::classCSRecordInfo = {"CSRecordInfo",
                                                                        &CSObject::classCSObject, nullptr};

namespace cs
{
Code WriteWord(CArchive& archive, WORD value)
{
    return Guarded([&] {
        archive.WriteWord(value);
        return Success;
    });
}

// The bits are kept as they are: -1 is written as 0xFFFF.
Code WriteShort(CArchive& archive, SHORT value)
{
    return WriteWord(archive, WORD(value));
}

Code WriteDWord(CArchive& archive, DWORD value)
{
    return Guarded([&] {
        archive.WriteDWord(value);
        return Success;
    });
}

Code WriteString(CArchive& archive, const std::u16string& text)
{
    return Guarded([&] {
        archive.WriteString(text);
        return Success;
    });
}

Code WriteObject(CArchive& archive, const CObject* object)
{
    return Guarded([&] {
        archive.WriteObject(object);
        return Success;
    });
}

Code ReadWord(CArchive& archive, WORD& value)
{
    return Guarded([&] {
        value = archive.ReadWord();
        return Success;
    });
}

Code ReadShort(CArchive& archive, SHORT& value)
{
    return Guarded([&] {
        value = SHORT(archive.ReadWord());
        return Success;
    });
}

// Stored 0xFFFF comes back as -1, not 65535, because the SHORT is widened with its sign.
Code ReadShortAsInt(CArchive& archive, int32_t& value)
{
    SHORT read = 0;
    const Code code = ReadShort(archive, read);
    if (code == Success)
        value = read;
    return code;
}

Code ReadDWord(CArchive& archive, DWORD& value)
{
    return Guarded([&] {
        value = archive.ReadDWord();
        return Success;
    });
}

Code ReadString(CArchive& archive, std::u16string& text)
{
    return Guarded([&] {
        text = archive.ReadString();
        return Success;
    });
}

Code ReadObject(CArchive& archive, CObject*& object, const CRuntimeClass* expected)
{
    return Guarded([&] {
        object = archive.ReadObject(expected);
        return Success;
    });
}
} // namespace cs

CSRecordArchive::~CSRecordArchive()
{
    // This deletes every info object, including those above the current depth that are kept for
    // reuse.
    for (int32_t i = records.GetSize() - 1; i >= 0; --i)
        delete records.GetAt(i);
}

cs::Code CSRecordArchive::writeScrambled(const uint8_t* bytes, uint32_t count)
{
    // Scrambled in a copy: the caller's bytes are never changed, even for a moment.
    std::vector<uint8_t> scrambled(bytes, bytes + count);
    // XOR with the current key, so scrambling with the same key again gives the bytes back.
    for (uint8_t& byte : scrambled)
        byte ^= key;
    return stream.Write(scrambled.data(), count);
}

cs::Code CSRecordArchive::BeginRecord(uint16_t id, uint16_t type, uint16_t lengthSize)
{
    if ((lengthSize == 1 || lengthSize == 2) && !shortLengths)
        lengthSize = 4;
    // Length size 4 gives flags 0xC0, 2 gives 0x80, and 1 gives 0x40.
    uint8_t flags = lengthSize == 4 ? 0xC0 : lengthSize == 2 ? 0x80 : lengthSize == 1 ? 0x40 : 0;
    const bool writeType = type != defaultType || alwaysWriteType;
    if (writeType)
        flags |= 0x20;
    if (countedStrings)
        flags |= 0x10;
    if (keyed)
        flags |= 0x08;
    std::vector<uint8_t> header;
    // Up to 1023, the id's high byte is at most 3 and sits in the two low bits below the flags: id
    // 700 (0x2BC) with flags 0xC0 gives C2 BC. Larger ids need the extension: id 2000 gives
    // flags|0x04, 0, 07, D0.
    if (id > 1023) {
        header = {uint8_t(flags | 0x04), 0, uint8_t(id >> 8), uint8_t(id & 0xFF)};
    } else {
        header = {uint8_t((id >> 8) + flags), uint8_t(id & 0xFF)};
    }
    // The type is written big-endian: type 0x0102 gives bytes 01 02.
    if (writeType) {
        header.push_back(uint8_t(type >> 8));
        header.push_back(uint8_t(type));
    }
    if (const cs::Code code = writeScrambled(header.data(), uint32_t(header.size())))
        return code;
    const uint8_t zeros[4] = {0, 0, 0, 0};
    // The placeholder is written unscrambled; EndRecord overwrites it with the scrambled length.
    if (lengthSize == 1 || lengthSize == 2 || lengthSize == 4)
        if (const cs::Code code = stream.Write(zeros, lengthSize))
            return code;
    // start is the first byte of the body, right after the length field. EndRecord measures the
    // body from here and seeks to start - lengthSize to patch the length.
    const int32_t start = stream.GetPosition();
    if (start < 0)
        return cs::SetNewError(cs::InvalidFileHandle, 0, {});
    // For id 700, the key is XORed with 0xBC for the body; EndRecord undoes this through keyPart.
    if (keyed)
        key ^= uint8_t(id & 0xFF);
    // Info objects are made only when the stack grows past what it had, then reused.
    if (depth >= records.GetSize()) {
        auto* made = new (std::nothrow) CSRecordInfo;
        if (!made || !records.Append(made)) {
            delete made;
            // The key change is undone so later writes use the outer key again.
            if (keyed)
                key ^= uint8_t(id & 0xFF);
            cs::SetThreadError(cs::StaticError(cs::MemoryFull));
            return cs::MemoryFull;
        }
    }
    auto* info = static_cast<CSRecordInfo*>(records.GetAt(depth++));
    info->start = uint32_t(start);
    info->lengthSize = lengthSize;
    // keyPart is 0 when not keyed, which makes EndRecord's XOR a no-op.
    info->keyPart = keyed ? id : 0;
    // The body may change countedStrings; EndRecord puts this value back.
    info->savedCountedStrings = countedStrings;
    info->reserved = 0;
    return cs::Success;
}

cs::Code CSRecordArchive::EndRecord()
{
    if (depth == 0)
        return cs::SetNewError(cs::NotSupported, 0, {});
    auto* info = static_cast<CSRecordInfo*>(records.GetAt(--depth));
    // The key is restored before the length is patched, so the length is scrambled with the same
    // key as its header.
    key ^= uint8_t(info->keyPart & 0xFF);
    countedStrings = info->savedCountedStrings;
    const int32_t end = stream.GetPosition();
    if (end < 0)
        return cs::SetNewError(cs::InvalidFileHandle, 0, {});
    // Example: start 10 and end 310 give 300, which fails for a 1-byte length because it is over
    // 255. depth has already dropped, even on this failure.
    const uint32_t size = uint32_t(end) - info->start;
    if (info->lengthSize == 0)
        return size == 0 ? cs::Success : cs::SetNewError(cs::NotSupported, 0, {});
    if ((info->lengthSize == 1 && size > 255) || (info->lengthSize == 2 && size > 65535))
        return cs::SetNewError(cs::NotSupported, 0, {});
    if (info->lengthSize != 1 && info->lengthSize != 2 && info->lengthSize != 4)
        return cs::Success;
    LONGLONG ignored = 0;
    if (const cs::Code code = stream.Seek(LONGLONG(info->start) - info->lengthSize, CFile::begin, &ignored))
        return code;
    cs::Code code = info->lengthSize == 1   ? WriteByte(uint8_t(size))
                    : info->lengthSize == 2 ? WriteWordBE(uint16_t(size))
                                            : WriteDWordBE(size);
    if (code)
        return code;
    // The stream returns to the end so that later writes append after this record.
    return stream.Seek(end, CFile::begin, &ignored);
}

cs::Code CSRecordArchive::WriteByte(uint8_t value)
{
    return writeScrambled(&value, 1);
}

cs::Code CSRecordArchive::WriteWordBE(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
    return writeScrambled(bytes, 2);
}

cs::Code CSRecordArchive::WriteDWordBE(uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                              uint8_t(value)};
    return writeScrambled(bytes, 4);
}

cs::Code CSRecordArchive::WriteText(const OLECHAR* text)
{
    const std::string utf8 = text ? com::ToUtf8(text) : std::string();
    // The count is in UTF-8 bytes, so "é" counts 2. An empty or null text still writes a count of
    // 0 when counted.
    if (countedStrings)
        if (const cs::Code code = WriteDWordBE(uint32_t(utf8.size())))
            return code;
    if (utf8.empty())
        return cs::Success;
    return writeScrambled(reinterpret_cast<const uint8_t*>(utf8.data()), uint32_t(utf8.size()));
}

cs::Code CSRecordArchive::WriteBytes(const void* bytes, uint32_t count)
{
    // The count is written even for zero bytes, when countedStrings is on.
    if (countedStrings)
        if (const cs::Code code = WriteDWordBE(count))
            return code;
    if (count == 0)
        return cs::Success;
    return writeScrambled(static_cast<const uint8_t*>(bytes), count);
}
