/*
 * Converts between VARIANT values and the typed value parts of OLE DB bindings. WriteValue picks a
 * path by target type: a VARIANT copy, writeText for BSTR, UTF-16 or UTF-8 text, writeDate for
 * DATE and the timestamp structures, or VariantChangeType for numbers, whose bytes are then copied
 * at FixedSize. CanConvert judges a pair of types on their own. ReadValue turns binding bytes back
 * into a VARIANT, but only for types whose number is also a VARTYPE. Dates are automation DATE
 * doubles, whole days counted from 30 December 1899, mapped to calendar fields through the
 * day-count helpers.
 */
#include "com/oledb_convert.h"

#include "com/bstr.h"
#include "com/utf.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace com::oledb
{

namespace
{

// The types WriteValue converts with VariantChangeType; each number here is also a VARTYPE, so the
// DBTYPE is passed on as one.
bool isNumeric(DBTYPE type)
{
    switch (type) {
    case DBTYPE_I1:
    case DBTYPE_I2:
    case DBTYPE_I4:
    case DBTYPE_I8:
    case DBTYPE_UI1:
    case DBTYPE_UI2:
    case DBTYPE_UI4:
    case DBTYPE_UI8:
    case DBTYPE_R4:
    case DBTYPE_R8:
    case DBTYPE_CY:
    case DBTYPE_BOOL:
        return true;
    default:
        return false;
    }
}

bool isDateLike(DBTYPE type)
{
    return type == DBTYPE_DATE || type == DBTYPE_DBTIMESTAMP || type == DBTYPE_DBDATE ||
           type == DBTYPE_DBTIME;
}

bool isText(DBTYPE type)
{
    return type == DBTYPE_STR || type == DBTYPE_WSTR || type == DBTYPE_BSTR;
}

// Days since 1 March of year 0 of the proleptic calendar, and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Counting from March puts 29 February at the end of a year, so January and February belong to
    // the year before; e.g. 2000-03-01 gives era 5, yoe 0 and doy 0, so 730485 days.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the March-based year: for April (month index 1), (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe);
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Day count of DATE 0; a DATE's whole days plus this give the count civilFromDays takes.
const int64_t automationEpoch = daysFromCivil(1899, 12, 30);

DBSTATUS writeText(const VARIANT& value, DBTYPE type, void* target, DBLENGTH maxLength, DBLENGTH* length)
{
    const std::u16string_view text(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
    if (type == DBTYPE_BSTR) {
        *length = sizeof(BSTR);
        // The copy belongs to the consumer's buffer; a null copy of a null source is passed on
        // rather than failing.
        BSTR copy = SysAllocStringLen(text.data(), UINT(text.size()));
        if (!copy && value.bstrVal)
            return DBSTATUS_E_CANTCREATE;
        std::memcpy(target, &copy, sizeof copy);
        return DBSTATUS_S_OK;
    }
    if (type == DBTYPE_WSTR) {
        *length = text.size() * sizeof(char16_t);
        if (maxLength < sizeof(char16_t))
            return DBSTATUS_S_TRUNCATED; // not even the terminator fits
        // maxLength counts bytes with the terminator, so 10 bytes hold 4 characters. For a, b and
        // a surrogate pair with 8 bytes, fits is 3, lands on the high surrogate and drops to 2.
        size_t fits = std::min<size_t>(text.size(), maxLength / sizeof(char16_t) - 1);
        // A surrogate pair is kept whole or left out.
        if (fits < text.size() && fits > 0 && text[fits - 1] >= 0xD800 && text[fits - 1] <= 0xDBFF)
            --fits;
        auto* out = static_cast<char16_t*>(target);
        std::memcpy(out, text.data(), fits * sizeof(char16_t));
        out[fits] = 0;
        return fits < text.size() ? DBSTATUS_S_TRUNCATED : DBSTATUS_S_OK;
    }
    // A surrogate without its pair has no UTF-8: the binding fails rather than hand a
    // replacement character for the stored one.
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return DBSTATUS_E_CANTCONVERTVALUE;
    }
    const std::string bytes = ToUtf8(text);
    *length = bytes.size();
    // length already holds the full UTF-8 size, so even a truncated write tells the consumer how
    // large a buffer was needed.
    if (maxLength == 0)
        return DBSTATUS_S_TRUNCATED;
    // E.g. bytes 61 C3 A9 with maxLength 3: fits is 2, byte 2 is a continuation byte, so only 61
    // is kept.
    size_t fits = std::min<size_t>(bytes.size(), maxLength - 1);
    // Back off continuation bytes so that no character is cut in two.
    if (fits < bytes.size())
        while (fits > 0 && (static_cast<unsigned char>(bytes[fits]) & 0xC0) == 0x80)
            --fits;
    auto* out = static_cast<char*>(target);
    std::memcpy(out, bytes.data(), fits);
    out[fits] = 0;
    return fits < bytes.size() ? DBSTATUS_S_TRUNCATED : DBSTATUS_S_OK;
}

DBSTATUS writeDate(const VARIANT& value, DBTYPE type, void* target, DBLENGTH* length)
{
    DATE date = 0;
    // A value other than a DATE is taken as a day serial number, so 1.5 becomes noon of 31
    // December 1899.
    if (value.vt == VT_DATE) {
        date = value.date;
    } else {
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, &value, 0, VT_R8)))
            return DBSTATUS_E_CANTCONVERTVALUE;
        date = number.dblVal;
    }
    *length = FixedSize(type);
    if (type == DBTYPE_DATE) {
        std::memcpy(target, &date, sizeof date);
        return DBSTATUS_S_OK;
    }
    DBTIMESTAMP stamp{};
    if (!TimestampFromDate(date, &stamp))
        return DBSTATUS_E_DATAOVERFLOW;
    if (type == DBTYPE_DBTIMESTAMP) {
        std::memcpy(target, &stamp, sizeof stamp);
    } else if (type == DBTYPE_DBDATE) {
        const DBDATE day{stamp.year, stamp.month, stamp.day};
        std::memcpy(target, &day, sizeof day);
    } else {
        const DBTIME time{stamp.hour, stamp.minute, stamp.second};
        std::memcpy(target, &time, sizeof time);
    }
    return DBSTATUS_S_OK;
}

} // namespace

