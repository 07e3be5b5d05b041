// The thread's error information: what a failing method leaves for its caller.
#pragma once

#include "com/interfaces.h"

extern "C" {
// A new error object answering ICreateErrorInfo and IErrorInfo.
HRESULT CreateErrorInfo(ICreateErrorInfo** created);
// Replaces the thread's error information (null clears it); takes a reference.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands the thread's error information to the caller and clears it; S_FALSE when none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
}

namespace com
{
// `hr`, with the thread's error information naming the interface, the source (a ProgID or
// module name; may be null) and a description a person can read. For refusals that have no
// richer error layer at hand.
HRESULT FailWithDescription(HRESULT hr, REFIID iid, const char16_t* source, const char16_t* description);
} // namespace com
