// The error layer: failures travel inside the library as thrown _com_error and leave
// every COM method as an HRESULT plus the thread's error information, which records the
// throw site's source file and line and chains to the error that caused it.
//
// Every COM method runs its body under the guard:
//
//     HRESULT Thing::Method()
//     {
//         SA_GUARD_BEGIN
//             SA_CHECK(other->Call(), IID_IOther, other);
//         SA_GUARD_END
//     }
//
// No exception of any kind leaves the guard: _com_error becomes its HRESULT and error
// information, standard exceptions E_OUTOFMEMORY, anything else E_UNEXPECTED.
#pragma once

#include "com/client_calls.h"
#include "com/interfaces.h"
#include "com/ptr.h"
#include "extended_error.h"

#include <exception>
#include <new>
#include <string>
#include <type_traits>

// The exception of the library: an HRESULT and, for failures, error information.
class _com_error
{
  public:
    explicit _com_error(HRESULT hr, IErrorInfo* info = nullptr, bool addReference = true);
    _com_error(const _com_error& other);
    _com_error& operator=(const _com_error& other);
    ~_com_error();

    HRESULT Error() const { return hr_; }
    // A new reference (or none).
    IErrorInfo* ErrorInfo() const;
    // Read from the error information; empty without it.
    std::u16string Description() const;
    std::u16string Source() const;
    // The system's text for the HRESULT, or "IDispatch error #n" / "Unknown error 0xX".
    const std::u16string& ErrorMessage() const;

  private:
    HRESULT hr_;
    IErrorInfo* info_;
    mutable std::u16string message_;
};

// The path of the calling source file as a wide string.
#define SA_SOURCE_FILE (u"" __FILE__)

#define SA_GUARD_BEGIN try {
#define SA_GUARD_END                                                                                         \
    }                                                                                                        \
    catch (const _com_error& error)                                                                          \
    {                                                                                                        \
        return ReturnComError(error);                                                                        \
    }                                                                                                        \
    catch (const std::exception&)                                                                            \
    {                                                                                                        \
        return E_OUTOFMEMORY;                                                                                \
    }                                                                                                        \
    catch (...)                                                                                              \
    {                                                                                                        \
        return E_UNEXPECTED;                                                                                 \
    }                                                                                                        \
    return S_OK;

// Tests an HRESULT; a failure is thrown with a new level for this line.
#define SA_CHECK(expression, iid, object)                                                                    \
    do {                                                                                                     \
        const HRESULT saCheckResult = (expression);                                                          \
        if (FAILED(saCheckResult))                                                                           \
            ThrowComErrorAt(SA_SOURCE_FILE, __LINE__, MakeComError(saCheckResult, iid, object));             \
    } while (false)

_com_error MakeComError(HRESULT hr, REFIID iid, IUnknown* object);
[[noreturn]] void ThrowComErrorAt(const OLECHAR* sourceFile, int line, const _com_error& error);
HRESULT ReturnComError(const _com_error& error);
HRESULT ReturnError(LCID language, HRESULT hr, const OLECHAR* description, const OLECHAR* sourceFile,
                    int line, const _com_error* caught);
HRESULT ReturnErrorFromResource(LCID language, HRESULT hr, UINT stringId, const OLECHAR* sourceFile,
                                int line);
[[noreturn]] void ThrowError(LCID language, HRESULT hr, const OLECHAR* description, const OLECHAR* sourceFile,
                             int line);
// As ThrowError with the string resource `stringId` (satellite first) as description:
// "Unknown Error" when it cannot be loaded, the system's text for `hr` with id 0.
[[noreturn]] void ThrowErrorFromResource(LCID language, HRESULT hr, UINT stringId, const OLECHAR* sourceFile,
                                         int line);
void ThrowIfFailed(const OLECHAR* sourceFile, int line, HRESULT hr, const OLECHAR* context);
BSTR GetSystemErrorMessage(LCID language, HRESULT hr);
BSTR LoadResourceMessage(LCID language, UINT stringId);
IErrorInfo* CreateModuleErrorInfo(LCID language, HRESULT hr, const OLECHAR* description,
                                  const OLECHAR* sourceFile, int line, HRESULT innerHr,
                                  IErrorInfo* innerError);
IErrorInfo* BuildErrorInfo(HRESULT hr, const OLECHAR* description, const OLECHAR* source,
                           const OLECHAR* sourceFile, int line, REFGUID guid, const OLECHAR* helpFile,
                           DWORD helpContext, HRESULT innerHr, IErrorInfo* innerError);
ISExtendedErrorInfo* GetInnerError(IErrorInfo* info);
ISExtendedErrorInfo* FindFailedInnerError(ISExtendedErrorInfo* error);

constexpr unsigned SA_ERRORTEXT_HRESULT = 1;
constexpr unsigned SA_ERRORTEXT_SOURCE = 2;
std::u16string FormatErrorChainText(const _com_error& error, unsigned flags);
// Shows the error's text with the error icon; nothing for 0x80041002, never throws.
void ShowErrorMessageBox(void* owner, const OLECHAR* caption, const _com_error& error);
// The library's module file name with extension, in a buffer of 260 characters.
void GetModuleFileTitle(OLECHAR* buffer, size_t size);

// Runs a member's body that calls clients and may raise (SA_CHECK and the like) through
// com::CallingClients: the object `self` is held for the call, a raised failure is the member's
// HRESULT with its description, and a member that succeeds leaves no error a client set. A body
// that returns nothing succeeds unless it raises.
template <class Body> HRESULT CallingClientsGuarded(IUnknown* self, Body&& body)
{
    return com::CallingClients(self, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>)
            body();
        else
            return body();
        SA_GUARD_END
    });
}