// A zero size tells ReadValue there are no fixed bytes to read; BOOL is 2 because VARIANT_BOOL is
// 16 bits.
size_t FixedSize(DBTYPE type)
{
    switch (type) {
    case DBTYPE_I1:
    case DBTYPE_UI1:
        return 1;
    case DBTYPE_I2:
    case DBTYPE_UI2:
    case DBTYPE_BOOL:
        return 2;
    case DBTYPE_I4:
    case DBTYPE_UI4:
    case DBTYPE_R4:
    case DBTYPE_ERROR:
        return 4;
    case DBTYPE_I8:
    case DBTYPE_UI8:
    case DBTYPE_R8:
    case DBTYPE_CY:
    case DBTYPE_DATE:
        return 8;
    case DBTYPE_BSTR:
        return sizeof(BSTR);
    case DBTYPE_VARIANT:
        return sizeof(VARIANT);
    case DBTYPE_DBDATE:
        return sizeof(DBDATE);
    case DBTYPE_DBTIME:
        return sizeof(DBTIME);
    case DBTYPE_DBTIMESTAMP:
        return sizeof(DBTIMESTAMP);
    default:
        return 0;
    }
}

DBTYPE DbTypeOfVariant(VARTYPE type)
{
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
        return DBTYPE(type);
    default:
        return DBTYPE_ERROR;
    }
}

bool CanConvert(DBTYPE from, DBTYPE to)
{
    // E.g. I4 to DBDATE passes the last line as numeric to date-like, BOOL to DBDATE does not, and
    // WSTR reaches only numbers and DATE besides VARIANT and text.
    const bool fromKnown = isNumeric(from) || isDateLike(from) || isText(from) || from == DBTYPE_VARIANT;
    if (!fromKnown)
        return false;
    if (to == DBTYPE_VARIANT || isText(to))
        return true;
    if (isText(from) || from == DBTYPE_VARIANT)
        return isNumeric(to) || to == DBTYPE_DATE;
    if (isNumeric(to))
        return true;
    return isDateLike(to) && (isDateLike(from) || (isNumeric(from) && from != DBTYPE_BOOL));
}

DBSTATUS WriteValue(const VARIANT& value, DBTYPE type, void* target, DBLENGTH maxLength, DBLENGTH* length)
{
    *length = 0;
    // Null and empty are reported before the target type is looked at, so they give
    // DBSTATUS_S_ISNULL with length 0 even for a VARIANT target.
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return DBSTATUS_S_ISNULL;
    if (type == DBTYPE_VARIANT) {
        VARIANT* out = static_cast<VARIANT*>(target);
        // The target buffer may hold any bytes and VariantCopy clears its destination first, so it
        // is set to VT_EMPTY beforehand.
        VariantInit(out);
        *length = sizeof(VARIANT);
        return SUCCEEDED(VariantCopy(out, &value)) ? DBSTATUS_S_OK : DBSTATUS_E_CANTCREATE;
    }
    if (isText(type))
        return value.vt == VT_BSTR ? writeText(value, type, target, maxLength, length)
                                   : DBSTATUS_E_CANTCONVERTVALUE;
    if (isDateLike(type))
        return writeDate(value, type, target, length);
    if (!isNumeric(type))
        return DBSTATUS_E_CANTCONVERTVALUE;

    VARIANT source = value;
    if (value.vt == VT_DATE) {
        source.vt = VT_R8;
        source.dblVal = value.date;
    }
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, &source, 0, VARTYPE(type));
    // DISP_E_OVERFLOW, e.g. 300 into DBTYPE_UI1, is reported apart from the other conversion
    // failures.
    if (hr == DISP_E_OVERFLOW)
        return DBSTATUS_E_DATAOVERFLOW;
    if (FAILED(hr))
        return DBSTATUS_E_CANTCONVERTVALUE;
    *length = FixedSize(type);
    // Every union member starts at the same address, so the first FixedSize bytes of llVal are the
    // value of the narrower type too.
    std::memcpy(target, &converted.llVal, *length);
    return DBSTATUS_S_OK;
}

