// The framework's file on a POSIX descriptor. Failures throw CFileException with the
// cause for the C run-time error number (Open alone reports through its argument).
#pragma once

#include "cs/framework/object.h"
#include "exceptions.h"

#include <string>

class CFile : public CObject
{
  public:
    // Open flags as callers pass them; the share bits are accepted and have no effect.
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile() = default;
    ~CFile() override;

    // False with the cause in `error` (when given) on failure.
    bool Open(const std::u16string& path, UINT flags, CFileException* error = nullptr);
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG GetPosition() const;
    ULONGLONG GetLength() const;
    void SetLength(ULONGLONG length);
    void Close();
    // Closes without reporting anything.
    void Abort() noexcept;

    int Handle() const { return handle_; }

  private:
    int handle_ = hFileNull;
};
