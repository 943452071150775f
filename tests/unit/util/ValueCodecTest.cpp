// The value codec: booleans by leading digit or catalogue word, numbers and dates delegated to
// the base library with the right error and type name on refusal, the zone letter of times,
// and the buffer and stream print forms.
#include "quillet/errors/XMLAException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "unit/util/UtilTestSupport.h"
#include "quillet/util/XMLAUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Checks that values survive the trip from text to value and back, and that refused input raises
// the right exception. Parsing tests compare fields or whole values, then feed the printed text
// back into the matching parser, so they don't fix the exact spelling of numbers and dates. Two
// kinds of failure are kept apart: bad text raises a library exception checked through the two
// helpers below, while a null pointer or an unprintable record raises BrimAssertError. The words
// for true and false come from the resource catalogue at entries 0 and 1, so no test spells them
// out.
const std::string kTrue = OrmetI18Nres::getChar(0);
const std::string kFalse = OrmetI18Nres::getChar(1);

// The parameter order matters, type name first and refused text second, because the whole list is
// compared. The function name must match the innermost frame of the back trace, so the exception
// has to be raised by the parser itself and not by a caller or callee.
void expectBadNumeric(const std::function<void()>& call, const char* psType, const char* psText,
                      const char* psFunction) {
    expectVexError(call, QUILLET_ERROR_BAD_NUMERIC_PARSE, {psType, psText}, psFunction);
}

// Date and time errors carry the text alone, with no type name, so one code serves dates, times
// and timestamps.
void expectBadDateTime(const std::function<void()>& call, const char* psText, const char* psFunction) {
    expectVexError(call, QUILLET_ERROR_BAD_DATETIME_PARSE, {psText}, psFunction);
}

TEST(XMLAValueCodecTest, ParseBoolDecidesByLeadingDigitThenWord) {
    const struct {
        std::string sText;
        int nExpected;
    } cases[] = {
        {"1", 1}, {"10", 1}, {"1x", 1}, {kTrue, 1}, {"0", 0}, {"0x", 0}, {"01", 0}, {kFalse, 0},
    };
    // Only the first character counts once it is 0 or 1: "10" is true and "01" is false, whatever
    // follows.
    for (const auto& c : cases) EXPECT_EQ(XMLAUtils::parseBool(c.sText.c_str(), nullptr), c.nExpected) << c.sText;

    std::string sCapitalised = kTrue;
    // The conversion to unsigned char is needed because toupper is undefined for negative char
    // values. The case relies on the catalogue word starting with a letter that has a different
    // upper-case form.
    sCapitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sCapitalised[0])));
    // Neither blanks nor case are forgiven: " 1" does not start with a digit, and the word with a
    // blank after it is not an exact match.
    for (const std::string& sBad : {std::string(), std::string(" 1"), sCapitalised, kTrue + " "}) {
        expectBadNumeric([&] { XMLAUtils::parseBool(sBad.c_str(), nullptr); }, "Boolean", sBad.c_str(),
                         "XMLAUtils::parseBool");
    }
    EXPECT_THROW(XMLAUtils::parseBool(nullptr, nullptr), BrimAssertError);
}

TEST(XMLAValueCodecTest, PrintBoolWritesTheCatalogueWords) {
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    int length = -1;
    // Any non-zero value counts as true, so 5 prints the same word as 1 would.
    XMLAUtils::printBool(5, buffer, &length);
    EXPECT_EQ(buffer, kTrue);
    EXPECT_EQ(length, static_cast<int>(kTrue.size()));
    // The length pointer is optional, but the buffer is not, as the last check of this test shows.
    XMLAUtils::printBool(0, buffer, nullptr);
    EXPECT_EQ(buffer, kFalse);
    // Parsing what was printed gives the value back.
    EXPECT_EQ(XMLAUtils::parseBool(buffer, nullptr), 0);
    EXPECT_THROW(XMLAUtils::printBool(1, nullptr, nullptr), BrimAssertError);
}

