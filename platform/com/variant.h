// VARIANT: the tagged value that dispatch calls pass, with its basic lifecycle and the
// conversions between the scalar types, text and Boolean.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com/guid.h"
#include "com/types.h"

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

// Currency: a 64-bit integer scaled by 10 000.
union CY {
    LONGLONG int64;
};

struct DECIMAL {
    USHORT wReserved;
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    ULONGLONG Lo64;
};

// A decimal fills a whole VARIANT: its first word stands where the type is.
static_assert(sizeof(DECIMAL) == 16);

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        BYTE bVal;
        char cVal;
        SHORT iVal;
        USHORT uiVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

// Flags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;

extern "C" {
void VariantInit(VARIANT* value);
// Releases what the value owns (text, interface) and leaves it VT_EMPTY. By-reference
// values own nothing. DISP_E_BADVARTYPE for a type tag this runtime does not know.
HRESULT VariantClear(VARIANT* value);
// Deep copy: text is duplicated, interfaces gain a reference.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// Copy that follows one level of VT_BYREF.
HRESULT VariantCopyInd(VARIANT* target, const VARIANT* source);
// Conversion between the scalar types, VT_BSTR and VT_BOOL, the one conversion of a value
// into another type (com::ChangeType): every result is the source's exact value rounded once
// into the target, or DISP_E_OVERFLOW where that does not fit, never a number wrapped into
// range. Integers, currency and decimals convert exactly where the target is exact; to an
// integer type or currency a value is rounded half to even; to VT_R8 and VT_R4 to the
// nearest, overflowing only past the type's rounding bound (a double below it becomes
// FLT_MAX). A VT_DECIMAL keeps the places a number has, a real (VT_R4, VT_R8, VT_DATE) the
// 15 significant digits of its text. A date is its day count as a number, and every number
// becomes a date of the years 100 to 9999 (else DISP_E_OVERFLOW); a date's text
// ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "HH:mm:ss", seconds with the milliseconds there are,
// "HH:mm:ss.5") reads back as the same date, so every stored value loads again. Text is read
// and written in the neutral form (decimal point, no grouping), a number's text rounded once
// from its exact digits into the type (com/number_text.h); Boolean text is "-1"/"0", or
// "True"/"False" with VARIANT_ALPHABOOL. DISP_E_TYPEMISMATCH when there is no conversion.
// `target` may be `source`.
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE type);
}

namespace com
{
// How a number between two whole numbers becomes one: half to even, the rounding of every
// conversion, or toward zero, for a caller that cuts the fraction off.
enum class WholeRounding { HalfEven, TowardZero };
// VariantChangeType with the rounding into the integer types (VT_I1 to VT_UI8, VT_INT,
// VT_UINT) chosen; every other target rounds as VariantChangeType does.
HRESULT ChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE type,
                   WholeRounding rounding);
// Neutral text of a real number: 15 significant digits, or with `roundTrip` the fewest from
// 15 to 17 that read back as the same number ("E" exponent, "NAN" and "INF" as they are).
std::u16string RealText(double value, bool roundTrip);
// The largest whole number whose neutral real text (15 significant digits) still shows every
// digit: a whole number beyond it is to stay an integer, not become a real.
inline constexpr int64_t kLargestWholeRealText = 999'999'999'999'999;
// Currency (ten-thousandths in 64 bits) as exact decimal text, trailing zeros dropped.
std::u16string CurrencyText(int64_t value);

// The same texts (and a date's, as VariantChangeType gives it) written as ASCII into a
// caller's buffer, for callers that write very many values: no allocation per value. The
// views point into `buffer`; a date outside the years 100 to 9999 has no text.
using NumberChars = std::array<char, 64>;
std::string_view RealChars(double value, bool roundTrip, NumberChars& buffer);
std::string_view CurrencyChars(int64_t value, NumberChars& buffer);
std::optional<std::string_view> DateChars(DATE date, NumberChars& buffer);
} // namespace com
