/*
 * Formats and parses numbers and dates in a locale's own form by calling ICU's C API. OLE DATE
 * values become ICU's UTC milliseconds through toUDate and come back through fromUDate, leaning on
 * the range checks of ole_date. Every date format is opened at UTC with the Gregorian change moved
 * before any date, so neither a zone nor a calendar switch shifts the day. Formatting reuses
 * per-thread caches of opened formats keyed by resolved locale. Parsing opens fresh formats on
 * each call, accepts only whole-text matches and answers DISP_E_TYPEMISMATCH for text it cannot
 * read.
 */
#include "locale_text.h"

#include "ole_date.h"

#include "com/locale.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/unum.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace locale_text
{
namespace
{
// The OLE day number of 1 January 1970, which is ICU's day 0: UDate 0 maps to DATE 25569.0.
constexpr double unixEpochDay = 25569.0;
constexpr double millisecondsPerDay = 86400000.0;
// Time zone ID given to udat_open, so formatted and parsed milliseconds are never shifted by a
// local zone.
const UChar utc[] = u"UTC";

// Deleters for unique_ptr, so an opened ICU format is closed when its owner or cache entry goes
// away.
struct NumberFormatCloser {
    void operator()(UNumberFormat* f) const { unum_close(f); }
};
struct DateFormatCloser {
    void operator()(UDateFormat* f) const { udat_close(f); }
};
using NumberFormat = std::unique_ptr<UNumberFormat, NumberFormatCloser>;
using DateFormat = std::unique_ptr<UDateFormat, DateFormatCloser>;

// Opens a plain decimal format under the locale's ICU name. An LCID the locale table cannot name
// gives E_INVALIDARG before ICU is asked.
HRESULT openNumberFormat(LCID locale, NumberFormat& format)
{
    const std::string name = com::LocaleName(locale);
    if (name.empty())
        return E_INVALIDARG;
    UErrorCode status = U_ZERO_ERROR;
    format.reset(unum_open(UNUM_DECIMAL, nullptr, 0, name.c_str(), nullptr, &status));
    return U_SUCCESS(status) ? S_OK : E_FAIL;
}

// Dates are exchanged with ICU as milliseconds since 1970 in UTC, so no time zone moves them.
bool toUDate(DATE value, UDate& out)
{
    // The fraction of a negative OLE date counts forward from midnight, so the value is split into
    // a day and a time through SYSTEMTIME rather than scaled directly: -1.25 (29 December 1899,
    // 06:00) gives day -1.0 and 21600000 ms, so (-1 - 25569) * 86400000 + 21600000.
    SYSTEMTIME t{};
    if (!VariantTimeToSystemTime(value, &t))
        return false;
    DATE dayOnly = 0;
    SYSTEMTIME midnight = t;
    midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
    SystemTimeToVariantTime(&midnight, &dayOnly);
    const double ms = ((t.wHour * 60.0 + t.wMinute) * 60.0 + t.wSecond) * 1000.0 + t.wMilliseconds;
    out = (dayOnly - unixEpochDay) * millisecondsPerDay + ms;
    return true;
}

DATE fromUDate(UDate value)
{
    // floor rather than truncation, so a UDate before 1970 still lands on the day that holds it,
    // and the fraction stays in [0, 1).
    const double day = std::floor(value / millisecondsPerDay);
    const double fraction = (value - day * millisecondsPerDay) / millisecondsPerDay;
    const double oleDay = day + unixEpochDay;
    // Back to the OLE form, where a negative day subtracts its time: day -25570 since 1970 at
    // 06:00 gives -1 - 0.25 = -1.25.
    return oleDay >= 0 ? oleDay + fraction : oleDay - fraction;
}

// Dates are days counted in the Gregorian calendar back to the year 100, as they are
// stored and as their neutral text writes them; the Gregorian calendar of a date format
// counts in the Julian one before 15 October 1582 (1000-01-01 would read 12/27/999), so its
// change is moved before any date. A locale with another calendar keeps its own.
void useProlepticGregorian(UDateFormat* format)
{
    UErrorCode status = U_ZERO_ERROR;
    // The format's own calendar is cloned and changed, then set on the format, which keeps its own
    // copy; the clone is closed whether or not it was applied.
    UCalendar* calendar = ucal_clone(udat_getCalendar(format), &status);
    if (U_FAILURE(status))
        return;
    ucal_setGregorianChange(calendar, U_DATE_MIN, &status);
    if (U_SUCCESS(status))
        udat_setCalendar(format, calendar);
    ucal_close(calendar);
}

// A format of the locale made of the best patterns for the skeletons ("yMd", "jms"),
// joined by a blank as the writers join a date and its time.
HRESULT openDateFormat(LCID locale, std::initializer_list<const UChar*> skeletons, DateFormat& format)
{
    const std::string name = com::LocaleName(locale);
    if (name.empty())
        return E_INVALIDARG;
    UErrorCode status = U_ZERO_ERROR;
    // The generator turns each skeleton into the locale's field order and separators, e.g. "yMd"
    // becomes a short numeric date such as M/d/y in en-US.
    UDateTimePatternGenerator* generator = udatpg_open(name.c_str(), &status);
    if (U_FAILURE(status))
        return E_FAIL;
    std::u16string pattern;
    for (const UChar* skeleton : skeletons) {
        UChar part[128];
        // A length of 128 means ICU had no room for the terminator or for the whole pattern.
        const int32_t length = udatpg_getBestPattern(generator, skeleton, -1, part, 128, &status);
        if (U_FAILURE(status) || length >= 128)
            break;
        // Parts are joined by one blank, so {"yMd", "jms"} gives the date pattern, a space, then
        // the time pattern.
        pattern += (pattern.empty() ? u"" : u" ") + std::u16string(part, size_t(length));
    }
    udatpg_close(generator);
    if (U_FAILURE(status))
        return E_FAIL;
    // Both styles are UDAT_PATTERN, so the generated pattern is used as given; the UTC zone keeps
    // the format in step with toUDate and fromUDate.
    format.reset(udat_open(UDAT_PATTERN, UDAT_PATTERN, name.c_str(), utc, -1, pattern.data(),
                           int32_t(pattern.size()), &status));
    if (U_FAILURE(status))
        return E_FAIL;
    // Applied right after opening, before the format is returned or cached.
    useProlepticGregorian(format.get());
    return S_OK;
}

// Opening a format costs far more than using it (a grid formats a screenful of cells per
// paint), so each thread keeps the formats it opened, by locale and skeleton; ICU formats
// must not be shared between threads.
UDateFormat* cachedDateFormat(LCID locale, const UChar* skeleton, HRESULT& hr)
{
    // Keyed by com::ResolveLocale's result rather than the raw LCID, together with the skeleton
    // text. The map lives as long as its thread.
    thread_local std::map<std::pair<LCID, std::u16string>, DateFormat> formats;
    auto& format = formats[{com::ResolveLocale(locale), skeleton}];
    hr = S_OK;
    // A failed open leaves the entry empty, so the next call for the same key tries again; callers
    // check hr before using the pointer.
    if (!format)
        hr = openDateFormat(locale, {skeleton}, format);
    return format.get();
}

// The DATE is converted first, so a date outside the years 100 to 9999 answers DISP_E_TYPEMISMATCH
// before any format is opened.
HRESULT formatWith(LCID locale, const UChar* skeleton, DATE value, std::u16string& out)
{
    UDate date = 0;
    if (!toUDate(value, date))
        return DISP_E_TYPEMISMATCH;
    HRESULT hr;
    UDateFormat* format = cachedDateFormat(locale, skeleton, hr);
    if (FAILED(hr))
        return hr;
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[128];
    // A length of 128 means the text filled the buffer without a terminator; it counts as a
    // failure and is not truncated.
    const int32_t length = udat_format(format, date, buffer, 128, nullptr, &status);
    if (U_FAILURE(status) || length >= 128)
        return E_FAIL;
    out.assign(buffer, size_t(length));
    return S_OK;
}

std::u16string trimmed(const std::u16string& text)
{
    // Only spaces and tabs are stripped. An all-blank text gives an empty string, which both
    // parsers reject.
    const size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

// The locale's number format with two decimals rounded half up, kept per thread and locale
// as the date formats are.
UNumberFormat* cachedNumberFormat(LCID locale, HRESULT& hr)
{
    thread_local std::map<LCID, NumberFormat> formats;
    // The two-decimal, round-half-up settings are applied only when the entry is first opened, and
    // every later use shares them: 0.125 formats as 0.13 in en-US.
    NumberFormat& format = formats[com::ResolveLocale(locale)];
    hr = S_OK;
    if (!format) {
        if (hr = openNumberFormat(locale, format); FAILED(hr))
            return nullptr;
        unum_setAttribute(format.get(), UNUM_MIN_FRACTION_DIGITS, 2);
        unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, 2);
        unum_setAttribute(format.get(), UNUM_ROUNDING_MODE, UNUM_ROUND_HALFUP);
    }
    return format.get();
}
} // namespace

HRESULT FormatNumber(LCID locale, double value, std::u16string& out)
{
    HRESULT hr;
    UNumberFormat* format = cachedNumberFormat(locale, hr);
    if (FAILED(hr))
        return hr;
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[128];
    const int32_t length = unum_formatDouble(format, value, buffer, 128, nullptr, &status);
    // U_BUFFER_OVERFLOW_ERROR and a length of exactly 128 (no room for the terminator) both mean
    // the grouped text is too wide.
    if (status == U_BUFFER_OVERFLOW_ERROR || length >= 128)
        return kNumberTooWide;
    if (U_FAILURE(status))
        return E_FAIL;
    out.assign(buffer, size_t(length));
    return S_OK;
}

HRESULT FormatWholeNumber(LCID locale, std::string_view digits, std::u16string& out)
{
    HRESULT hr;
    UNumberFormat* format = cachedNumberFormat(locale, hr);
    if (FAILED(hr))
        return hr;
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[128];
    // The digits reach ICU as a decimal string, so no double rounding happens: "-9007199254740993"
    // keeps its last digit and gets ".00" from the two-decimal setting.
    const int32_t length =
        unum_formatDecimal(format, digits.data(), int32_t(digits.size()), buffer, 128, nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR || length >= 128)
        return kNumberTooWide;
    if (U_FAILURE(status))
        return E_FAIL;
    out.assign(buffer, size_t(length));
    return S_OK;
}

HRESULT LocalizeDecimalPoint(LCID locale, const std::u16string& neutral, std::u16string& out)
{
    HRESULT hr;
    UNumberFormat* format = cachedNumberFormat(locale, hr);
    if (FAILED(hr))
        return hr;
    UErrorCode status = U_ZERO_ERROR;
    UChar separator[8];
    // Only the separator comes from the format. No grouping is added and every other character is
    // copied as it is, so "1234.5" becomes "1234,5" where the separator is a comma.
    const int32_t length = unum_getSymbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL, separator, 8, &status);
    if (U_FAILURE(status))
        return E_FAIL;
    out.clear();
    for (char16_t c : neutral)
        if (c == u'.')
            out.append(separator, size_t(length));
        else
            out += c;
    return S_OK;
}

