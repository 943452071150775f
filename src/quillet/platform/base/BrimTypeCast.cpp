/*
 * Converts dates, times and timestamps between XML Schema style text and the Brim records. Parsing
 * moves one Cursor through the text, part by part, into int fields wide enough to check before
 * they are narrowed to the record. Times and timestamps with a zone are shifted to UTC, and a
 * target record is written only after everything has been accepted. Printing checks the record
 * with the same range rules and writes no zone designator.
 */
#include "quillet/platform/base/internal/BrimTypeCast.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "quillet/platform/base/internal/BrimCivilDays.h"

namespace {

constexpr int kMinutesPerDay = 24 * 60;
// The records keep the year in 16 unsigned bits.
constexpr int kHighestYear = std::numeric_limits<uint16_t>::max();

// A cursor over the text; every reader consumes exactly what it accepts or reports failure.
struct Cursor {
    const char* m_pNext;

    // Moves the cursor and sets the value only when all the digits are there. The terminating NUL
    // fails the digit test, so the scan stops at the end of a short text.
    bool digits(int count, int* value) {
        int result = 0;
        for (int i = 0; i < count; ++i) {
            if (m_pNext[i] < '0' || m_pNext[i] > '9') {
                return false;
            }
            result = result * 10 + (m_pNext[i] - '0');
        }
        m_pNext += count;
        *value = result;
        return true;
    }

    // At the end of the text the NUL differs from the wanted character, so the cursor cannot step
    // past it.
    bool literal(char c) {
        if (*m_pNext != c) {
            return false;
        }
        ++m_pNext;
        return true;
    }

