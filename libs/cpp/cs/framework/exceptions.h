// The framework's exceptions, thrown by value: memory, resource and not-supported
// failures, archive and file failures with the framework's causes, and OLE statuses.
#pragma once

#include "com/types.h"

class CException
{
  public:
    virtual ~CException() = default;
};

class CMemoryException : public CException
{
};

class CResourceException : public CException
{
};

class CNotSupportedException : public CException
{
};

class CArchiveException : public CException
{
  public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none) : cause(cause) {}
    int cause;
};

class CFileException : public CException
{
  public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    explicit CFileException(int cause = none, LONG osError = -1) : cause(cause), osError(osError) {}
    // The cause for a C run-time error number (errno).
    static int CauseFromErrno(int error);
    int cause;
    LONG osError;
};

class COleException : public CException
{
  public:
    explicit COleException(HRESULT status) : status(status) {}
    HRESULT status;
};
