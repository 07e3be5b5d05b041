/*
 * Maps a fixed set of HRESULT codes to English message texts by searching a static table in order,
 * and returns an empty string for any code not listed.
 */
#include "com/system_messages.h"

namespace com
{

std::u16string SystemMessage(HRESULT hr)
{
    struct Message {
        HRESULT hr;
        const char16_t* text;
    };
    // Built once on first use; each entry pairs a code with its text, and entries made with
    // HRESULT_FROM_WIN32 match the value that macro gives for the listed error.
    static const Message messages[] = {
        {S_OK, u"The operation completed successfully."},
        {E_UNEXPECTED, u"Catastrophic failure"},
        {E_NOTIMPL, u"Not implemented"},
        {E_NOINTERFACE, u"No such interface supported"},
        {E_POINTER, u"Invalid pointer"},
        {E_ABORT, u"Operation aborted"},
        {E_FAIL, u"Unspecified error"},
        {E_ACCESSDENIED, u"Access is denied."},
        {E_HANDLE, u"The handle is invalid."},
        {E_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
        {E_INVALIDARG, u"The parameter is incorrect."},
        {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified."},
        {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), u"The specified module could not be found."},
        {HRESULT_FROM_WIN32(ERROR_MORE_DATA), u"More data is available."},
        {HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS), u"No more data is available."},
        {HRESULT_FROM_WIN32(ERROR_CANTWRITE), u"The configuration registry key could not be written."},
        {HRESULT_FROM_WIN32(ERROR_KEY_DELETED),
         u"Illegal operation attempted on a registry key that has been marked for deletion."},
        {CLASS_E_NOAGGREGATION, u"Class does not support aggregation (or class object is remote)"},
        {CLASS_E_CLASSNOTAVAILABLE, u"ClassFactory cannot supply requested class"},
        {REGDB_E_CLASSNOTREG, u"Class not registered"},
        {CO_E_NOTINITIALIZED, u"CoInitialize has not been called."},
        {CO_E_CLASSSTRING, u"Invalid class string"},
        {CONNECT_E_NOCONNECTION, u"The connection does not exist."},
        {DISP_E_MEMBERNOTFOUND, u"Member not found."},
        {DISP_E_PARAMNOTFOUND, u"Parameter not found."},
        {DISP_E_TYPEMISMATCH, u"Type mismatch."},
        {DISP_E_UNKNOWNNAME, u"Unknown name."},
        {DISP_E_EXCEPTION, u"Exception occurred."},
        {DISP_E_OVERFLOW, u"Out of present range."},
        {DISP_E_BADINDEX, u"Invalid index."},
        {DISP_E_BADPARAMCOUNT, u"Invalid number of parameters."},
        {DISP_E_PARAMNOTOPTIONAL, u"Parameter not optional."},
    };
    // The first matching entry wins, and its text is copied into a new u16string that the caller
    // owns.
    for (const Message& m : messages)
        if (m.hr == hr)
            return m.text;
    // Any code absent from the table, including one that differs from a listed code only in
    // severity or facility bits, gets an empty string.
    return {};
}

} // namespace com
