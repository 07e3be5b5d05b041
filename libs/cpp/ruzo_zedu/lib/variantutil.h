// Values as text and back. LCID 0 is the neutral form of stored settings: numbers with a
// decimal point and no grouping, Booleans "1"/"0", dates "year-month-dayThour:minute:second.ms"
// without leading zeros. Any other LCID is that locale's form (numbers, dates and times by
// ICU, Booleans as the library's words for true and false). No function throws.
#pragma once

#include "com/bstr.h"
#include "com/variant.h"

// Resource strings of the words for true and false in the locale form.
constexpr UINT IDS_VARIANT_TRUE = 2101;
constexpr UINT IDS_VARIANT_FALSE = 2102;

// Which parts of a date the locale form writes.
constexpr LONG VARIANT_DATE_AND_TIME = 0;
constexpr LONG VARIANT_DATE_ONLY = 2;
constexpr LONG VARIANT_TIME_ONLY = 3;

// One level of indirection removed; a flat copy that borrows strings and interfaces from
// `source`. A by-reference type without a value form gives VT_EMPTY.
HRESULT VariantDereference(VARIANT* out, const VARIANT* source);
// At most length - 1 characters and a terminating zero. E_POINTER for a missing value or
// buffer or a length of 0, E_INVALIDARG for VT_EMPTY; VT_NULL leaves the buffer as it is.
// Values without a text form (objects, arrays, errors) give DISP_E_TYPEMISMATCH.
HRESULT VariantToXmlText(const VARIANT* value, OLECHAR* buffer, int length, LCID locale, LONG datePart);
// A new string (at most 255 characters for values other than text).
HRESULT VariantToBSTR(const VARIANT* value, BSTR* out, LCID locale, LONG datePart);
// Parses `text` into a value of type `wanted`; `out` is not cleared first. A number is read
// exactly and rounded once into the type, as VariantChangeType does (com/number_text.h). Numbers that do
// not fit the wanted type give DISP_E_OVERFLOW, texts that are no value of it
// DISP_E_TYPEMISMATCH; `out` is meant to be used only on success.
HRESULT XmlTextToVariant(VARTYPE wanted, LPCOLESTR text, VARIANT* out, LCID locale);
// Any value as a number or a Boolean (-1/0), through the runtime's one conversion of a value
// into a type (com::ChangeType): text is read in the neutral form (as XmlTextToVariant reads
// it as VT_I4, VT_R8 or VT_BOOL), an empty or null value is 0. VariantToLong cuts a fraction
// off (toward zero) and VariantToBool is true where that leaves a number other than 0, both
// on the exact value; a number out of the long's range is DISP_E_OVERFLOW, never its low bits.
// A value that is no number is DISP_E_TYPEMISMATCH. The out value is written only on success.
HRESULT VariantToLong(const VARIANT* value, LONG* out);
HRESULT VariantToDouble(const VARIANT* value, double* out);
HRESULT VariantToBool(const VARIANT* value, VARIANT_BOOL* out);