HRESULT GetNumberSymbols(LCID locale, NumberSymbols& out)
{
    HRESULT hr;
    UNumberFormat* format = cachedNumberFormat(locale, hr);
    if (FAILED(hr))
        return hr;
    // Each separator is read into an 8-unit buffer. An ICU failure, an empty symbol or one of 8
    // units or more gives E_FAIL, and `out` may then hold the decimal separator only.
    for (const auto& [symbol, text] : {std::pair{UNUM_DECIMAL_SEPARATOR_SYMBOL, &out.decimal},
                                       std::pair{UNUM_GROUPING_SEPARATOR_SYMBOL, &out.grouping}}) {
        UErrorCode status = U_ZERO_ERROR;
        UChar buffer[8];
        const int32_t length = unum_getSymbol(format, symbol, buffer, 8, &status);
        if (U_FAILURE(status) || length <= 0 || length >= 8)
            return E_FAIL;
        text->assign(buffer, size_t(length));
    }
    out.primaryGroup = unum_getAttribute(format, UNUM_GROUPING_SIZE);
    out.secondaryGroup = unum_getAttribute(format, UNUM_SECONDARY_GROUPING_SIZE);
    // A secondary size of 0 or less counts as none, and the primary size serves for every group: 3
    // and 0 give 3 and 3.
    if (out.secondaryGroup <= 0)
        out.secondaryGroup = out.primaryGroup;
    return S_OK;
}

