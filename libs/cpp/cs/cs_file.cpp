/*
 * Wraps a framework file so that each operation returns a CS code instead of throwing. Calls on
 * the file object run inside cs::Guarded, which turns a caught exception into the thread's current
 * error and returns its code. CSFile owns the file object and the path it was opened on, and
 * Duplicate reopens that path as a separate file. StorageErrorToCode maps storage statuses to the
 * same file-manager codes.
 */
#include "cs_file.h"

#include "cs_error.h"

#include <new>

CS_IMPLEMENT_CLASS(CSFileBase, CSObject, nullptr)
CS_IMPLEMENT_CLASS(CSFileImpl, CSFileBase, nullptr)
CS_IMPLEMENT_CLASS(CSFile, CSFileImpl, nullptr)
// Classes named in stored data that have no operations here.
CS_IMPLEMENT_NAMED_CLASS(classCSFileBuffer, "CSFileBuffer", CSFileBase::classCSFileBase)
CS_IMPLEMENT_NAMED_CLASS(classCSOleStreamFile, "CSOleStreamFile", CSFileImpl::classCSFileImpl)

cs::Code CSFileBase::Duplicate(CSFileBase** file, UINT)
{
    // The out-pointer is cleared first, so a caller never keeps a stale file.
    if (file)
        *file = nullptr;
    return cs::SetNewError(cs::NotImplemented, 0, {});
}

cs::Code CSFileImpl::notOpen()
{
    return cs::SetNewError(cs::InvalidFileHandle, 0, {});
}

cs::Code CSFileImpl::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    // The count is zeroed first, so a file that is not open, or a read that throws, reports 0
    // bytes.
    if (countRead)
        *countRead = 0;
    if (!IsOpen())
        return notOpen();
    uint32_t read = 0;
    const cs::Code code = cs::Guarded([&] {
        read = GetFile()->Read(buffer, count);
        return cs::Success;
    });
    if (countRead)
        *countRead = read;
    // Only a successful read of more than 0 bytes that returns nothing counts as end of file; a
    // count of 0 succeeds. 14543 is a silent code, so this is not logged.
    if (code == cs::Success && count > 0 && read == 0)
        return cs::SetNewError(cs::EndOfFile, 0, {});
    return code;
}

cs::Code CSFileImpl::Write(const void* buffer, uint32_t count)
{
    if (!IsOpen())
        return notOpen();
    return cs::Guarded([&] {
        GetFile()->Write(buffer, count);
        return cs::Success;
    });
}

cs::Code CSFileImpl::Close()
{
    return cs::Guarded([&] {
        GetFile()->Close();
        return cs::Success;
    });
}

void CSFileImpl::Abort()
{
    GetFile()->Abort();
}

cs::Code CSFileImpl::Seek(LONGLONG offset, UINT origin, LONGLONG* newPosition)
{
    if (!IsOpen())
        return notOpen();
    return cs::Guarded([&] {
        // The new position is written only when the seek did not throw.
        const ULONGLONG position = GetFile()->Seek(offset, origin);
        if (newPosition)
            *newPosition = LONGLONG(position);
        return cs::Success;
    });
}

cs::Code CSFileImpl::SeekToBegin()
{
    return Seek(0, CFile::begin, nullptr);
}

cs::Code CSFileImpl::SeekToEnd(LONGLONG* length)
{
    // Seeking 0 from the end leaves the new position, which is the file's length, in `length`.
    return Seek(0, CFile::end, length);
}

namespace
{
// A position or length as the 32-bit answer, -1 when the call fails or it does not fit.
template <class Call> int32_t offsetOrFailure(Call call)
{
    try {
        const ULONGLONG value = call();
        // Values above INT32_MAX give -1, so a 3 GB file reports -1 and so does a failure.
        return value > ULONGLONG(INT32_MAX) ? -1 : int32_t(value);
    } catch (const CException&) {
        return -1;
    }
}
} // namespace

int32_t CSFileImpl::GetPosition()
{
    return IsOpen() ? offsetOrFailure([this] { return GetFile()->GetPosition(); }) : -1;
}

int32_t CSFileImpl::GetLength()
{
    return IsOpen() ? offsetOrFailure([this] { return GetFile()->GetLength(); }) : -1;
}

cs::Code CSFileImpl::SetLength(LONGLONG length)
{
    if (!IsOpen())
        return notOpen();
    // A negative length is reported as a badSeek file exception without calling the file, so its
    // code is 14529 plus that cause.
    if (length < 0)
        return cs::ErrorFromException(CFileException(CFileException::badSeek, -1));
    return cs::Guarded([&] {
        GetFile()->SetLength(ULONGLONG(length));
        return cs::Success;
    });
}

bool CSFileImpl::Lock()
{
    // The mutex is recursive, so one thread may lock again; each Lock needs a matching Unlock.
    criticalSection_.lock();
    return true;
}

bool CSFileImpl::Unlock()
{
    criticalSection_.unlock();
    return true;
}

cs::Code CSFile::Open(const std::u16string& path, UINT openFlags)
{
    // The path is cleared first, so a failed open leaves no path for a later Duplicate.
    path_.clear();
    CFileException error;
    if (!file_.Open(path, openFlags, &error))
        return cs::SetNewError(cs::FileCauseBase + cs::Code(error.cause), 0, {});
    path_ = path;
    return cs::Success;
}

cs::Code CSFile::Duplicate(CSFileBase** file, UINT openFlags)
{
    if (file)
        *file = nullptr;
    auto* copy = new (std::nothrow) CSFile;
    if (!copy)
        return cs::SetNewError(cs::MemoryFull, 0, {});
    // With flags 0 the copy is opened for reading and writing and shares nothing out.
    const cs::Code code =
        copy->Open(path_, openFlags ? openFlags : CFile::modeReadWrite | CFile::shareDenyNone);
    // With a null out-pointer, a copy that opened is still deleted, so the call only reports
    // whether the path can be opened.
    if (code != cs::Success || !file) {
        delete copy;
        return code;
    }
    *file = copy;
    return cs::Success;
}

namespace cs
{
Code StorageErrorToCode(HRESULT hr)
{
    // The cases compare the status as unsigned; 0 and one other status mean success.
    switch (uint32_t(hr)) {
    case 0:
    case 0x00030200:
        return Success;
    case 0x80030002:
        return FileNotFound;
    case 0x80030003:
    case 0x8007000F:
    case 0x80070015:
        return InvalidDirectory;
    case 0x80030004:
        return TooManyOpenFiles;
    case 0x80030005:
    case 0x80030013:
    case 0x80030100:
        return AccessDenied;
    case 0x80030006:
    case 0x80030009:
    case 0x800300FB:
    case 0x800300FC:
        return InvalidFileHandle;
    case 0x80030008:
        return MemoryFull;
    case 0x80030012:
        return NoMoreFiles;
    case 0x80030020:
    case 0x80030106:
        return SharingViolation;
    case 0x80030021:
        return LockViolation;
    case 0x80030050:
        return FileAlreadyExists;
    case 0x80030070:
        return DiskFull;
    case 0x800300FE:
        return NotImplemented;
    default:
        // A status not listed above is reported as 14530.
        return DosError;
    }
}
} // namespace cs
