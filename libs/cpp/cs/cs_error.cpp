/*
 * Builds, stores and converts the library's error objects. NewError and the six shared static
 * errors make the objects. The thread's current error lives in the module's per-thread state,
 * which threadState attaches on first use, and the Get, Set, Clear and EnsureThreadError functions
 * read and replace it. ErrorFromException turns a caught framework exception into the current
 * error and returns its code, while RaiseError, RaiseThreadError and RaiseCode go the other way by
 * throwing. ContainsCode and ContainsError walk chains through each object's inner error, and
 * ShowErrorBox shows a code's text to the user.
 */
#include "cs_error.h"

#include "cs_log.h"
#include "cs_module.h"
#include "cs_text.h"

#include "forms/dialogs.h"

#include <QString>

#include <algorithm>
#include <cstdio>

CS_IMPLEMENT_CLASS(CSErrorInfo, CObject, nullptr)
CS_IMPLEMENT_CLASS(CSOleErrorInfo, CSErrorInfo, nullptr)
CS_IMPLEMENT_CLASS(CSStaticErrorInfo, CSErrorInfo, nullptr)

namespace
{
std::u16string oleMessage(HRESULT status)
{
    char text[32];
    // The status is printed as eight hex digits, so status 0x1234 gives "OLE Error 0x00001234"; 32
    // bytes hold the longest such text.
    std::snprintf(text, sizeof text, "OLE Error 0x%08X", unsigned(status));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The six shared error objects, made on first use (start-up code may need them before
// this file's statics exist) and never deleted while the library is loaded.
CSStaticErrorInfo (&staticErrors())[6]
{
    // A function-local static, so the array is built on the first call, whatever the order of
    // static initialisation.
    static CSStaticErrorInfo errors[] = {
        CSStaticErrorInfo(cs::NotImplemented), CSStaticErrorInfo(cs::MemoryFull),
        CSStaticErrorInfo(cs::NoResources),    CSStaticErrorInfo(cs::NotSupported),
        CSStaticErrorInfo(cs::UserCancelled),  CSStaticErrorInfo(cs::BadSchema)};
    return errors;
}

bool silent(cs::Code code)
{
    return std::ranges::find(cs::SilentCodes, code) != std::end(cs::SilentCodes);
}

// Null when no module is current or a state cannot be attached; the thread-error functions then
// keep no current error.
CS_THREAD_STATE* threadState()
{
    CSModule* module = CSModule::Current();
    if (!module)
        return nullptr;
    if (CS_THREAD_STATE* state = module->GetThreadState())
        return state;
    // The first call on a thread that has no state attaches one, and the state is then read again.
    if (!module->AttachThreadState(nullptr))
        return nullptr;
    return module->GetThreadState();
}

// Each new error becomes one logged event, marked as an error so that an errors-only log keeps it.
void logNewError(cs::Code code, const std::u16string& message)
{
    DiagnosticLogger logger;
    logger.StartEvent(u"Creating new error object", true);
    logger.LogNumber(u"Code", code);
    // The code's text is formatted with the message as its only insert; a null result is logged as
    // an empty text.
    OLECHAR* text = cs::FormatMessageText(code, {message});
    logger.LogText(u"Error message", text ? text : u"");
    delete[] text;
}
} // namespace

// The message is made from the status, and the status is kept so that RaiseError can throw the
// same COleException again.
CSOleErrorInfo::CSOleErrorInfo(HRESULT status)
    : CSErrorInfo(cs::OleError, {}, oleMessage(status)), status(status)
{
}

bool CSInsert::Render(char16_t letter, std::u16string& out) const
{
    switch (letter) {
    case u'c':
        if (kind_ != Character)
            return false;
        out.assign(1, char16_t(number_));
        return true;
    case u'd':
    case u'l': {
        // Each letter takes only its own kind: %d needs a Short and %l an Unsigned, so a Short
        // given to %l renders nothing and returns false.
        if (kind_ != (letter == u'd' ? Short : Unsigned))
            return false;
        // A Short is stored sign-extended, so -5 is held as 4294967291; casting back to int32_t
        // prints "-5".
        const std::string digits =
            letter == u'd' ? std::to_string(int32_t(number_)) : std::to_string(number_);
        out.assign(digits.begin(), digits.end());
        return true;
    }
    case u's':
        if (kind_ != String)
            return false;
        out = text_;
        return true;
    default:
        return false;
    }
}

namespace cs
{

// A linear search of the six static objects; any other code gives an empty reference.
CSErrorRef StaticError(Code code)
{
    for (CSStaticErrorInfo& error : staticErrors())
        if (error.code == code)
            return CSErrorRef(&error);
    return {};
}

CSErrorRef NewError(Code code, const CSErrorRef& inner, const std::u16string& message)
{
    try {
        // Silent codes are still made into objects; only their logging is skipped.
        if (!silent(code) && GlobalLog().IsOn())
            logNewError(code, message);
        return CSErrorRef(new CSErrorInfo(code, inner, message));
    } catch (const std::bad_alloc&) {
        // Running out of memory while logging or allocating falls back to the inner error when
        // there is one, else to the static 14594, which needs no allocation.
        return inner ? inner : StaticError(MemoryFull);
    }
}

CSErrorRef GetThreadError()
{
    CS_THREAD_STATE* state = threadState();
    return state ? state->currentError : CSErrorRef();
}

// The error is stored only when the thread has state, and the returned code lets callers write
// "return SetThreadError(e);".
Code SetThreadError(const CSErrorRef& error)
{
    CS_THREAD_STATE* state = threadState();
    if (!state)
        return NotSupported;
    state->currentError = error;
    return error.Code();
}

Code ClearThreadError()
{
    if (CS_THREAD_STATE* state = threadState())
        state->currentError.Reset();
    return Success;
}

// The current error is reused when its code already matches. Otherwise the new error wraps it, so
// a current 14543 followed by a call with 14534 leaves 14534 on top with 14543 as its inner error.
CSErrorRef EnsureThreadError(Code code)
{
    if (code == Success) {
        ClearThreadError();
        return {};
    }
    CSErrorRef current = GetThreadError();
    if (current.Code() == code)
        return current;
    SetThreadError(NewError(code, current, {}));
    return GetThreadError();
}

Code SetNewError(Code code, Code innerCode, const std::u16string& message)
{
    // An innerCode of 0 clears the current error, so the new error then has no inner error.
    const CSErrorRef inner = EnsureThreadError(innerCode);
    SetThreadError(NewError(code, inner, message));
    return code;
}

Code ErrorFromException(const CException& exception)
{
    CSErrorRef error;
    // Memory, resource and not-supported exceptions map to static objects, so no allocation is
    // needed at the moment memory may be short.
    if (dynamic_cast<const CMemoryException*>(&exception))
        error = StaticError(MemoryFull);
    else if (dynamic_cast<const CResourceException*>(&exception))
        error = StaticError(NoResources);
    else if (dynamic_cast<const CNotSupportedException*>(&exception))
        error = StaticError(NotImplemented);
    else if (auto* archive = dynamic_cast<const CArchiveException*>(&exception)) {
        // The previous current error is dropped before the new one is made.
        ClearThreadError();
        // The cause is added to the base, so cause 3 gives 14660.
        error = NewError(ArchiveCauseBase + Code(archive->cause), {}, {});
    } else if (auto* file = dynamic_cast<const CFileException*>(&exception)) {
        ClearThreadError();
        // Cause c gives 14529 + c, so cause 5 gives 14534.
        error = NewError(FileCauseBase + Code(file->cause), {}, {});
    } else if (auto* ole = dynamic_cast<const COleException*>(&exception)) {
        ClearThreadError();
        try {
            error = CSErrorRef(new CSOleErrorInfo(ole->status));
        } catch (const std::bad_alloc&) {
            error = StaticError(MemoryFull);
        }
    } else if (auto* returned = dynamic_cast<const CSReturnException*>(&exception))
        error = returned->error;
    else
        return Success;
    // A known exception always replaces the current error; an unknown one returns 0 and leaves the
    // current error unchanged.
    SetThreadError(error);
    return error.Code();
}

void RaiseError(const CSErrorRef& error)
{
    if (!error)
        return;
    // The whole chain is searched for these three codes, so a memory error under any other error
    // is still thrown as CMemoryException.
    if (ContainsCode(error, MemoryFull))
        throw CMemoryException();
    if (ContainsCode(error, NoResources))
        throw CResourceException();
    if (ContainsCode(error, NotImplemented))
        throw CNotSupportedException();
    const Code code = error.Code();
    if (code >= ArchiveCauseBase && code <= ArchiveCauseLast)
        throw CArchiveException(int(code - ArchiveCauseBase));
    // Only a CSOleErrorInfo carries a status; any other 14667 object falls through to the later
    // checks.
    if (code == OleError)
        if (auto* ole = dynamic_cast<CSOleErrorInfo*>(error.get()))
            throw COleException(ole->status);
    // Code 14534 throws a CFileException with cause 5 and operating-system error -1.
    if (code >= FileCauseBase && code <= FileCauseLast)
        throw CFileException(int(code - FileCauseBase), -1);
    throw CSReturnException(error);
}

void RaiseThreadError()
{
    RaiseError(GetThreadError());
}

void RaiseCode(Code code)
{
    if (code == Success)
        return;
    CSErrorRef error = GetThreadError();
    if (error.Code() != code) {
        // A static object is preferred because it needs no allocation, so RaiseCode(14594) throws
        // CMemoryException even when memory is short.
        const CSErrorRef fixed = StaticError(code);
        error = fixed ? fixed : NewError(code, {}, {});
    }
    RaiseError(error);
}

bool ContainsCode(const CSErrorRef& error, Code code)
{
    for (const CSErrorInfo* e = error.get(); e; e = e->inner.get())
        if (e->code == code)
            return true;
    return false;
}

bool ContainsError(const CSErrorRef& error, const CSErrorRef& other)
{
    // Every code in the other chain is looked up in the whole first chain, so the work grows with
    // the product of the two lengths.
    for (const CSErrorInfo* e = other.get(); e; e = e->inner.get())
        if (ContainsCode(error, e->code))
            return true;
    return false;
}

int ShowErrorBox(Code code, std::initializer_list<CSInsert> inserts)
{
    OLECHAR caption[512];
    // Clearing the six low bits gives the category, so 14534 takes its caption from 14528; the
    // copy of six characters includes the terminator.
    if (!LoadCodeString(code & 0xFFC0, caption, 511))
        std::char_traits<char16_t>::copy(caption, u"Error", 6);
    OLECHAR templateText[512];
    OLECHAR text[512];
    // Reading 511 characters into 512-element buffers keeps room for the terminator.
    if (!LoadCodeString(code, templateText, 511) ||
        !FormatInserts(text, 511, templateText, std::span<const CSInsert>(inserts.begin(), inserts.size()))) {
        // When the code's text is missing or an insert does not fit, only the number is shown.
        const std::string fallback = "Error code " + std::to_string(uint16_t(code));
        std::copy(fallback.begin(), fallback.end(), text);
        text[fallback.size()] = 0;
    }
    // No window of ours owns the box, so it is task-modal.
    constexpr int taskModal = 0x1000;
    return forms::MsgBox(QString::fromUtf16(text), forms::msg::Exclamation | taskModal,
                         QString::fromUtf16(caption));
}

} // namespace cs
