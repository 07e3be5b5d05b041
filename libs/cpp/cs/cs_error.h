// Error objects and the thread's current error.
//
// A failing operation of the library returns a CS code and leaves an error object as the
// calling thread's current error. Error objects are reference-counted (atomically), carry
// a code, a message and the error they were raised on top of, and turn into framework
// exceptions and back:
//
//     memory / resource / not-supported   <->  the static 14594 / 14595 / 14593
//     archive exception, cause c          <->  14657 + c
//     file exception, cause c             <->  14529 + c (operating-system error -1)
//     OLE exception, status s             <->  CSOleErrorInfo (14667, "OLE Error 0x...")
//     CSReturnException                   <->  any other error
#pragma once

#include "cs/framework/exceptions.h"
#include "cs/framework/object.h"
#include "cs_codes.h"

#include "com/types.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

class CSErrorInfo;

// A counted reference to an error object; empty is "no error".
class CSErrorRef
{
  public:
    CSErrorRef() = default;
    explicit CSErrorRef(CSErrorInfo* error);
    CSErrorRef(const CSErrorRef& other) : CSErrorRef(other.error_) {}
    CSErrorRef(CSErrorRef&& other) noexcept : error_(std::exchange(other.error_, nullptr)) {}
    CSErrorRef& operator=(CSErrorRef other) noexcept
    {
        std::swap(error_, other.error_);
        return *this;
    }
    ~CSErrorRef() { Reset(); }

    void Reset();
    CSErrorInfo* get() const { return error_; }
    CSErrorInfo* operator->() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }
    // The code of the error, 0 for none.
    cs::Code Code() const;

  private:
    CSErrorInfo* error_ = nullptr;
};

class CSErrorInfo : public CObject
{
    CS_DECLARE_CLASS(CSErrorInfo)
  public:
    CSErrorInfo(cs::Code code, CSErrorRef inner, std::u16string message)
        : code(code), inner(std::move(inner)), message(std::move(message))
    {
    }

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the object when the count reaches 0.
    void Release()
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    uint32_t RefCount() const { return refCount.load(); }

    cs::Code code;
    CSErrorRef inner;
    std::u16string message;

  protected:
    std::atomic<uint32_t> refCount{0};
};

class CSOleErrorInfo : public CSErrorInfo
{
    CS_DECLARE_CLASS(CSOleErrorInfo)
  public:
    explicit CSOleErrorInfo(HRESULT status);
    HRESULT status;
};

// Shared by all threads and never deleted: the count starts at 1.
class CSStaticErrorInfo : public CSErrorInfo
{
    CS_DECLARE_CLASS(CSStaticErrorInfo)
  public:
    explicit CSStaticErrorInfo(cs::Code code) : CSErrorInfo(code, {}, {}) { refCount = 1; }
};

class CSReturnException : public CException
{
  public:
    explicit CSReturnException(CSErrorRef error) : error(std::move(error)) {}
    CSErrorRef error;
};

// One typed argument of a message template: %c a character, %d a signed 16-bit number,
// %l an unsigned 32-bit number, %s a string.
class CSInsert
{
  public:
    enum Kind { Character, Short, Unsigned, String };
    CSInsert(char16_t c) : kind_(Character), number_(c) {}
    CSInsert(int16_t d) : kind_(Short), number_(uint32_t(int32_t(d))) {}
    CSInsert(uint32_t l) : kind_(Unsigned), number_(l) {}
    CSInsert(const char16_t* s) : kind_(String), text_(s ? s : u"") {}
    CSInsert(const std::u16string& s) : kind_(String), text_(s) {}

    Kind kind() const { return kind_; }
    // The argument as the template's letter wants it; false when the kinds differ.
    bool Render(char16_t letter, std::u16string& out) const;

  private:
    Kind kind_;
    uint32_t number_ = 0;
    std::u16string text_;
};

namespace cs
{
// A new error object (no memory: `inner`, else the static 14594). Logged when the log
// is on, except for the silent codes.
CSErrorRef NewError(Code code, const CSErrorRef& inner, const std::u16string& message);
// The static error object of 14593, 14594, 14595, 14596, 14597 or 14664 (none otherwise).
CSErrorRef StaticError(Code code);

CSErrorRef GetThreadError();
// The code of the error set (0 for none); 14596 when the thread can have no state.
Code SetThreadError(const CSErrorRef& error);
Code ClearThreadError();
// 0 clears; another code, unless it is the current error's, makes a new current error on
// top of the previous one.
CSErrorRef EnsureThreadError(Code code);
// A new current error of `code` with `message` on top of EnsureThreadError(innerCode).
Code SetNewError(Code code, Code innerCode, const std::u16string& message);

// The exception as an error (see the table above), made current; its code, or 0 for an
// exception the table does not know.
Code ErrorFromException(const CException& exception);
// Throws the framework exception for the error; nothing for no error.
void RaiseError(const CSErrorRef& error);
void RaiseThreadError();
// Throws the failure a CS code reports: the thread's current error when it is of that
// code, else a new error of the code. A process that never set up the library's module
// keeps no current error, and its failures must be thrown all the same.
void RaiseCode(Code code);

bool ContainsCode(const CSErrorRef& error, Code code);
// Whether `error`'s chain holds the code of any error of `other`'s chain.
bool ContainsError(const CSErrorRef& error, const CSErrorRef& other);

// The code's text formatted with the inserts under its category's caption, with the
// exclamation icon; "Error code %d" / "Error" where the texts are missing. Returns the
// message box's answer.
int ShowErrorBox(Code code, std::initializer_list<CSInsert> inserts = {});

// Runs `work` (returning a CS code); a framework exception or exhausted memory becomes
// the thread's current error and its code is returned.
template <class Work> Code Guarded(Work&& work)
{
    try {
        return work();
    } catch (const CException& exception) {
        return ErrorFromException(exception);
    } catch (const std::bad_alloc&) {
        return ErrorFromException(CMemoryException());
    }
}
} // namespace cs

inline CSErrorRef::CSErrorRef(CSErrorInfo* error) : error_(error)
{
    if (error_)
        error_->AddRef();
}

inline void CSErrorRef::Reset()
{
    if (CSErrorInfo* error = std::exchange(error_, nullptr))
        error->Release();
}

inline cs::Code CSErrorRef::Code() const
{
    return error_ ? error_->code : 0;
}
