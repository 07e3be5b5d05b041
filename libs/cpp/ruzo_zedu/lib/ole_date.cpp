/*
 * Converts between OLE Automation dates and SYSTEMTIME fields for the years 100 to 9999 without
 * the Windows runtime. Both directions go through a day count since 1970 in the proleptic
 * Gregorian calendar, computed by daysFromCivil and civilFromDays, with the time of day carried as
 * whole milliseconds.
 */
#include "ole_date.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr double minimumDate = -657434.0; // 1 January 100
constexpr double maximumDate = 2958466.0; // the day after 31 December 9999
constexpr int64_t unixEpochDay = 25569;   // 1 January 1970
constexpr int64_t millisecondsPerDay = 86400000;

// Days since 1 January 1970 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so 29 February is the last day of a year and leap days need no
    // table. 400-year eras of 146097 days keep the division right for negative years. 1970-01-01
    // gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    // Moves day 0 to 1 March of year 0 and inverts daysFromCivil: z = 0 gives 1970, 1, 1.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int64_t(yoe) + era * 400 + (m <= 2);
}

bool leapYear(unsigned y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(unsigned y, unsigned m)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}
} // namespace

bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* time)
{
    if (!time || !std::isfinite(date) || date <= minimumDate - 1 || date >= maximumDate)
        return false;
    // trunc moves toward zero and the time is the fraction's magnitude: -1.25 gives day -1 and
    // 21600000 ms, 06:00.
    int64_t day = int64_t(std::trunc(date));
    int64_t ms = std::llround(std::fabs(date - double(day)) * double(millisecondsPerDay));
    // Rounding to the millisecond can reach a whole day: 0.9999999999 gives 86400000 ms, which
    // becomes day 1 at 00:00.
    if (ms >= millisecondsPerDay) {
        // Midnight of the next day: one day on, also before day 0 (after day -1 comes day 0).
        ms -= millisecondsPerDay;
        day += 1;
    }
    int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(day - unixEpochDay, y, m, d);
    // Also catches a date just below the upper bound whose rounding carries it into 1 January
    // 10000.
    if (y < 100 || y > 9999)
        return false;
    time->wYear = WORD(y);
    time->wMonth = WORD(m);
    time->wDay = WORD(d);
    // In C++, % 7 of a negative day count is negative, so 7 is added before the shift to Thursday
    // = 4 (Sunday is 0): day 0 gives 4.
    time->wDayOfWeek = WORD(((day - unixEpochDay) % 7 + 7 + 4) % 7); // 1970-01-01 was a Thursday
    time->wHour = WORD(ms / 3600000);
    time->wMinute = WORD(ms / 60000 % 60);
    time->wSecond = WORD(ms / 1000 % 60);
    time->wMilliseconds = WORD(ms % 1000);
    return true;
}

bool SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date)
{
    if (!time || !date)
        return false;
    const SYSTEMTIME& t = *time;
    if (t.wYear < 100 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > daysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999)
        return false;
    const int64_t day = daysFromCivil(t.wYear, t.wMonth, t.wDay) + unixEpochDay;
    // For a negative day the time is subtracted: 29 December 1899 at 06:00 (day -1) gives -1.25.
    // wDayOfWeek is never read.
    const double fraction =
        double(((int64_t(t.wHour) * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds) /
        double(millisecondsPerDay);
    *date = day >= 0 ? double(day) + fraction : double(day) - fraction;
    return true;
}
