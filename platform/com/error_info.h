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
