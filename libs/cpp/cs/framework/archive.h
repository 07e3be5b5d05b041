// The framework's archive: values, texts and objects written to or read from a file.
// Numbers are little-endian; a text is its 32-bit count of UTF-16 units and the units;
// an object is its class name (a counted text, empty for none) and what its Serialize
// writes. Failures throw CArchiveException (or the file's CFileException); a load checks
// every count against the bytes left before it allocates.
#pragma once

#include "file.h"

#include <string>

class CArchive
{
  public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* file, Mode mode) : file_(file), mode_(mode) {}
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return mode_ == load; }
    bool IsStoring() const { return mode_ == store; }
    CFile* File() const { return file_; }

    void WriteBytes(const void* bytes, UINT count);
    // Reads exactly `count` bytes or throws endOfFile.
    void ReadBytes(void* bytes, UINT count);
    // Bytes between the position and the end of the file (loads only).
    ULONGLONG BytesLeft() const;

    void WriteWord(WORD value);
    void WriteDWord(DWORD value);
    WORD ReadWord();
    DWORD ReadDWord();
    void WriteString(const std::u16string& text);
    std::u16string ReadString();
    // A null object is written as the empty class name.
    void WriteObject(const CObject* object);
    // A new object of a registered class derived from `expected` (none for a null one);
    // badClass for an unknown or unrelated class. Objects read inside objects nest at most
    // maxObjectDepth deep (badSchema beyond), so no archive can exhaust the stack.
    CObject* ReadObject(const CRuntimeClass* expected);
    static constexpr int maxObjectDepth = 64;

  private:
    void mustLoad() const;
    void mustStore() const;

    CFile* file_;
    Mode mode_;
    int objectDepth_ = 0;
};
