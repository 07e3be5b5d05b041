#include "sqlite_cell_value.h"

#include "com/bstr.h"
#include "com/oledb_convert.h"
#include "com/safearray.h"
#include "com/variant.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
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
        // Money only when four decimals hold the real exactly and it is in range. Below 2^53
        // a double's product by 10,000 is rounded to a whole number as the exact product is,
        // and the money's nearest real is one division; past it the product is rounded to
        // steps wider than one ten-thousandth (onto the range's ends too), so there the
        // conversion of the exact product, and its conversion back, tell.
        const double units = number * 10000.0;
        if (std::fabs(units) < 0x1p53) {
            if (std::nearbyint(units) == units && double(int64_t(units)) / 10000.0 == number) {
                value->vt = VT_CY;
                value->cyVal.int64 = int64_t(units);
                return;
            }
        } else if (std::isfinite(units)) {
            VARIANT real, money, back;
            VariantInit(&real);
            VariantInit(&money);
            VariantInit(&back);
            real.vt = VT_R8;
            real.dblVal = number;
            if (SUCCEEDED(VariantChangeType(&money, &real, 0, VT_CY)) &&
                SUCCEEDED(VariantChangeType(&back, &money, 0, VT_R8)) && back.dblVal == number) {
                *value = money;
                return;
            }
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

// `kept` bytes of a text of `length` bytes in all: the whole text, or the part kept of one
// over the cell limit, followed by the mark.
HRESULT setText(const unsigned char* bytes, size_t kept, size_t length, VARIANT* value)
{
    BSTR text = kept == length ? textOf(bytes, length)
                               : textOf(bytes, kept, std::u16string(kCutTextMark) + decimal(length) + u"]");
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
        !digits(text + 8, 2, &d) || y < 100)
        return false;
    if (length == 19 &&
        ((text[10] != 'T' && text[10] != ' ') || !digits(text + 11, 2, &h) || text[13] != ':' ||
         !digits(text + 14, 2, &mi) || text[16] != ':' || !digits(text + 17, 2, &s)))
        return false;
    // A time on 30 December 1899, day 0, is what a date of the time alone is: its text would
    // show the time without the stored day.
    if (y == 1899 && mo == 12 && d == 30 && (h || mi || s))
        return false;
    const DBTIMESTAMP stamp{SHORT(y), USHORT(mo), USHORT(d), USHORT(h), USHORT(mi), USHORT(s), 0};
    return com::oledb::DateFromTimestamp(stamp, date);
}

HRESULT StoredRow::Take(sqlite3_stmt* statement, size_t columns)
{
    sqlite3_mutex* lock = sqlite3_db_mutex(sqlite3_db_handle(statement));
    // Held across the row, so that every value read is a protected one: each cell is then
    // one call that takes the lock, not one for its type and one for each of its parts.
    sqlite3_mutex_enter(lock);
    HRESULT result = S_OK;
    try {
        cells_.resize(columns);
        bytes_.clear();
        for (size_t c = 0; c < columns && result == S_OK; ++c) {
            Cell& cell = cells_[c];
            sqlite3_value* stored = sqlite3_column_value(statement, int(c));
            cell.type = sqlite3_value_type(stored);
            cell.offset = bytes_.size();
            cell.kept = cell.length = 0;
            switch (cell.type) {
            case SQLITE_INTEGER:
                cell.integer = sqlite3_value_int64(stored);
                break;
            case SQLITE_FLOAT:
                cell.real = sqlite3_value_double(stored);
                break;
            case SQLITE_NULL:
                break;
            default: {
                const bool blob = cell.type == SQLITE_BLOB;
                const auto* bytes = static_cast<const unsigned char*>(blob ? sqlite3_value_blob(stored)
                                                                           : sqlite3_value_text(stored));
                cell.length = size_t(sqlite3_value_bytes(stored));
                if (!bytes && cell.length) {
                    result = E_OUTOFMEMORY;
                    break;
                }
                cell.kept = cell.length;
                if (cell.length > kCellByteLimit) {
                    // A blob that large is only named; a text is cut on a character
                    // boundary, so that no half character stands before the mark.
                    cell.kept = blob ? 0 : kCellByteLimit;
                    while (cell.kept > 0 && (bytes[cell.kept] & 0xC0) == 0x80)
                        --cell.kept;
                }
                if (cell.kept)
                    bytes_.insert(bytes_.end(), bytes, bytes + cell.kept);
            }
            }
        }
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
    }
    sqlite3_mutex_leave(lock);
    if (result != S_OK)
        cells_.clear();
    return result;
}

HRESULT StoredRow::Value(size_t column, DBTYPE type, VARIANT* value) const
{
    VariantInit(value);
    if (column >= cells_.size())
        return E_UNEXPECTED;
    const Cell& cell = cells_[column];
    static const unsigned char none = 0;
    const unsigned char* bytes = cell.kept ? bytes_.data() + cell.offset : &none;
    switch (cell.type) {
    case SQLITE_NULL:
        return S_OK;
    case SQLITE_INTEGER:
        setInteger(cell.integer, type, value);
        return S_OK;
    case SQLITE_FLOAT:
        setReal(cell.real, type, value);
        return S_OK;
    case SQLITE_BLOB:
        return setBlob(bytes, cell.length, value);
    default:
        if (type == DBTYPE_DBTIMESTAMP) {
            DATE date = 0;
            if (ParseStoredDate(reinterpret_cast<const char*>(bytes), cell.kept, &date)) {
                value->vt = VT_DATE;
                value->date = date;
                return S_OK;
            }
        }
        return setText(bytes, cell.kept, cell.length, value);
    }
}

} // namespace sqliterowset
