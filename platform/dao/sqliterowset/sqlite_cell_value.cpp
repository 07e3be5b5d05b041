#include "sqlite_cell_value.h"

#include "com/bstr.h"
#include "com/oledb_convert.h"
#include "com/safearray.h"
#include "com/variant.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace sqliterowset
{
namespace
{

void setInteger(sqlite3_int64 number, DBTYPE type, VARIANT* value)
{
    // Exactly representable in a float or a double: up to 2^24 and 2^53.
    const auto within = [number](sqlite3_int64 limit) { return number >= -limit && number <= limit; };
    switch (type) {
    case DBTYPE_BOOL:
        if (number == 0 || number == 1) {
            value->vt = VT_BOOL;
            value->boolVal = number ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        }
        break;
    case DBTYPE_UI1:
        if (number >= 0 && number <= 255) {
            value->vt = VT_UI1;
            value->bVal = BYTE(number);
            return;
        }
        break;
    case DBTYPE_I2:
        if (number >= INT16_MIN && number <= INT16_MAX) {
            value->vt = VT_I2;
            value->iVal = SHORT(number);
            return;
        }
        break;
    case DBTYPE_I4:
        if (number >= INT32_MIN && number <= INT32_MAX) {
            value->vt = VT_I4;
            value->lVal = LONG(number);
            return;
        }
        break;
    case DBTYPE_CY:
        if (within(INT64_MAX / 10000)) {
            value->vt = VT_CY;
            value->cyVal.int64 = number * 10000;
            return;
        }
        break;
    case DBTYPE_R4:
        if (within(sqlite3_int64(1) << 24)) {
            value->vt = VT_R4;
            value->fltVal = float(number);
            return;
        }
        break;
    case DBTYPE_R8:
        // Exact as a double is not enough: its text shows 15 digits.
        if (within(com::kLargestWholeRealText)) {
            value->vt = VT_R8;
            value->dblVal = double(number);
            return;
        }
        break;
    default:
        break;
    }
    value->vt = VT_I8;
    value->llVal = number;
}

void setReal(double number, DBTYPE type, VARIANT* value)
{
    if (type == DBTYPE_R4 && std::isfinite(number) && double(float(number)) == number) {
        value->vt = VT_R4;
        value->fltVal = float(number);
        return;
    }
    if (type == DBTYPE_CY) {
        // Money only when four decimals hold the real exactly and it is in range.
        const double units = number * 10000.0;
        if (std::isfinite(units) && units >= -0x1p63 && units < 0x1p63 && std::nearbyint(units) == units &&
            double(int64_t(units)) / 10000.0 == number) {
            value->vt = VT_CY;
            value->cyVal.int64 = int64_t(units);
            return;
        }
    }
    value->vt = VT_R8;
    value->dblVal = number;
}

// UTF-8 into a new BSTR followed by `tail`; invalid sequences become U+FFFD.
BSTR textOf(const unsigned char* bytes, size_t length, std::u16string_view tail = {})
{
    // Plain ASCII, the common case, is widened in place.
    size_t ascii = 0;
    while (ascii < length && bytes[ascii] < 0x80)
        ++ascii;
    std::u16string wide;
    if (ascii < length) {
        wide.reserve(length);
        size_t i = ascii;
        while (i < length) {
            const unsigned char lead = bytes[i];
            uint32_t code = 0xFFFD;
            size_t size = 1;
            if (lead < 0x80) {
                code = lead;
            } else if (lead >= 0xC2 && lead <= 0xF4) {
                size = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                uint32_t built = lead & (0x3F >> (size - 1));
                bool good = i + size <= length;
                for (size_t k = 1; good && k < size; ++k) {
                    good = (bytes[i + k] & 0xC0) == 0x80;
                    built = (built << 6) | (bytes[i + k] & 0x3F);
                }
                const uint32_t least = size == 2 ? 0x80 : size == 3 ? 0x800 : 0x10000;
                if (good && built >= least && built <= 0x10FFFF && !(built >= 0xD800 && built <= 0xDFFF))
                    code = built;
                else
                    size = 1;
            }
            if (code >= 0x10000) {
                wide += char16_t(0xD800 + ((code - 0x10000) >> 10));
                wide += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                wide += char16_t(code);
            }
            i += size;
        }
    }
    const size_t count = (ascii < length ? ascii + wide.size() : length) + tail.size();
    if (count > 0x7FFFFFFF)
        return nullptr;
    BSTR text = SysAllocStringLen(nullptr, UINT(count));
    if (!text)
        return nullptr;
    for (size_t i = 0; i < ascii; ++i)
        text[i] = char16_t(bytes[i]);
    OLECHAR* rest = text + ascii;
    if (ascii < length) {
        std::memcpy(rest, wide.data(), wide.size() * sizeof(char16_t));
        rest += wide.size();
    }
    if (!tail.empty())
        std::memcpy(rest, tail.data(), tail.size() * sizeof(char16_t));
    return text;
}

std::u16string decimal(uint64_t number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

HRESULT setText(const unsigned char* bytes, size_t length, VARIANT* value)
{
    BSTR text = nullptr;
    if (length <= kCellByteLimit) {
        text = textOf(bytes, length);
    } else {
        // Cut on a character boundary, so no half character stands before the mark.
        size_t kept = kCellByteLimit;
        while (kept > 0 && (bytes[kept] & 0xC0) == 0x80)
            --kept;
        text = textOf(bytes, kept, std::u16string(kCutTextMark) + decimal(length) + u"]");
    }
    if (!text)
        return E_OUTOFMEMORY;
    value->vt = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
}

HRESULT setBlob(const void* bytes, size_t length, VARIANT* value)
{
    if (length > kCellByteLimit) {
        const std::u16string mark = u"(binary, " + decimal(length) + u" bytes, over the cell limit)";
        value->bstrVal = SysAllocStringLen(mark.data(), UINT(mark.size()));
        if (!value->bstrVal)
            return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
        return S_OK;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, ULONG(length));
    if (!array)
        return E_OUTOFMEMORY;
    void* data = nullptr;
    if (length && SUCCEEDED(SafeArrayAccessData(array, &data))) {
        std::memcpy(data, bytes, length);
        SafeArrayUnaccessData(array);
    }
    value->vt = VT_ARRAY | VT_UI1;
    value->parray = array;
    return S_OK;
}

bool digits(const char* text, int count, int* out)
{
    int number = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
    }
    *out = number;
    return true;
}

} // namespace

bool ParseStoredDate(const char* text, size_t length, DATE* date)
{
    if (!text || (length != 10 && length != 19))
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!digits(text, 4, &y) || text[4] != '-' || !digits(text + 5, 2, &mo) || text[7] != '-' ||
        !digits(text + 8, 2, &d))
        return false;
    if (length == 19 &&
        ((text[10] != 'T' && text[10] != ' ') || !digits(text + 11, 2, &h) || text[13] != ':' ||
         !digits(text + 14, 2, &mi) || text[16] != ':' || !digits(text + 17, 2, &s)))
        return false;
    const DBTIMESTAMP stamp{SHORT(y), USHORT(mo), USHORT(d), USHORT(h), USHORT(mi), USHORT(s), 0};
    return com::oledb::DateFromTimestamp(stamp, date);
}

HRESULT ReadCell(sqlite3_stmt* statement, int column, DBTYPE type, VARIANT* value)
{
    VariantInit(value);
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return S_OK;
    case SQLITE_INTEGER:
        setInteger(sqlite3_column_int64(statement, column), type, value);
        return S_OK;
    case SQLITE_FLOAT:
        setReal(sqlite3_column_double(statement, column), type, value);
        return S_OK;
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(statement, column);
        return setBlob(bytes, size_t(sqlite3_column_bytes(statement, column)), value);
    }
    default: {
        const unsigned char* bytes = sqlite3_column_text(statement, column);
        const size_t length = size_t(sqlite3_column_bytes(statement, column));
        if (!bytes && length)
            return E_OUTOFMEMORY;
        if (type == DBTYPE_DBTIMESTAMP) {
            DATE date = 0;
            if (ParseStoredDate(reinterpret_cast<const char*>(bytes), length, &date)) {
                value->vt = VT_DATE;
                value->date = date;
                return S_OK;
            }
        }
        return setText(bytes ? bytes : reinterpret_cast<const unsigned char*>(""), length, value);
    }
    }
}

} // namespace sqliterowset