    bool atEnd() const { return *m_pNext == '\0'; }
};

struct Date {
    int year;
    int month;
    int day;
};

struct Time {
    int hour;
    int minute;
    int second;
    int millisecond;
};

// The month is checked before daysInMonth is called, so that function sees only 1 to 12.
bool validDate(int year, int month, int day) {
    return year >= 1 && year <= kHighestYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= brim_civil::daysInMonth(year, month);
}

// Lower bounds are not needed: the values come from unsigned digits or unsigned record fields.
// Hour 24 is refused here, so readTime has to deal with it beforehand.
bool validTime(int hour, int minute, int second, uint32_t fraction) {
    return hour <= 23 && minute <= 59 && second <= 59 && fraction <= 999;
}

// Four digits, or more without a leading zero; six digits already lie beyond kHighestYear.
bool readYear(Cursor& cursor, int* year) {
    const char cFirst = *cursor.m_pNext;
    int count = 0;
    int digit = 0;
    *year = 0;
    while (cursor.digits(1, &digit)) {
        // Stopping at the sixth digit also keeps the sum far from int overflow, however long the
        // digit run is.
        if (++count > 5) {
            return false;
        }
        *year = *year * 10 + digit;
    }
    // "0999" and "12024" pass, "999" and "02024" do not. "99999" passes too and is left to
    // validDate.
    return count == 4 || (count == 5 && cFirst != '0');
}

bool readDate(Cursor& cursor, Date* date) {
    if (!readYear(cursor, &date->year) || !cursor.literal('-') || !cursor.digits(2, &date->month) ||
        !cursor.literal('-') || !cursor.digits(2, &date->day)) {
        return false;
    }
    return validDate(date->year, date->month, date->day);
}

// Fractional seconds may have any number of digits; the first three are the milliseconds.
// 24:00:00 (with a zero fraction at most) is the end of a day; the callers carry it into the
// next day's midnight.
bool readTime(Cursor& cursor, Time* time) {
    if (!cursor.digits(2, &time->hour) || !cursor.literal(':') || !cursor.digits(2, &time->minute) ||
        !cursor.literal(':') || !cursor.digits(2, &time->second)) {
        return false;
    }
    time->millisecond = 0;
    bool bWholeSecond = true;
    if (cursor.literal('.')) {
        int digit = 0;
        int count = 0;
        while (cursor.digits(1, &digit)) {
            // Digits after the third are dropped from the value but still count here, so
            // 24:00:00.0001 is refused.
            bWholeSecond = bWholeSecond && digit == 0;
            if (count < 3) {
                time->millisecond = time->millisecond * 10 + digit;
            }
            ++count;
        }
        // A point must be followed by at least one digit.
        if (count == 0) {
            return false;
        }
        // Pads a short fraction to milliseconds: ".5" is read as 5, then becomes 50 and 500.
        for (; count < 3; ++count) {
            time->millisecond *= 10;
        }
    }
    // Must come before validTime, which stops at hour 23.
    if (time->hour == 24) {
        return time->minute == 0 && time->second == 0 && bWholeSecond;
    }
    return validTime(time->hour, time->minute, time->second, static_cast<uint32_t>(time->millisecond));
}

// Reads an optional zone designator up to the end of the text: "Z" or "+hh:mm" / "-hh:mm"
// (at most 14:00). *offset receives the zone's minutes east of UTC, 0 when there is none.
bool readZoneToEnd(Cursor& cursor, int* offset) {
    *offset = 0;
    if (cursor.literal('Z')) {
        return cursor.atEnd();
    }
    if (cursor.atEnd()) {
        return true;
    }
    // A minus that is found is consumed, so the plus is tried only when there was none.
    const bool negative = cursor.literal('-');
    if (!negative && !cursor.literal('+')) {
        return false;
    }
    int hours = 0;
    int minutes = 0;
    if (!cursor.digits(2, &hours) || !cursor.literal(':') || !cursor.digits(2, &minutes) || !cursor.atEnd()) {
        return false;
    }
    // The digits have no sign, so only upper limits are checked; +14:00 passes and +14:01 does
    // not.
    if (minutes > 59 || hours > 14 || (hours == 14 && minutes != 0)) {
        return false;
    }
    *offset = (negative ? -1 : 1) * (hours * 60 + minutes);
    return true;
}

// Appends ".mmm" only for a non-zero fraction, so whole seconds print in the short form. The
// fields are valid (validTime); the remainder only tells the compiler the fraction's width.
void printTime(char* buffer, size_t capacity, int hour, int minute, int second, uint32_t fraction) {
    if (fraction == 0) {
        std::snprintf(buffer, capacity, "%02d:%02d:%02d", hour, minute, second);
        return;
    }
    std::snprintf(buffer, capacity, "%02d:%02d:%02d.%03u", hour, minute, second,
                  static_cast<unsigned>(fraction % 1000));
}

// Leaves an empty string in the buffer, if there is one, so that a failed call does not leave old
// text behind.
int refuse(char* buffer) {
    if (buffer != nullptr) {
        buffer[0] = '\0';
    }
    return brimColumnStateInvalid;
}

}  // namespace

int BrimTypeCast::string2date(BrimDate2* date, const char* psText) {
    if (date == nullptr || psText == nullptr) {
        return brimColumnStateInvalid;
    }
    Cursor cursor{psText};
    Date parsed{};
    int offset = 0;
    // The zone must be well formed, but its offset is not applied: "2024-03-01+02:00" stays
    // 2024-03-01.
    if (!readDate(cursor, &parsed) || !readZoneToEnd(cursor, &offset)) {
        return brimColumnStateInvalid;
    }
    *date = BrimDate2{static_cast<uint16_t>(parsed.year), static_cast<uint8_t>(parsed.month),
                      static_cast<uint8_t>(parsed.day)};
    return brimColumnStateOk;
}