HRESULT FormatDate(LCID locale, DATE value, std::u16string& out)
{
    return formatWith(locale, u"yMd", value, out);
}

HRESULT FormatTime(LCID locale, DATE value, std::u16string& out)
{
    return formatWith(locale, u"jms", value, out);
}

HRESULT ParseNumber(LCID locale, const std::u16string& text, double& out)
{
    // Parsing opens a fresh plain decimal format rather than taking the cached one, so the cache's
    // two-decimal settings do not apply to input.
    NumberFormat format;
    if (const HRESULT hr = openNumberFormat(locale, format); FAILED(hr))
        return hr;
    const std::u16string body = trimmed(text);
    if (body.empty())
        return DISP_E_TYPEMISMATCH;
    UErrorCode status = U_ZERO_ERROR;
    int32_t position = 0;
    const double value =
        unum_parseDouble(format.get(), body.data(), int32_t(body.size()), &position, &status);
    // The parse must consume the whole trimmed text: "12abc" stops after "12" and is rejected
    // rather than read as 12.
    if (U_FAILURE(status) || position != int32_t(body.size()))
        return DISP_E_TYPEMISMATCH;
    if (!std::isfinite(value))
        return DISP_E_OVERFLOW;
    out = value;
    return S_OK;
}

HRESULT ParseDate(LCID locale, const std::u16string& text, DATE& out)
{
    const std::u16string body = trimmed(text);
    if (body.empty())
        return DISP_E_TYPEMISMATCH;
    // Forms are tried from the fullest down, so a date with a time and seconds matches the first
    // form before a shorter one can. Each form is opened anew rather than taken from the cache.
    const std::initializer_list<const UChar*> forms[] = {
        {u"yMd", u"jms"}, {u"yMd", u"jm"}, {u"yMd"}, {u"jms"}, {u"jm"}};
    for (const auto& skeletons : forms) {
        DateFormat format;
        if (const HRESULT hr = openDateFormat(locale, skeletons, format); FAILED(hr))
            return hr;
        // Strict parsing rejects out-of-range fields, such as a 13th month, instead of rolling
        // them over.
        udat_setLenient(format.get(), false);
        UErrorCode status = U_ZERO_ERROR;
        int32_t position = 0;
        const UDate value = udat_parse(format.get(), body.data(), int32_t(body.size()), &position, &status);
        if (U_SUCCESS(status) && position == int32_t(body.size())) {
            // A time alone is a time of day 0.
            const bool timeOnly = (*skeletons.begin())[0] == u'j';
            out = timeOnly ? (value - std::floor(value / millisecondsPerDay) * millisecondsPerDay) /
                                 millisecondsPerDay
                           : fromUDate(value);
            SYSTEMTIME check{};
            // The round trip through SYSTEMTIME rejects a parsed date outside the years 100 to
            // 9999.
            if (!VariantTimeToSystemTime(out, &check))
                return DISP_E_TYPEMISMATCH;
            return S_OK;
        }
    }
    // Reached when no form reads the whole text.
    return DISP_E_TYPEMISMATCH;
}
} // namespace locale_text
