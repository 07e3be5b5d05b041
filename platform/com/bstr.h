// Counted wide strings (BSTR): a 32-bit byte count, the UTF-16 characters and a 0
// terminator; the BSTR points at the first character. Null is a valid empty string.
#pragma once

#include "com/types.h"

extern "C" {
BSTR SysAllocString(LPCOLESTR text);
// `text` may be null: the characters are then zero.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
// Replaces *target with `length` characters copied from `text` (which may point into *target; equal
// to it, resized in place, characters past the old end zero). FALSE, *target unchanged, out of memory.
BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length);
BOOL SysReAllocString(BSTR* target, LPCOLESTR text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
}