int BrimTypeCast::string2time(BrimTime2* time, const char* psText) {
    if (time == nullptr || psText == nullptr) {
        return brimColumnStateInvalid;
    }
    Cursor cursor{psText};
    Time parsed{};
    int offset = 0;
    if (!readTime(cursor, &parsed) || !readZoneToEnd(cursor, &offset)) {
        return brimColumnStateInvalid;
    }
    int minutes = parsed.hour * 60 + parsed.minute - offset;
    // Wraps into one day, as there is no date to carry into. 01:30+02:00 gives 90 - 120 = -30,
    // then 1410, which is 23:30; 24:00 gives 1440, then 0. The added day is needed because % keeps
    // the minus sign.
    minutes = (minutes % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
    *time = BrimTime2{static_cast<uint8_t>(minutes / 60), static_cast<uint8_t>(minutes % 60),
                      static_cast<uint8_t>(parsed.second), static_cast<uint32_t>(parsed.millisecond)};
    return brimColumnStateOk;
}

int BrimTypeCast::string2timestamp(BrimTimestamp2* timestamp, const char* psText) {
    if (timestamp == nullptr || psText == nullptr) {
        return brimColumnStateInvalid;
    }
    Cursor cursor{psText};
    Date date{};
    Time time{};
    int offset = 0;
    if (!readDate(cursor, &date) || !cursor.literal('T') || !readTime(cursor, &time) ||
        !readZoneToEnd(cursor, &offset)) {
        return brimColumnStateInvalid;
    }
    // Shift the instant as a whole minute count so that the carry reaches day, month and year.
    const int64_t utcMinutes = brim_civil::daysFromCivil(date.year, date.month, date.day) * kMinutesPerDay +
                               time.hour * 60 + time.minute - offset;
    // Rounds down where plain division would round towards zero. For -1 minute this gives day -1
    // and minute 1439; otherwise it would be day 0 and minute -1.
    const int64_t utcDays = (utcMinutes >= 0 ? utcMinutes : utcMinutes - (kMinutesPerDay - 1)) / kMinutesPerDay;
    const int minuteOfDay = static_cast<int>(utcMinutes - utcDays * kMinutesPerDay);
    const brim_civil::CivilDate utc = brim_civil::civilFromDays(utcDays);
    // Checked again because the shift can leave the range: 0001-01-01T00:00:00+01:00 falls into
    // the year before 1, and 65535-12-31T24:00:00 into 65536.
    if (utc.year < 1 || utc.year > kHighestYear) {
        return brimColumnStateInvalid;
    }
    *timestamp = BrimTimestamp2{static_cast<uint16_t>(utc.year),      static_cast<uint8_t>(utc.month),
                                static_cast<uint8_t>(utc.day),        static_cast<uint8_t>(minuteOfDay / 60),
                                static_cast<uint8_t>(minuteOfDay % 60), static_cast<uint8_t>(time.second),
                                static_cast<uint32_t>(time.millisecond)};
    return brimColumnStateOk;
}

int BrimTypeCast::date2string(char* buffer, const BrimDate2* date) {
    if (buffer == nullptr || date == nullptr || !validDate(date->year, date->month, date->day)) {
        return refuse(buffer);
    }
    // Pads years to four digits and prints larger ones with five, both of which readYear accepts.
    std::snprintf(buffer, BRIM_DATE_TEXT_CAPACITY, "%04d-%02d-%02d", date->year, date->month, date->day);
    return brimColumnStateOk;
}

int BrimTypeCast::time2string(char* buffer, const BrimTime2* time) {
    if (buffer == nullptr || time == nullptr || !validTime(time->hour, time->minute, time->second, time->fraction)) {
        return refuse(buffer);
    }
    printTime(buffer, BRIM_DATE_TEXT_CAPACITY, time->hour, time->minute, time->second, time->fraction);
    return brimColumnStateOk;
}

int BrimTypeCast::timestamp2string(char* buffer, const BrimTimestamp2* timestamp) {
    if (buffer == nullptr || timestamp == nullptr || !validDate(timestamp->year, timestamp->month, timestamp->day) ||
        !validTime(timestamp->hour, timestamp->minute, timestamp->second, timestamp->fraction)) {
        return refuse(buffer);
    }
    const int length = std::snprintf(buffer, BRIM_DATE_TEXT_CAPACITY, "%04d-%02d-%02dT", timestamp->year,
                                     timestamp->month, timestamp->day);
    // The time starts on the NUL that ended the date part, with the capacity reduced by the
    // characters already used.
    printTime(buffer + length, BRIM_DATE_TEXT_CAPACITY - length, timestamp->hour, timestamp->minute,
              timestamp->second, timestamp->fraction);
    return brimColumnStateOk;
}
