// Values written into bindings of another type, and the dates of the timestamp structures.
#include "com/oledb_convert.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace com::oledb;

TEST(OleDbConvert, TimestampsAndAutomationDates)
{
    // DATE counts days from 1899-12-30, with the time of day as the fraction; below zero the whole
    // part picks the day and the fraction still counts forward, so -1.25 is 1899-12-29 at 06:00.
    struct Case {
        DBTIMESTAMP stamp;
        DATE date;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {{1900, 1, 1, 12, 0, 0, 0}, 2.5},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
        {{2024, 2, 29, 13, 30, 15, 0}, 45351.0 + (13 * 3600 + 30 * 60 + 15) / 86400.0},
        {{9999, 12, 31, 23, 59, 59, 0}, 2958465.0 + 86399 / 86400.0},
        {{100, 1, 1, 0, 0, 0, 0}, -657434.0},
        {{100, 1, 1, 23, 59, 59, 0}, -657434.0 - 86399 / 86400.0}, // the first day's last second
    };
    for (const Case& c : cases) {
        // -99 exposes a call that reports success without writing.
        DATE date = -99;
        ASSERT_TRUE(DateFromTimestamp(c.stamp, &date)) << c.stamp.year;
        // 1e-9 of a day is about 86 microseconds.
        EXPECT_NEAR(date, c.date, 1e-9) << c.stamp.year;
        DBTIMESTAMP back{};
        ASSERT_TRUE(TimestampFromDate(c.date, &back));
        // memcmp demands that every field, the fraction too, comes back as it was given.
        EXPECT_EQ(std::memcmp(&back, &c.stamp, sizeof back), 0) << c.stamp.year << "-" << c.stamp.month;
    }
    DATE date = 0;
    // April 31 and month 13 are rejected rather than rolled over.
    EXPECT_FALSE(DateFromTimestamp({2023, 4, 31, 0, 0, 0, 0}, &date));
    EXPECT_FALSE(DateFromTimestamp({2023, 13, 1, 0, 0, 0, 0}, &date));
    DBTIMESTAMP stamp{};
    EXPECT_FALSE(TimestampFromDate(3e6, &stamp));
    // -657434 is 100-01-01, the least date accepted, so one day less is out of range.
    EXPECT_FALSE(TimestampFromDate(-657435.0, &stamp)) << "31 December 99";
    // Just below 2958466, the time rounds to midnight of year 10000, which is past the last date.
    EXPECT_FALSE(TimestampFromDate(std::nextafter(2958466.0, 0.0), &stamp)) << "rounds to 1 January 10000";
}

// A time that rounds up to the next whole millisecond at a day's end is midnight of the next
// day; before day 0 too, where the fraction still counts forward from midnight.
TEST(OleDbConvert, TimesRoundingUpToMidnightGoToTheNextDay)
{
    // Rounding to whole milliseconds carries this to midnight: -(1.0 + lastInstant) is the end of
    // 1899-12-29 and so becomes 1899-12-30 00:00.
    constexpr double lastInstant = 86399.9996 / 86400.0; // 0.4 ms before midnight
    const struct {
        DATE date;
        DBTIMESTAMP stamp;
    } cases[] = {
        {1.0 + lastInstant, {1900, 1, 1, 0, 0, 0, 0}},
        {-(0.0 + lastInstant), {1899, 12, 31, 0, 0, 0, 0}},
        {-(1.0 + lastInstant), {1899, 12, 30, 0, 0, 0, 0}},
        {-(2.0 + lastInstant), {1899, 12, 29, 0, 0, 0, 0}},
        {-(657434.0 + lastInstant), {100, 1, 2, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        DBTIMESTAMP stamp{};
        ASSERT_TRUE(TimestampFromDate(c.date, &stamp)) << c.date;
        EXPECT_EQ(std::memcmp(&stamp, &c.stamp, sizeof stamp), 0)
            << c.date << ": " << stamp.year << "-" << stamp.month << "-" << stamp.day << " " << stamp.hour;
    }
}

TEST(OleDbConvert, ValuesIntoBindingsOfAnotherType)
{
    CComVariant date;
    date.vt = VT_DATE;
    date.date = 2.5;
    CComVariant money;
    money.vt = VT_CY;
    // Currency counts ten-thousandths, so 125000 is 12.5.
    money.cyVal.int64 = 125000; // 12.5
    // A null variant reports ISNULL, and 70000 exceeds an I2, so it reports DATAOVERFLOW; text
    // that is no number, or a number bound as WSTR, cannot convert.
    struct Case {
        CComVariant value;
        DBTYPE type;
        DBSTATUS status;
        double number; // the written value read back as a double
    } cases[] = {
        {CComVariant(LONG(7)), DBTYPE_R8, DBSTATUS_S_OK, 7},
        {money, DBTYPE_R8, DBSTATUS_S_OK, 12.5},
        {date, DBTYPE_R8, DBSTATUS_S_OK, 2.5},
        {CComVariant(2.5), DBTYPE_DATE, DBSTATUS_S_OK, 2.5},
        {CComVariant(LONG(70000)), DBTYPE_I2, DBSTATUS_E_DATAOVERFLOW, 0},
        {CComVariant(u"12"), DBTYPE_I4, DBSTATUS_S_OK, 12},
        {CComVariant(u"twelve"), DBTYPE_I4, DBSTATUS_E_CANTCONVERTVALUE, 0},
        {CComVariant(), DBTYPE_I4, DBSTATUS_S_ISNULL, 0},
        {CComVariant(LONG(1)), DBTYPE_WSTR, DBSTATUS_E_CANTCONVERTVALUE, 0},
    };
    for (const Case& c : cases) {
        // The buffer is aligned for 8-byte types and is larger than any type written here.
        alignas(8) BYTE buffer[32] = {};
        // 99 is a sentinel, replaced by the fixed size on success.
        DBLENGTH length = 99;
        EXPECT_EQ(WriteValue(c.value, c.type, buffer, sizeof buffer, &length), c.status) << c.type;
        if (c.status != DBSTATUS_S_OK)
            continue;
        EXPECT_EQ(length, FixedSize(c.type));
        VARIANT written;
        ReadValue(buffer, c.type, &written);
        CComVariant number(written);
        // A DATE is stored as a double, so relabeling it reads its day count unchanged.
        number.vt = number.vt == VT_DATE ? VT_R8 : number.vt;
        ASSERT_EQ(number.ChangeType(VT_R8), S_OK);
        EXPECT_DOUBLE_EQ(number.dblVal, c.number) << c.type;
    }

    DBTIMESTAMP stamp{};
    DBLENGTH length = 0;
    // Date 2.5 is 1900-01-01 at noon, as in the round trip above.
    ASSERT_EQ(WriteValue(date, DBTYPE_DBTIMESTAMP, &stamp, sizeof stamp, &length), DBSTATUS_S_OK);
    EXPECT_EQ(stamp.day, 1);
    EXPECT_EQ(stamp.hour, 12);
    EXPECT_TRUE(CanConvert(DBTYPE_CY, DBTYPE_R8));
    EXPECT_TRUE(CanConvert(DBTYPE_DBTIMESTAMP, DBTYPE_DATE));
    EXPECT_FALSE(CanConvert(DBTYPE_BOOL, DBTYPE_DBDATE));
    EXPECT_FALSE(CanConvert(DBTYPE_BYTES, DBTYPE_WSTR));
}