void ReadValue(const void* source, DBTYPE type, VARIANT* value)
{
    VariantInit(value);
    const size_t size = FixedSize(type);
    // A pointer-sized BSTR fits in llVal and passes; VARIANT and DBTIMESTAMP are larger, and
    // DBDATE and DBTIME have no VARTYPE twin, so these leave value VT_EMPTY.
    if (size == 0 || size > sizeof value->llVal || DbTypeOfVariant(type) == DBTYPE_ERROR)
        return;
    value->vt = VARTYPE(type);
    std::memcpy(&value->llVal, source, size);
}

bool TimestampFromDate(DATE date, DBTIMESTAMP* stamp)
{
    // From 1 January 100 (day -657434, its times below it: the fraction counts forward from
    // midnight also before day 0) to 31 December 9999.
    if (!std::isfinite(date) || date <= -657435.0 || date >= 2958466.0)
        return false;
    // Whole milliseconds, counted forward from midnight also for days before the epoch.
    double days = std::trunc(date);
    // For negative dates the fraction still counts forward from midnight: -1.25 is day -1 with
    // 0.25, 06:00 on 29 December 1899.
    double fraction = std::fabs(date - days);
    // E.g. 0.5 gives 43200000 ms, which the lines below split into 12:00:00 with a zero fraction.
    int64_t milliseconds = std::llround(fraction * 86400000.0);
    if (milliseconds >= 86400000) {
        // Midnight of the next day: one day on, also before day 0 (after day -1 comes day 0).
        // The last half millisecond of 31 December 9999 rounds onto 1 January 10000, a year
        // that no date has.
        milliseconds -= 86400000;
        days += 1;
        if (days > 2958465.0)
            return false;
    }
    int64_t y;
    unsigned m, d;
    civilFromDays(int64_t(days) + automationEpoch, y, m, d);
    stamp->year = SHORT(y);
    stamp->month = USHORT(m);
    stamp->day = USHORT(d);
    stamp->hour = USHORT(milliseconds / 3600000);
    stamp->minute = USHORT(milliseconds / 60000 % 60);
    stamp->second = USHORT(milliseconds / 1000 % 60);
    stamp->fraction = ULONG(milliseconds % 1000) * 1000000u;
    return true;
}

bool DateFromTimestamp(const DBTIMESTAMP& stamp, DATE* date)
{
    if (stamp.month < 1 || stamp.month > 12 || stamp.day < 1 || stamp.day > 31 || stamp.hour > 23 ||
        stamp.minute > 59 || stamp.second > 59 || stamp.fraction >= 1000000000u)
        return false;
    int64_t y;
    unsigned m, d;
    const int64_t days = daysFromCivil(stamp.year, stamp.month, stamp.day);
    // A round trip catches days the month lacks: 31 April counts as 1 May and comes back with day
    // 1.
    civilFromDays(days, y, m, d);
    if (d != stamp.day)
        return false; // 31 April and the like
    const int64_t day = days - automationEpoch;
    if (stamp.fraction % 1000000u == 0) {
        // Whole milliseconds (as every date's text holds them): the instant counted in them is
        // an exact integer, and one division gives the date nearest to it, the one whose text
        // this is. Adding the time of day to the day would round twice.
        const int64_t ms = (int64_t(stamp.hour) * 3600 + stamp.minute * 60 + stamp.second) * 1000 +
                           stamp.fraction / 1000000u;
        // The time is added to the day's magnitude, then the sign applied: day -1 at 06:00 gives
        // -(86400000 + 21600000) / 86400000 = -1.25, the form TimestampFromDate reads back.
        const double total = double(std::llabs(day) * 86400000 + ms);
        *date = (day < 0 ? -total : total) / 86400000.0;
        return true;
    }
    const double time =
        (stamp.hour * 3600.0 + stamp.minute * 60.0 + stamp.second + stamp.fraction / 1e9) / 86400.0;
    const double whole = double(day);
    *date = whole >= 0 ? whole + time : whole - time;
    return true;
}

} // namespace com::oledb
