// Day numbers: the fixed points of the 1899-12-30 epoch, truncation of the time of day, and the
// round trip to the millisecond that plain stepwise truncation loses to binary rounding.
#include "quillet/util/XMLAUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

struct Stamp {
    int year, month, day, hour, minute, second, fraction;
};

BrimTimestamp2 toRecord(const Stamp& s) {
    BrimTimestamp2 t{};
    t.year = static_cast<uint16_t>(s.year);
    t.month = static_cast<uint8_t>(s.month);
    t.day = static_cast<uint8_t>(s.day);
    t.hour = static_cast<uint8_t>(s.hour);
    t.minute = static_cast<uint8_t>(s.minute);
    t.second = static_cast<uint8_t>(s.second);
    t.fraction = static_cast<uint32_t>(s.fraction);
    return t;
}

std::string describe(const BrimTimestamp2& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03u", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.fraction);
    return text;
}

std::string fromDouble(double x) {
    BrimTimestamp2 t;
    XMLAUtils::brimTimestamp2FromDouble(t, x);
    return describe(t);
}

TEST(XMLADayNumberTest, KnownDayNumbers) {
    const struct {
        double x;
        const char* psExpected;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00.000"},
        {0.5, "1899-12-30 12:00:00.000"},
        {1.0, "1899-12-31 00:00:00.000"},
        {2.0, "1900-01-01 00:00:00.000"},
        {60.0, "1900-02-28 00:00:00.000"},
        {61.0, "1900-03-01 00:00:00.000"},  // 1900 is not a leap year
        {36526.75, "2000-01-01 18:00:00.000"},
        {36585.0, "2000-02-29 00:00:00.000"},  // 2000 is
        {2958465.0, "9999-12-31 00:00:00.000"},
        // Genuine parts of a millisecond are truncated, not rounded.
        {0.5 + 0.9 / 86400000.0, "1899-12-30 12:00:00.000"},
        {0.5 + 1.9 / 86400000.0, "1899-12-30 12:00:00.001"},
        // Just below midnight stays on its own day.
        {std::nextafter(2.0, 0.0), "1899-12-31 23:59:59.999"},
        // Below day 0: whole days count back into December 1899, the fraction is a time of day.
        {-1.25, "1899-12-29 06:00:00.000"},
        {-29.0, "1899-12-01 00:00:00.000"},
        {-693593.0, "0001-01-01 00:00:00.000"},
        // On the first day every time of day lies further below zero than its midnight.
        {-693593.0 - (7919.0 / 86400000.0), "0001-01-01 00:00:07.919"},
        {-693593.5, "0001-01-01 12:00:00.000"},
        // Below the first day's last millisecond the value is clamped to it.
        {-693594.5, "0001-01-01 23:59:59.999"},
        {-1e300, "0001-01-01 23:59:59.999"},
        {std::numeric_limits<double>::quiet_NaN(), "1899-12-30 00:00:00.000"},
        {1e300, "65535-12-31 23:59:59.999"},
    };
    for (const auto& c : cases) EXPECT_EQ(fromDouble(c.x), c.psExpected) << c.x;
}

TEST(XMLADayNumberTest, DatesToDayNumbersAndBack) {
    const struct {
        BrimDate2 date;
        double x;
    } cases[] = {
        {{1899, 12, 30}, 0.0}, {{1899, 12, 31}, 1.0}, {{1900, 1, 1}, 2.0},
        {{1900, 3, 1}, 61.0},  {{2000, 1, 1}, 36526.0}, {{9999, 12, 31}, 2958465.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XMLAUtils::brimDate2ToDouble(c.date), c.x);
        BrimDate2 back{};
        XMLAUtils::brimDate2FromDouble(back, c.x + 0.75);
        EXPECT_EQ(back.year, c.date.year) << c.x;
        EXPECT_EQ(back.month, c.date.month) << c.x;
        EXPECT_EQ(back.day, c.date.day) << c.x;
    }
    EXPECT_EQ(XMLAUtils::brimTimestamp2ToDouble(toRecord({2000, 1, 1, 18, 0, 0, 0})), 36526.75);
}

// The text of t after a trip through its day number.
std::string roundTrip(const BrimTimestamp2& t) {
    BrimTimestamp2 back;
    XMLAUtils::brimTimestamp2FromDouble(back, XMLAUtils::brimTimestamp2ToDouble(t));
    return describe(back);
}

#define ASSERT_ROUND_TRIP(stamp)                            \
    do {                                                    \
        const BrimTimestamp2 t = toRecord(stamp);           \
        ASSERT_EQ(roundTrip(t), describe(t));               \
    } while (0)

TEST(XMLADayNumberTest, TimestampsRoundTripToTheMillisecond) {
    // Stepwise truncation turns these into 23:59:59.998 and 00:59:59.999.
    ASSERT_ROUND_TRIP((Stamp{2000, 1, 1, 23, 59, 59, 999}));
    ASSERT_ROUND_TRIP((Stamp{2000, 1, 1, 1, 0, 0, 0}));
    // Before day 0 as well.
    ASSERT_ROUND_TRIP((Stamp{1899, 12, 29, 6, 0, 0, 1}));
    ASSERT_ROUND_TRIP((Stamp{1899, 12, 29, 23, 59, 59, 999}));
    ASSERT_ROUND_TRIP((Stamp{1066, 10, 14, 9, 30, 0, 123}));
    ASSERT_ROUND_TRIP((Stamp{1, 1, 1, 0, 0, 0, 0}));
    ASSERT_ROUND_TRIP((Stamp{1, 1, 1, 0, 0, 7, 919}));
    ASSERT_ROUND_TRIP((Stamp{1, 1, 1, 23, 59, 59, 999}));

    // Every millisecond of the first and last second of an hour, on days near both ends.
    for (int year : {1900, 2024, 9999}) {
        for (int hour = 0; hour < 24; ++hour) {
            for (int ms = 0; ms < 1000; ++ms) {
                ASSERT_ROUND_TRIP((Stamp{year, 12, 31, hour, 0, 0, ms}));
                ASSERT_ROUND_TRIP((Stamp{year, 12, 31, hour, 59, 59, ms}));
            }
        }
    }

    // And a spread of random instants over the years a record holds in practice.
    std::mt19937 generator(20240229);
    std::uniform_int_distribution<int> years(1900, 9999), months(1, 12), days(1, 28), hours(0, 23), sixty(0, 59),
        millis(0, 999);
    for (int i = 0; i < 100000; ++i) {
        ASSERT_ROUND_TRIP((Stamp{years(generator), months(generator), days(generator), hours(generator),
                                  sixty(generator), sixty(generator), millis(generator)}));
    }
}

}  // namespace