TEST(XMLAValueCodecTest, NumbersRoundTripThroughText) {
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    int length = -1;
    // The limits check that the buffer holds the longest text, sign included, and that the
    // minimum, whose magnitude doesn't fit a positive int32_t, can be parsed.
    for (int32_t value : {0, -1, 42, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        XMLAUtils::printInt32(value, buffer, &length);
        EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
        EXPECT_EQ(XMLAUtils::parseInt32(buffer, nullptr), value) << buffer;
    }
    for (int64_t value : {int64_t{0}, int64_t{-7}, std::numeric_limits<int64_t>::min(),
                          std::numeric_limits<int64_t>::max()}) {
        XMLAUtils::printInt64(value, buffer, &length);
        EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
        EXPECT_EQ(XMLAUtils::parseInt64(buffer, nullptr), value) << buffer;
    }
    // Equality is exact, so the printed text needs enough digits to identify one float. The last
    // two values are the largest finite float and one that rounds to the smallest subnormal.
    for (float value : {0.0f, -1.5f, 0.1f, 3.4028235e38f, 1e-45f}) {
        XMLAUtils::printFloat32(value, buffer, &length);
        EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
        EXPECT_EQ(XMLAUtils::parseFloat32(buffer, nullptr), value) << buffer;
    }
    // The same demand for doubles, where 1.0 / 3.0 needs up to 17 significant digits to come back
    // unchanged.
    for (double value : {0.0, -2.25, 0.1, 1.0 / 3.0, 1.7976931348623157e308, 5e-324}) {
        XMLAUtils::printFloat64(value, buffer, &length);
        EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
        EXPECT_EQ(XMLAUtils::parseFloat64(buffer, nullptr), value) << buffer;
    }
}

TEST(XMLAValueCodecTest, RefusedNumbersRaiseWithTheirTypeName) {
    expectBadNumeric([] { XMLAUtils::parseInt32("12x", nullptr); }, "Int32", "12x", "XMLAUtils::parseInt32");
    // One above the int32_t maximum of 2147483647: overflow is refused, neither wrapped nor
    // clamped.
    expectBadNumeric([] { XMLAUtils::parseInt32("2147483648", nullptr); }, "Int32", "2147483648",
                     "XMLAUtils::parseInt32");
    // A leading blank is refused, although strtoll would skip it.
    expectBadNumeric([] { XMLAUtils::parseInt64(" 1", nullptr); }, "Int64", " 1", "XMLAUtils::parseInt64");
    // Empty text is an error and does not read as zero.
    expectBadNumeric([] { XMLAUtils::parseFloat32("", nullptr); }, "Float32", "", "XMLAUtils::parseFloat32");
    expectBadNumeric([] { XMLAUtils::parseFloat64("1.5.2", nullptr); }, "Float64", "1.5.2",
                     "XMLAUtils::parseFloat64");
}

TEST(XMLAValueCodecTest, DatesTimesAndTimestampsRoundTripThroughText) {
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    int length = -1;

    // 2024 is a leap year, so 29 February is accepted; the same day in 2023 is refused in a later
    // test.
    const BrimDate2 date = XMLAUtils::parseDate2("2024-02-29", nullptr);
    EXPECT_EQ(date.year, 2024);
    EXPECT_EQ(date.month, 2);
    EXPECT_EQ(date.day, 29);
    XMLAUtils::printDate2(date, buffer, &length);
    EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
    const BrimDate2 dateAgain = XMLAUtils::parseDate2(buffer, nullptr);
    EXPECT_EQ(std::memcmp(&date, &dateAgain, sizeof date), 0);

    const BrimTime2 time = XMLAUtils::parseTime2("23:59:59.999", nullptr);
    EXPECT_EQ(time.hour, 23);
    // The fraction counts thousandths of a second, so ".999" is stored as 999.
    EXPECT_EQ(time.fraction, 999u);
    XMLAUtils::printTime2(time, buffer, &length);
    EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
    const BrimTime2 timeAgain = XMLAUtils::parseTime2(buffer, nullptr);
    EXPECT_EQ(timeAgain.hour, time.hour);
    EXPECT_EQ(timeAgain.minute, time.minute);
    EXPECT_EQ(timeAgain.second, time.second);
    EXPECT_EQ(timeAgain.fraction, time.fraction);

    const BrimTimestamp2 stamp = XMLAUtils::parseTimestamp2("2000-01-01T18:30:05.250", nullptr);
    EXPECT_EQ(stamp.year, 2000);
    EXPECT_EQ(stamp.minute, 30);
    EXPECT_EQ(stamp.fraction, 250u);
    XMLAUtils::printTimestamp2(stamp, buffer, &length);
    EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
    const BrimTimestamp2 stampAgain = XMLAUtils::parseTimestamp2(buffer, nullptr);
    EXPECT_EQ(stampAgain.year, stamp.year);
    EXPECT_EQ(stampAgain.day, stamp.day);
    EXPECT_EQ(stampAgain.hour, stamp.hour);
    EXPECT_EQ(stampAgain.fraction, stamp.fraction);
}

TEST(XMLAValueCodecTest, TimesDropOneTrailingZoneLetter) {
    // The letter is dropped in either case and doesn't shift the time: the hour stays 8.
    for (const char* psText : {"08:15:30Z", "08:15:30z"}) {
        const BrimTime2 time = XMLAUtils::parseTime2(psText, nullptr);
        EXPECT_EQ(time.hour, 8) << psText;
        EXPECT_EQ(time.minute, 15);
        EXPECT_EQ(time.second, 30);
        EXPECT_EQ(time.fraction, 0u);
    }
    expectBadDateTime([] { XMLAUtils::parseTime2("", nullptr); }, "", "XMLAUtils::parseTime2");
    // The error names the text that was actually refused, without the zone letter.
    expectBadDateTime([] { XMLAUtils::parseTime2("Z", nullptr); }, "", "XMLAUtils::parseTime2");
    // The letter goes first, then hour 25 is refused, so the error holds "25:00:00" without the Z.
    expectBadDateTime([] { XMLAUtils::parseTime2("25:00:00Z", nullptr); }, "25:00:00", "XMLAUtils::parseTime2");
    EXPECT_THROW(XMLAUtils::parseTime2(nullptr, nullptr), BrimAssertError);
}

TEST(XMLAValueCodecTest, RefusedDatesRaiseWithTheText) {
    expectBadDateTime([] { XMLAUtils::parseDate2("2023-02-29", nullptr); }, "2023-02-29", "XMLAUtils::parseDate2");
    // Date and time must be joined by a T; a blank in its place is refused.
    expectBadDateTime([] { XMLAUtils::parseTimestamp2("2000-01-01 10:00:00", nullptr); }, "2000-01-01 10:00:00",
                      "XMLAUtils::parseTimestamp2");
    EXPECT_THROW(XMLAUtils::parseDate2(nullptr, nullptr), BrimAssertError);
    EXPECT_THROW(XMLAUtils::parseTimestamp2(nullptr, nullptr), BrimAssertError);
}

TEST(XMLAValueCodecTest, UnprintableRecordIsAnAssertionError) {
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    // Month 13 can't be formatted, and printing reports this as an assertion error, not as the
    // date error that parsing raises.
    const BrimDate2 badDate{2020, 13, 1};
    EXPECT_THROW(XMLAUtils::printDate2(badDate, buffer, nullptr), BrimAssertError);
    // The time itself is valid, so only the null buffer can cause the exception.
    const BrimTime2 time{1, 2, 3, 4};
    EXPECT_THROW(XMLAUtils::printTime2(time, nullptr, nullptr), BrimAssertError);
}

TEST(XMLAValueCodecTest, StreamFormsWriteTheBufferTextInOnePiece) {
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    // The stream stores one piece per write call, so five pieces for five values show that each
    // value is written in a single call.
    RecordingStream stream;
    XMLAUtils::printBool(1, stream);
    XMLAUtils::printInt32(-12, stream);
    // The value 1099511627776 exceeds 32 bits, so a narrowed value would show. The int64_t operand
    // is needed because shifting a 32-bit int by 40 is undefined.
    XMLAUtils::printInt64(int64_t{1} << 40, stream);
    XMLAUtils::printFloat32(0.5f, stream);
    XMLAUtils::printFloat64(0.1, stream);
    // Asserted, not just expected, because the checks below index the pieces.
    ASSERT_EQ(stream.m_vPieces.size(), 5u);
    EXPECT_EQ(stream.m_vPieces[0], kTrue);
    XMLAUtils::printInt32(-12, buffer, nullptr);
    EXPECT_EQ(stream.m_vPieces[1], buffer);
    XMLAUtils::printInt64(int64_t{1} << 40, buffer, nullptr);
    EXPECT_EQ(stream.m_vPieces[2], buffer);
    XMLAUtils::printFloat32(0.5f, buffer, nullptr);
    EXPECT_EQ(stream.m_vPieces[3], buffer);
    XMLAUtils::printFloat64(0.1, buffer, nullptr);
    EXPECT_EQ(stream.m_vPieces[4], buffer);
}

}  // namespace
