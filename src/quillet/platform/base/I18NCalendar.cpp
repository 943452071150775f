#include "quillet/platform/base/internal/I18NCalendar.h"

#include "quillet/platform/base/internal/BrimCivilDays.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NErrorCodes.h"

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
    m_nDays = brim_civil::daysFromCivil(year + yearCarry, month, 1) + (static_cast<int64_t>(day) - 1) - kDayZero;
    m_nMilliseconds = static_cast<int64_t>(hour) * 3600000 + static_cast<int64_t>(minute) * 60000 +
                      static_cast<int64_t>(second) * 1000 + millisecond;
}

double I18NCalendar::getTime() const {
    // Whole days are carried out of the time of day first (hour 24 is the next day).
    constexpr int64_t nPerDay = static_cast<int64_t>(kMillisecondsPerDay);
    const int64_t nTotal = m_nDays * nPerDay + m_nMilliseconds;
    const int64_t nDays = nTotal >= 0 ? nTotal / nPerDay : -((-nTotal + nPerDay - 1) / nPerDay);
    const double fraction = static_cast<double>(nTotal - nDays * nPerDay) / kMillisecondsPerDay;
    // Before day 0 the time of day follows the minus sign (-1.25 is 1899-12-29 06:00), as day
    // numbers write it, so that every time of a day shares the day's whole part.
    return nDays >= 0 ? static_cast<double>(nDays) + fraction : static_cast<double>(nDays) - fraction;
}
