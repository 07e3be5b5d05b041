// OLE Automation dates: days since 30 December 1899 with the time of day as the
// fraction (for negative days the fraction still counts forward from midnight).
#pragma once

#include "com/types.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// False for a date outside the years 100 to 9999 or not a number.
bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);
// False for a field out of range (month 0, day 31 of April, hour 24 ...).
bool SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);
