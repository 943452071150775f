// Day numbers of the Gregorian calendar: whole days from 1899-12-30, proleptic across the
// 1582 reform, the time of day as the fraction of 24 hours, and carrying of out-of-range fields.
#include "quillet/platform/base/internal/I18NCalendar.h"

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NErrorCodes.h"

#include <gtest/gtest.h>

namespace {

double dayNumber(int32_t year, int32_t month0, int32_t day, int32_t hour = 0, int32_t minute = 0,
                 int32_t second = 0, int32_t millisecond = 0) {
    I18NCalendar calendar(I18NLocale(nullptr), 0);
    calendar.set(year, month0, day, hour, minute, second, millisecond);
    return calendar.getTime();
}

TEST(I18NCalendarTest, WholeDays) {
    struct Case {
        int32_t nYear, nMonth0, nDay;
        double nExpected;
    };
    const Case cases[] = {
        {1899, 11, 30, 0},     {1899, 11, 31, 1},     {1900, 0, 1, 2},        {1899, 11, 29, -1},
        {1900, 1, 28, 60},     {1900, 2, 1, 61},      {2000, 0, 1, 36526},    {2000, 1, 29, 36585},
        {2000, 2, 1, 36586},   {2024, 1, 29, 45351},  {9999, 11, 31, 2958465}, {1, 0, 1, -693593},
        // Proleptic: no Julian switch-over, so the days around the 1582 reform are eleven apart.
        {1582, 9, 4, -115869}, {1582, 9, 15, -115858},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dayNumber(c.nYear, c.nMonth0, c.nDay), c.nExpected)
            << c.nYear << '-' << c.nMonth0 + 1 << '-' << c.nDay;
    }
}

TEST(I18NCalendarTest, TimeOfDayIsTheFraction) {
    EXPECT_EQ(dayNumber(2000, 0, 1, 18, 0, 0, 0), 36526.75);
    EXPECT_EQ(dayNumber(1899, 11, 30, 12, 0, 0, 0), 0.5);
    EXPECT_EQ(dayNumber(2000, 0, 1, 6, 30, 15, 1), 36526 + 23415001 / 86400000.0);
    EXPECT_EQ(dayNumber(2000, 0, 1, 23, 59, 59, 999), 36526 + 86399999 / 86400000.0);
    // Before day 0 the time of day follows the minus sign.
    EXPECT_EQ(dayNumber(1899, 11, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(dayNumber(1899, 11, 29, 24, 0, 0, 0), 0.0);
}

TEST(I18NCalendarTest, OutOfRangeFieldsCarry) {
    EXPECT_EQ(dayNumber(2000, 12, 1), dayNumber(2001, 0, 1));
    EXPECT_EQ(dayNumber(2000, -1, 1), dayNumber(1999, 11, 1));
    EXPECT_EQ(dayNumber(2001, 1, 29), dayNumber(2001, 2, 1));
    EXPECT_EQ(dayNumber(2000, 0, 0), dayNumber(1999, 11, 31));
    EXPECT_EQ(dayNumber(2000, 0, 1, 24, 0, 0, 0), dayNumber(2000, 0, 2));
}

TEST(I18NCalendarTest, StartsAtDayZeroAndRefusesOtherCalendars) {
    const I18NLocale locale("en_US");
    EXPECT_EQ(I18NCalendar(locale, 0).getTime(), 0.0);
    try {
        I18NCalendar calendar(locale, 1);
        FAIL() << "calendar type 1 was accepted";
    } catch (const BrimThrowable& e) {
        EXPECT_EQ(e.getCode(), I18N_UNSUPPORTED_CALENDAR_ERROR);
    }
}

}  // namespace
