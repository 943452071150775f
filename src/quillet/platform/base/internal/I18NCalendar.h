// Gregorian calendar that turns a date and time of day into a day number: days counted from
// 1899-12-30 (day 0, so 1900-01-01 is day 2) with the time of day as the fraction of 24 hours
// (before day 0 the fraction follows the minus sign: -1.25 is 1899-12-29 06:00).
// The value codec uses it for brimDate2ToDouble / brimTimestamp2ToDouble. The arithmetic is
// exact proleptic Gregorian day counting of our own rather than ICU's calendar, whose Julian
// switch-over and floating-point milliseconds would break exact round trips. Like a lenient
// calendar, out-of-range fields carry over (month 12 is January of the next year, day 0 is the
// last day of the previous month).
#pragma once

#include <cstdint>

#include "quillet/platform/base/I18NLocale.h"
#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API I18NCalendar {
public:
    // Calendar type 0 is Gregorian, the only one; any other raises a BrimThrowable carrying
    // I18N_UNSUPPORTED_CALENDAR_ERROR. The locale does not change the arithmetic.
    I18NCalendar(const I18NLocale& locale, int calendarType);

    // month0 is zero-based (0 = January).
    void set(int32_t year, int32_t month0, int32_t day, int32_t hour, int32_t minute, int32_t second,
                     int32_t millisecond);
    // The day number of the fields last set; 0 (1899-12-30 00:00) before any set.
    double getTime() const;

private:
    int64_t m_nDays = 0;          // days from 1899-12-30
    int64_t m_nMilliseconds = 0;  // time of day, may exceed one day when fields carry over
};
