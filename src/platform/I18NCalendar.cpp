/*
 * Turns a civil date and time into a fractional day number counted from 30 December 1899. Whole
 * days and milliseconds are stored apart by set and joined only in getTime.
 */
#include "platform/I18NCalendar.h"

#include "platform/BrimCivilDays.h"
#include "platform/BrimThrowable.h"
#include "platform/I18NErrorCodes.h"

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;
const int64_t kDayZero = brim_civil::daysFromCivil(1899, 12, 30);

}  // namespace

I18NCalendar::I18NCalendar(const I18NLocale&, int calendarType) {
    if (calendarType != 0) {
        Brim_THROW(BrimThrowable(I18N_UNSUPPORTED_CALENDAR_ERROR,
                                 "I18NCalendar: unsupported calendar type " + std::to_string(calendarType)),
                   "I18NCalendar::I18NCalendar");
    }
}

void I18NCalendar::set(int32_t year, int32_t month0, int32_t day, int32_t hour, int32_t minute, int32_t second,
                       int32_t millisecond) {
    // Months outside 0-11 carry into the year (floor division, so -1 is December before).
    const int64_t yearCarry = month0 >= 0 ? month0 / 12 : (month0 - 11) / 12;
    const int month = static_cast<int>(month0 - yearCarry * 12) + 1;
    // Counting on from the first of the month lets any day carry: day 0 of March is the last day
    // of February.
    m_nDays = brim_civil::daysFromCivil(year + yearCarry, month, 1) + (static_cast<int64_t>(day) - 1) - kDayZero;
    // Hours are widened first, since 597 hours in milliseconds already overflow 32 bits.
    m_nMilliseconds = static_cast<int64_t>(hour) * 3600000 + static_cast<int64_t>(minute) * 60000 +
                      static_cast<int64_t>(second) * 1000 + millisecond;
}

// Noon on 1 January 1900 gives 2 + 0.5 = 2.5; 06:00 on 29 December 1899 gives -1 + 0.25 = -0.75.
double I18NCalendar::getTime() const {
    return static_cast<double>(m_nDays) + static_cast<double>(m_nMilliseconds) / kMillisecondsPerDay;
}
