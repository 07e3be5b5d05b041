/*
 * Reads and writes a file as a little-endian stream of words, double words, counted UTF-16 texts
 * and class-named objects, and refuses any call that does not match the archive's mode. The word
 * helpers go through WriteBytes and ReadBytes, texts go through the word helpers, and objects go
 * through texts plus the class's own Serialize, which calls back into this same archive.
 * ReadObject counts nesting in objectDepth_, which is shared by the recursive loads of objects
 * inside objects.
 */
#include "archive.h"

#include <memory>
#include <string>

void CArchive::mustLoad() const
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
}

void CArchive::mustStore() const
{
    if (!IsStoring())
        throw CArchiveException(CArchiveException::readOnly);
}

void CArchive::WriteBytes(const void* bytes, UINT count)
{
    mustStore();
    file_->Write(bytes, count);
}

void CArchive::ReadBytes(void* bytes, UINT count)
{
    mustLoad();
    // A short read, when the file ends early, becomes endOfFile, so no caller sees a value built
    // from partial bytes.
    if (file_->Read(bytes, count) != count)
        throw CArchiveException(CArchiveException::endOfFile);
}

ULONGLONG CArchive::BytesLeft() const
{
    mustLoad();
    const ULONGLONG position = file_->GetPosition();
    const ULONGLONG length = file_->GetLength();
    // A position past the end, after a seek beyond it, gives 0 instead of wrapping round.
    return length > position ? length - position : 0;
}

void CArchive::WriteWord(WORD value)
{
    // Low byte first: 0x1234 is written as 0x34 then 0x12.
    const BYTE bytes[2] = {BYTE(value), BYTE(value >> 8)};
    WriteBytes(bytes, 2);
}

void CArchive::WriteDWord(DWORD value)
{
    const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    WriteBytes(bytes, 4);
}

WORD CArchive::ReadWord()
{
    BYTE bytes[2];
    ReadBytes(bytes, 2);
    return WORD(bytes[0] | bytes[1] << 8);
}

DWORD CArchive::ReadDWord()
{
    BYTE bytes[4];
    ReadBytes(bytes, 4);
    // Each byte is widened to DWORD before it is shifted, so the top byte shifts as unsigned and
    // never through a signed int.
    return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}

void CArchive::WriteString(const std::u16string& text)
{
    mustStore();
    // The count is in UTF-16 units: u"ab" is written as 2, then 0x61 0x00 0x62 0x00.
    WriteDWord(DWORD(text.size()));
    for (char16_t unit : text)
        WriteWord(WORD(unit));
}

std::u16string CArchive::ReadString()
{
    const DWORD count = ReadDWord();
    // A count the file cannot hold is a damaged archive, not a reason to allocate.
    if (ULONGLONG(count) * 2 > BytesLeft())
        throw CArchiveException(CArchiveException::endOfFile);
    std::u16string text(count, u'\0');
    for (char16_t& unit : text)
        unit = char16_t(ReadWord());
    return text;
}

void CArchive::WriteObject(const CObject* object)
{
    mustStore();
    if (!object) {
        // The empty class name stands for null, and ReadObject turns it back into nullptr.
        WriteString(u"");
        return;
    }
    const std::string name = object->GetRuntimeClass()->className;
    // The name is widened unit by unit; ReadObject takes back only units 1 to 0x7F.
    WriteString(std::u16string(name.begin(), name.end()));
    const_cast<CObject*>(object)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    const std::u16string wide = ReadString();
    if (wide.empty())
        return nullptr;
    std::string name;
    for (char16_t unit : wide) {
        // A zero unit would cut the name at c_str, and a unit above 0x7F would not survive
        // narrowing to char, so both are refused.
        if (unit == 0 || unit > 0x7F)
            throw CArchiveException(CArchiveException::badClass);
        name.push_back(char(unit));
    }
    const CRuntimeClass* record = CRuntimeClass::FromName(name.c_str());
    // A record without create is a name-only class and cannot be made. A null expected accepts any
    // registered class.
    if (!record || !record->create || (expected && !record->IsDerivedFrom(expected)))
        throw CArchiveException(CArchiveException::badClass);
    // The depth is checked before anything is made, so the 65th nested object throws badSchema.
    if (objectDepth_ >= maxObjectDepth)
        throw CArchiveException(CArchiveException::badSchema);
    std::unique_ptr<CObject> object(record->create());
    if (!object)
        throw CMemoryException();
    ++objectDepth_;
    // The depth is restored on any throw, so later reads start from the right count; unique_ptr
    // deletes the half-loaded object.
    try {
        object->Serialize(*this);
    } catch (...) {
        --objectDepth_;
        throw;
    }
    --objectDepth_;
    // The caller owns the returned object.
    return object.release();
}
