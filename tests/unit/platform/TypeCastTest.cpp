// Date and time text: the accepted XML Schema forms (years beyond four digits and the end of a
// day included), range checks, zone normalisation to UTC, millisecond truncation, and that each
// print parses back to the same record.
#include "quillet/platform/base/internal/BrimTypeCast.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace {

// Runs tables of texts through the BrimTypeCast parsers, then prints records and parses the result
// again. Each parse starts from a sentinel record, so a refused text has to leave its output
// exactly as it was, while an accepted one has to replace every field. These operators compare
// records by value and are called directly inside EXPECT_TRUE, since argument-dependent lookup
// from GoogleTest's templates does not reach an unnamed namespace. The printing tests share the
// other direction: a good record gives an exact text, and a bad one gives an empty buffer.
bool operator==(const BrimDate2& a, const BrimDate2& b) {
    return std::tie(a.year, a.month, a.day) == std::tie(b.year, b.month, b.day);
}
bool operator==(const BrimTime2& a, const BrimTime2& b) {
    return std::tie(a.hour, a.minute, a.second, a.fraction) == std::tie(b.hour, b.minute, b.second, b.fraction);
}
bool operator==(const BrimTimestamp2& a, const BrimTimestamp2& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second, a.fraction) ==
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second, b.fraction);
}

// No accepted row uses these values, so a parser that wrote even one field before refusing would
// show. With "2000-13-01", storing the year early would leave 2000 where 7777 is expected.
constexpr BrimDate2 kDateSentinel{7777, 7, 7};
constexpr BrimTime2 kTimeSentinel{7, 7, 7, 7};
constexpr BrimTimestamp2 kTimestampSentinel{7777, 7, 7, 7, 7, 7, 7};

// The record matters only when bAccepted is true; the empty braces in refused rows are never
// compared, because the loop picks the sentinel instead.
struct DateCase {
    const char* psText;
    bool bAccepted;
    BrimDate2 date;
};

