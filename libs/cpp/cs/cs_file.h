// Files whose every operation answers a CS code instead of throwing, with a lock that
// callers sharing a file between threads take around their work (the operations
// themselves take none). Results are 0 for success or a CS code that is also left as the
// thread's current error; a file that is not open answers 14535.
#pragma once

#include "cs/framework/file.h"
#include "cs_object.h"

#include "com/types.h"

#include <mutex>
#include <string>

class CSFileBase : public CSObject
{
    CS_DECLARE_CLASS(CSFileBase)
  public:
    virtual cs::Code Read(void* buffer, uint32_t count, uint32_t* countRead) = 0;
    virtual cs::Code Write(const void* buffer, uint32_t count) = 0;
    virtual cs::Code Close() = 0;
    virtual void Abort() = 0;
    // Origins: 0 begin, 1 current, 2 end.
    virtual cs::Code Seek(LONGLONG offset, UINT origin, LONGLONG* newPosition) = 0;
    virtual cs::Code SeekToBegin() = 0;
    virtual cs::Code SeekToEnd(LONGLONG* length) = 0;
    // -1 when the file is not open or the call fails.
    virtual int32_t GetPosition() = 0;
    virtual int32_t GetLength() = 0;
    virtual cs::Code SetLength(LONGLONG length) = 0;
    // 14593 here.
    virtual cs::Code Duplicate(CSFileBase** file, UINT openFlags);
    virtual bool Lock() = 0;
    virtual bool Unlock() = 0;
    virtual CFile* GetFileObject() { return nullptr; }

  protected:
    std::recursive_mutex criticalSection_;
};

class CSFileImpl : public CSFileBase
{
    CS_DECLARE_CLASS(CSFileImpl)
  public:
    // At the end of the file a read of more than 0 bytes that reads nothing answers 14543.
    cs::Code Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    cs::Code Write(const void* buffer, uint32_t count) override;
    cs::Code Close() override;
    void Abort() override;
    cs::Code Seek(LONGLONG offset, UINT origin, LONGLONG* newPosition) override;
    cs::Code SeekToBegin() override;
    cs::Code SeekToEnd(LONGLONG* length) override;
    int32_t GetPosition() override;
    int32_t GetLength() override;
    cs::Code SetLength(LONGLONG length) override;
    bool Lock() override;
    bool Unlock() override;
    CFile* GetFileObject() override { return GetFile(); }
    virtual CFile* GetFile() = 0;
    virtual bool IsOpen() { return true; }

  private:
    cs::Code notOpen();
};

class CSFile : public CSFileImpl
{
    CS_DECLARE_CLASS(CSFile)
  public:
    // `openFlags` are CFile's (0x40 read, 0x42 read and write, 0x1041 create for writing);
    // a failure answers 14529 + the file-exception cause and forgets the path.
    cs::Code Open(const std::u16string& path, UINT openFlags);
    // A new file open on this one's path (flags 0: 0x42), handed out on success.
    cs::Code Duplicate(CSFileBase** file, UINT openFlags) override;
    CFile* GetFile() override { return &file_; }
    bool IsOpen() override { return file_.Handle() != CFile::hFileNull; }
    const std::u16string& Path() const { return path_; }

  private:
    CFile file_;
    std::u16string path_;
};

namespace cs
{
// The CS code for a storage HRESULT.
Code StorageErrorToCode(HRESULT hr);
} // namespace cs
