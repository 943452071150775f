#include "quillet/platform/base/internal/BrimCivilDays.h"
#include "quillet/platform/base/internal/I18NCalendar.h"
#include "quillet/platform/base/I18NLocale.h"
#include "quillet/util/XMLAUtils.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;

double dayNumber(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                 int32_t millisecond) {
    const I18NLocale locale(nullptr);
    I18NCalendar calendar(locale, 0);
    calendar.set(year, month - 1, day, hour, minute, second, millisecond);
    return calendar.getTime();
}

// The lowest and the highest day number that the record's years 1 to 65535 can hold; day
// numbers beyond them are clamped, so that the conversion to integers below stays defined.
// Below day 0 a later time of day lies further below zero, so the lowest is the first day's
// last millisecond, not its midnight.
double lowestDayNumber() {
    static const double kLowest = dayNumber(1, 1, 1, 23, 59, 59, 999);
    return kLowest;
}

double highestDayNumber() {
    static const double kHighest = dayNumber(std::numeric_limits<uint16_t>::max(), 12, 31, 23, 59, 59, 999);
    return kHighest;
}

// Milliseconds of the time of day held in `fraction` (0 <= fraction < 1) of the day number x.
// A day number made from a whole millisecond m is the nearest double to day + m / 86400000,
// which may lie a little below it; plain truncation would then give m - 1. The slack added
// before truncating is one unit in the last place of x, in milliseconds, plus a margin for the
// rounding of the fraction itself; both lie far below a millisecond for any year a record can
// hold, so real sub-millisecond parts still truncate.
int64_t millisecondsOfDay(double x, double fraction) {
    const double unitInLastPlace = std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
    const double slack = unitInLastPlace * static_cast<double>(kMillisecondsPerDay) + 1e-6;
    const int64_t milliseconds =
        static_cast<int64_t>(std::floor(fraction * static_cast<double>(kMillisecondsPerDay) + slack));
    // The slack may not carry a time just before midnight into the next day.
    return milliseconds < kMillisecondsPerDay ? milliseconds : kMillisecondsPerDay - 1;
}

}  // namespace

double XMLAUtils::brimDate2ToDouble(const BrimDate2& date) {
    return dayNumber(date.year, date.month, date.day, 0, 0, 0, 0);
}

double XMLAUtils::brimTimestamp2ToDouble(const BrimTimestamp2& timestamp) {
    return dayNumber(timestamp.year, timestamp.month, timestamp.day, timestamp.hour, timestamp.minute,
                     timestamp.second, static_cast<int32_t>(timestamp.fraction));
}

void XMLAUtils::brimTimestamp2FromDouble(BrimTimestamp2& timestamp, double x) {
    timestamp = BrimTimestamp2{};
    if (std::isnan(x)) x = 0.0;
    if (x < lowestDayNumber()) x = lowestDayNumber();
    if (x > highestDayNumber()) x = highestDayNumber();

    const double wholeDays = std::trunc(x);
    const auto n = static_cast<int64_t>(wholeDays);
    // Below day 0 the fraction follows the minus sign and counts from the start of the day as
    // well (-1.25 is 1899-12-29 06:00), as the calendar writes it.
    const int64_t milliseconds = millisecondsOfDay(x, std::fabs(x - wholeDays));
    timestamp.hour = static_cast<uint8_t>(milliseconds / 3600000);
    timestamp.minute = static_cast<uint8_t>(milliseconds / 60000 % 60);
    timestamp.second = static_cast<uint8_t>(milliseconds / 1000 % 60);
    timestamp.fraction = static_cast<uint32_t>(milliseconds % 1000);

    // Day 0 is 1899-12-30; whole days count on in the proleptic Gregorian calendar.
    const brim_civil::CivilDate date = brim_civil::civilFromDays(brim_civil::daysFromCivil(1899, 12, 30) + n);
    timestamp.year = static_cast<uint16_t>(date.year);
    timestamp.month = static_cast<uint8_t>(date.month);
    timestamp.day = static_cast<uint8_t>(date.day);
}

void XMLAUtils::brimDate2FromDouble(BrimDate2& date, double x) {
    date = BrimDate2{};
    BrimTimestamp2 timestamp;
    brimTimestamp2FromDouble(timestamp, x);
    date.year = timestamp.year;
    date.month = timestamp.month;
    date.day = timestamp.day;
}