// The leap rows cover both century rules: 2000 divides by 400 and has a February 29, 1900 does
// not. The year limit is 65535, so 65536 must be refused and not wrap to 0 in sixteen bits, and
// the twenty-digit year would overflow even a 64-bit accumulator. A zone has no effect on the day
// but is still checked: +15:00, a bare +05 and a lower-case z all fail.
TEST(TypeCastTest, DateForms) {
    const DateCase cases[] = {
        {"2024-06-15", true, {2024, 6, 15}},
        {"2000-02-29", true, {2000, 2, 29}},
        {"2024-02-29", true, {2024, 2, 29}},
        {"0001-01-01", true, {1, 1, 1}},
        {"9999-12-31", true, {9999, 12, 31}},
        {"2024-12-31Z", true, {2024, 12, 31}},
        {"2024-12-31+14:00", true, {2024, 12, 31}},  // a date keeps its day whatever the zone
        {"2024-12-31-05:30", true, {2024, 12, 31}},
        {"2001-02-29", false, {}},
        {"1900-02-29", false, {}},
        {"2000-04-31", false, {}},
        {"2000-13-01", false, {}},
        {"2000-00-10", false, {}},
        {"2000-01-00", false, {}},
        {"0000-01-01", false, {}},
        // Years of more than four digits, without a leading zero, as far as the record holds.
        {"12000-01-01", true, {12000, 1, 1}},
        {"65535-12-31", true, {65535, 12, 31}},
        {"65536-01-01", false, {}},
        {"100000-01-01", false, {}},
        {"99999999999999999999-01-01", false, {}},
        {"01000-01-01", false, {}},
        {"00001-01-01", false, {}},
        {"-2000-01-01", false, {}},
        {"99-01-01", false, {}},
        {"2000-1-01", false, {}},
        {"2000/01/01", false, {}},
        {" 2000-01-01", false, {}},
        {"2000-01-01 ", false, {}},
        {"2000-01-01T00:00:00", false, {}},
        {"2000-01-01+15:00", false, {}},
        {"2000-01-01+05", false, {}},
        {"2000-01-01z", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        BrimDate2 date = kDateSentinel;
        const int state = BrimTypeCast::string2date(&date, c.psText);
        // Only acceptance is compared, so the tables do not fix which state a refused text
        // returns.
        EXPECT_EQ(state == brimColumnStateOk, c.bAccepted) << '"' << c.psText << '"';
        EXPECT_TRUE(date == (c.bAccepted ? c.date : kDateSentinel)) << '"' << c.psText << '"';
    }
}

// The last field of the record counts milliseconds, not digits: ".5" is 500 and ".05" is 50.
struct TimeCase {
    const char* psText;
    bool bAccepted;
    BrimTime2 time;
};

// Normalising subtracts the offset: 12:00 at +05:45 becomes 06:15. With no date to carry into, the
// result wraps within one day, so 00:30 at +01:00 is minus 30 minutes and reads 23:30. Hour 24 is
// allowed only when all that follows is zero, and that check must see the digits before
// truncation: "24:00:00.0001" would otherwise shrink to 0 milliseconds and pass.
TEST(TypeCastTest, TimeForms) {
    const TimeCase cases[] = {
        {"12:34:56", true, {12, 34, 56, 0}},
        {"00:00:00", true, {0, 0, 0, 0}},
        {"23:59:59", true, {23, 59, 59, 0}},
        {"00:00:01.5", true, {0, 0, 1, 500}},
        {"10:00:00.05", true, {10, 0, 0, 50}},
        {"10:00:00.123456", true, {10, 0, 0, 123}},
        {"10:00:00.9999", true, {10, 0, 0, 999}},  // truncated, never rounded up into the next second
        {"12:00:00Z", true, {12, 0, 0, 0}},
        {"12:00:00+05:45", true, {6, 15, 0, 0}},
        {"00:30:00+01:00", true, {23, 30, 0, 0}},      // wraps back over midnight
        {"23:30:00.25-01:00", true, {0, 30, 0, 250}},  // wraps forward
        // The end of a day is the next day's midnight.
        {"24:00:00", true, {0, 0, 0, 0}},
        {"24:00:00.000000", true, {0, 0, 0, 0}},
        {"24:00:00+01:00", true, {23, 0, 0, 0}},
        {"24:00:00Z", true, {0, 0, 0, 0}},
        {"24:00:01", false, {}},
        {"24:01:00", false, {}},
        {"24:00:00.001", false, {}},
        {"24:00:00.0001", false, {}},
        {"25:00:00", false, {}},
        {"23:60:00", false, {}},
        {"23:59:60", false, {}},
        {"12:00", false, {}},
        {"1:00:00", false, {}},
        {"12:00:00.", false, {}},
        {"12:00:00.Z", false, {}},
        {"12:00:00 ", false, {}},
        {"12:00:00z", false, {}},
        {"12:00:00+14:01", false, {}},
        {"12:00:00+1:00", false, {}},
        {"12:00:00+01:60", false, {}},
        {"Z", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        BrimTime2 time = kTimeSentinel;
        const int state = BrimTypeCast::string2time(&time, c.psText);
        EXPECT_EQ(state == brimColumnStateOk, c.bAccepted) << '"' << c.psText << '"';
        EXPECT_TRUE(time == (c.bAccepted ? c.time : kTimeSentinel)) << '"' << c.psText << '"';
    }
}

struct TimestampCase {
    const char* psText;
    bool bAccepted;
    BrimTimestamp2 timestamp;
};

// Here the offset does carry into the date: 23:30 at -01:00 is 24:30, which is 00:30 on the next
// day, through month, year and leap-day ends. Hour 24 combines with a zone too:
// 2000-01-01T24:00:00+01:00 is midnight of January 2 less one hour, so 23:00 on January 1. The
// year range applies to the normalised result, which is why a text whose own year is 65535 or 1
// can still be refused.
TEST(TypeCastTest, TimestampForms) {
    const TimestampCase cases[] = {
        {"2000-01-01T00:00:00", true, {2000, 1, 1, 0, 0, 0, 0}},
        {"2000-02-29T23:59:59.999", true, {2000, 2, 29, 23, 59, 59, 999}},
        {"2024-06-15T08:09:10.123456Z", true, {2024, 6, 15, 8, 9, 10, 123}},
        {"1999-12-31T23:30:00-01:00", true, {2000, 1, 1, 0, 30, 0, 0}},       // into the next year
        {"2000-01-01T00:30:15.5+01:00", true, {1999, 12, 31, 23, 30, 15, 500}},  // back into the last year
        {"2000-03-01T00:00:00+00:01", true, {2000, 2, 29, 23, 59, 0, 0}},    // leap day
        {"2001-03-01T00:00:00+00:01", true, {2001, 2, 28, 23, 59, 0, 0}},
        {"2024-04-30T20:00:00-14:00", true, {2024, 5, 1, 10, 0, 0, 0}},
        {"9999-12-31T23:59:59Z", true, {9999, 12, 31, 23, 59, 59, 0}},
        {"9999-12-31T23:00:00-01:00", true, {10000, 1, 1, 0, 0, 0, 0}},
        {"12345-06-07T08:09:10.5", true, {12345, 6, 7, 8, 9, 10, 500}},
        {"65535-12-31T23:00:00-01:00", false, {}},  // would be year 65536
        {"1999-12-31T24:00:00", true, {2000, 1, 1, 0, 0, 0, 0}},  // the end of a day
        {"2000-02-28T24:00:00.0", true, {2000, 2, 29, 0, 0, 0, 0}},
        {"2000-01-01T24:00:00+01:00", true, {2000, 1, 1, 23, 0, 0, 0}},
        {"65535-12-31T24:00:00", false, {}},
        {"2000-01-01T24:00:00.5", false, {}},
        {"2000-01-01T24:30:00", false, {}},
        {"0001-01-01T00:00:00+00:01", false, {}},  // would be year 0
        {"2001-02-29T00:00:00", false, {}},
        {"2000-01-01 00:00:00", false, {}},
        {"2000-01-01t00:00:00", false, {}},
        {"2000-01-01T", false, {}},
        {"2000-01-01", false, {}},
        {"2000-01-01T00:00:00+", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        BrimTimestamp2 timestamp = kTimestampSentinel;
        const int state = BrimTypeCast::string2timestamp(&timestamp, c.psText);
        EXPECT_EQ(state == brimColumnStateOk, c.bAccepted) << '"' << c.psText << '"';
        EXPECT_TRUE(timestamp == (c.bAccepted ? c.timestamp : kTimestampSentinel)) << '"' << c.psText << '"';
    }
}

// The null moves between the text and the record argument, so both positions are tried for parsers
// and for printers. Unlike the tables, these calls demand the exact state.
TEST(TypeCastTest, NullArgumentsAreInvalid) {
    BrimDate2 date{};
    BrimTime2 time{};
    BrimTimestamp2 timestamp{};
    char buffer[BRIM_DATE_TEXT_CAPACITY];
    EXPECT_EQ(BrimTypeCast::string2date(&date, nullptr), brimColumnStateInvalid);
    EXPECT_EQ(BrimTypeCast::string2time(nullptr, "12:00:00"), brimColumnStateInvalid);
    EXPECT_EQ(BrimTypeCast::string2timestamp(&timestamp, nullptr), brimColumnStateInvalid);
    EXPECT_EQ(BrimTypeCast::date2string(buffer, nullptr), brimColumnStateInvalid);
    EXPECT_EQ(BrimTypeCast::time2string(nullptr, &time), brimColumnStateInvalid);
}

TEST(TypeCastTest, PrintsAndParsesBack) {
    // One buffer serves all three kinds of record. The longest text printed here,
    // "65535-12-31T23:59:59.999", takes 24 characters and a terminator.
    char buffer[BRIM_DATE_TEXT_CAPACITY];
    const std::pair<BrimDate2, const char*> dates[] = {
        {{2000, 2, 29}, "2000-02-29"}, {{1, 1, 1}, "0001-01-01"}, {{9999, 12, 31}, "9999-12-31"},
        {{10000, 1, 1}, "10000-01-01"}, {{65535, 12, 31}, "65535-12-31"}};
    for (const auto& [date, text] : dates) {
        // A failed print ends the test here, so the parser is not handed a buffer without a good
        // text.
        ASSERT_EQ(BrimTypeCast::date2string(buffer, &date), brimColumnStateOk);
        EXPECT_STREQ(buffer, text);
        BrimDate2 back = kDateSentinel;
        ASSERT_EQ(BrimTypeCast::string2date(&back, buffer), brimColumnStateOk);
        EXPECT_TRUE(back == date) << text;
    }
    // A zero fraction is left out, any other is padded to three digits. Without the padding, 5
    // milliseconds would print as ".5" and come back as 500.
    const std::pair<BrimTime2, const char*> times[] = {
        {{1, 2, 3, 0}, "01:02:03"}, {{1, 2, 3, 5}, "01:02:03.005"}, {{23, 59, 59, 999}, "23:59:59.999"}};
    for (const auto& [time, text] : times) {
        ASSERT_EQ(BrimTypeCast::time2string(buffer, &time), brimColumnStateOk);
        EXPECT_STREQ(buffer, text);
        BrimTime2 back = kTimeSentinel;
        ASSERT_EQ(BrimTypeCast::string2time(&back, buffer), brimColumnStateOk);
        EXPECT_TRUE(back == time) << text;
    }
    // The printed text carries no zone, so parsing it back shifts nothing.
    const std::pair<BrimTimestamp2, const char*> timestamps[] = {
        {{2024, 6, 15, 8, 9, 10, 0}, "2024-06-15T08:09:10"},
        {{1, 1, 1, 0, 0, 0, 1}, "0001-01-01T00:00:00.001"},
        {{9999, 12, 31, 23, 59, 59, 999}, "9999-12-31T23:59:59.999"},
        {{65535, 12, 31, 23, 59, 59, 999}, "65535-12-31T23:59:59.999"}};
    for (const auto& [timestamp, text] : timestamps) {
        ASSERT_EQ(BrimTypeCast::timestamp2string(buffer, &timestamp), brimColumnStateOk);
        EXPECT_STREQ(buffer, text);
        BrimTimestamp2 back = kTimestampSentinel;
        ASSERT_EQ(BrimTypeCast::string2timestamp(&back, buffer), brimColumnStateOk);
        EXPECT_TRUE(back == timestamp) << text;
    }
}

// Each bad record breaks one field just past its range. Hour 24 is refused here although the
// parser accepts "24:00:00" as text, because parsing has already turned it into hour 0 before it
// reaches a record.
TEST(TypeCastTest, RecordsOutOfRangeAreNotPrinted) {
    char buffer[BRIM_DATE_TEXT_CAPACITY];
    for (const BrimDate2& date : {BrimDate2{2001, 2, 29}, BrimDate2{0, 1, 1},
                                  BrimDate2{2000, 13, 1}, BrimDate2{2000, 1, 0}}) {
        // Old content makes both mistakes visible: a printer that leaves the buffer alone, and one
        // that stops halfway through a text.
        std::strcpy(buffer, "old");
        EXPECT_EQ(BrimTypeCast::date2string(buffer, &date), brimColumnStateInvalid);
        EXPECT_STREQ(buffer, "");
    }
    for (const BrimTime2& time : {BrimTime2{24, 0, 0, 0}, BrimTime2{0, 60, 0, 0}, BrimTime2{0, 0, 60, 0},
                                  BrimTime2{0, 0, 0, 1000}}) {
        std::strcpy(buffer, "old");
        EXPECT_EQ(BrimTypeCast::time2string(buffer, &time), brimColumnStateInvalid);
        EXPECT_STREQ(buffer, "");
    }
    // 2023 has no February 29, so only the day is wrong. The next record uses 2024, where that day
    // exists, so its hour of 25 is the sole cause of refusal.
    const BrimTimestamp2 badDay{2023, 2, 29, 0, 0, 0, 0};
    const BrimTimestamp2 badHour{2024, 2, 29, 25, 0, 0, 0};
    EXPECT_EQ(BrimTypeCast::timestamp2string(buffer, &badDay), brimColumnStateInvalid);
    EXPECT_EQ(BrimTypeCast::timestamp2string(buffer, &badHour), brimColumnStateInvalid);
}

}  // namespace
