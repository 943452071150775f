// Character-set conversion over ICU: round trips, refusal instead of substitution, the
// truncation report that lets callers grow their buffer, and unknown encodings.
#include "quillet/platform/base/I18NConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Converts text between UTF-16 and named encodings in both directions and checks three things
// together: the returned length, the status and the content of the target buffer. The length
// leaves out the terminator, which needs room of its own. A target that is too small still yields
// the needed length, while unconvertible text yields zero. The tests often preset the status or
// the buffer to a value the call must overwrite, so that a leftover cannot pass for a result.
// Several reuse one converter to show that no state survives a call.
TEST(I18NConverterTest, Utf8BothWays) {
    I18NConverter converter("UTF-8");
    const std::u16string text = u"Z\u00FCrich \u20AC \U0001F600";
    const std::string utf8 = "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80";
    char bytes[64];
    // Starting from an error value proves that the call itself writes I18N_SUCCESS.
    I18NErrorCodes status = I18N_FORMAT_ERROR;
    // The 11 UTF-16 units become 16 bytes: two for the u-umlaut, three for the euro sign, four for
    // the emoji, which is a surrogate pair in UTF-16, and one for each of the seven ASCII
    // characters.
    EXPECT_EQ(converter.fromUnicode(bytes, sizeof bytes, text.c_str(), &status), static_cast<int32_t>(utf8.size()));
    EXPECT_EQ(status, I18N_SUCCESS);
    EXPECT_EQ(std::string(bytes), utf8);

    char16_t units[64];
    // The capacity counts char16_t units, not bytes. A source length of -1 means that the text
    // runs up to its terminator.
    EXPECT_EQ(converter.toUnicode(units, 64, utf8.c_str(), -1, &status), static_cast<int32_t>(text.size()));
    EXPECT_EQ(status, I18N_SUCCESS);
    EXPECT_EQ(std::u16string(units), text);
    EXPECT_STREQ(converter.getEncoding(), "UTF-8");
}

TEST(I18NConverterTest, ExplicitLengthsStopEarly) {
    I18NConverter converter("ISO-8859-1");
    char bytes[8];
    I18NErrorCodes status = I18N_FORMAT_ERROR;
    // Four units take in the accented letter and leave out the final "s". In ISO-8859-1 that
    // letter is the single byte E9, so the result is four bytes.
    EXPECT_EQ(converter.fromUnicode(bytes, sizeof bytes, u"caf\u00E9s", 4, &status), 4);
    EXPECT_EQ(status, I18N_SUCCESS);
    EXPECT_STREQ(bytes, "caf\xE9");
    char16_t units[8];
    EXPECT_EQ(converter.toUnicode(units, 8, "caf\xE9s", 4, &status), 4);
    EXPECT_EQ(std::u16string(units), u"caf\u00E9");
}

TEST(I18NConverterTest, UnconvertibleTextFailsWithoutSubstitution) {
    const struct {
        const char* psEncoding;
        std::u16string sText;
    } cases[] = {
        {"ISO-8859-1", u"price \u20AC"},                       // not in the character set
        {"UTF-8", std::u16string(u"a") + char16_t(0xD800) + u"b"},  // lead surrogate alone
        {"UTF-8", std::u16string(u"a") + char16_t(0xD800)},         // lead surrogate at the end
        {"UTF-8", std::u16string(u"a") + char16_t(0xDC00) + u"b"},  // trail surrogate alone
    };
    for (const auto& c : cases) {
        I18NConverter converter(c.psEncoding);
        // The old content must be gone after the failure: the call has to write a terminator at
        // the front even though it converts nothing.
        char bytes[32] = "old";
        I18NErrorCodes status = I18N_SUCCESS;
        EXPECT_EQ(converter.fromUnicode(bytes, sizeof bytes, c.sText.c_str(), &status), 0);
        EXPECT_EQ(status, I18N_CONVERSION_ERROR) << c.psEncoding;
        EXPECT_STREQ(bytes, "");
        // The failure leaves nothing behind in the converter.
        EXPECT_EQ(converter.fromUnicode(bytes, sizeof bytes, u"ok", &status), 2);
        EXPECT_EQ(status, I18N_SUCCESS);
        EXPECT_STREQ(bytes, "ok");
    }
    I18NConverter converter("UTF-8");
    char16_t units[8];
    I18NErrorCodes status = I18N_SUCCESS;
    // The inputs are a byte that cannot occur in UTF-8, a lead byte cut off by the end of the
    // text, and an overlong form of the zero character. The first literal is split because "B"
    // would otherwise be read as part of the hex escape.
    for (const char* psBad : {"A\xFF" "B", "A\xC3", "\xC0\x80"}) {
        EXPECT_EQ(converter.toUnicode(units, 8, psBad, -1, &status), 0);
        EXPECT_EQ(status, I18N_CONVERSION_ERROR) << psBad;
    }
}

TEST(I18NConverterTest, SmallTargetReportsTruncationAndNeededLength) {
    I18NConverter converter("UTF-8");
    char bytes[8];
    I18NErrorCodes status = I18N_SUCCESS;
    // Three bytes of text fit into three bytes only without the terminator: still truncated.
    for (int32_t capacity : {0, 2, 3}) {
        // Capacity 0 goes with a null target, which lets a caller ask for the size first. "A"
        // takes one byte and the accented letter two, so the answer is 3 whatever the capacity,
        // and a buffer of 3 + 1 bytes is enough.
        EXPECT_EQ(converter.fromUnicode(capacity == 0 ? nullptr : bytes, capacity, u"A\u00E9", &status), 3);
        EXPECT_EQ(status, I18N_CONVERSION_TRUNCATED_ERROR) << capacity;
    }
    EXPECT_EQ(converter.fromUnicode(bytes, 4, u"A\u00E9", &status), 3);
    EXPECT_EQ(status, I18N_SUCCESS);
    EXPECT_STREQ(bytes, "A\xC3\xA9");

    char16_t units[2];
    EXPECT_EQ(converter.toUnicode(units, 2, "abc", 3, &status), 3);
    EXPECT_EQ(status, I18N_CONVERSION_TRUNCATED_ERROR);
}

// UTF-8 output copies ASCII runs itself and hands the rest to ICU: the report must not depend on
// where the text stops being ASCII or where the target ends.
TEST(I18NConverterTest, AsciiAndMixedTextAtTheTargetsEdge) {
    // A row fits when the capacity is at least nResult + 1. For "ab" and an accented letter the
    // result is 4, so capacity 5 succeeds and 4 is truncated. With capacity 2 the ASCII run alone
    // fills the target, yet the report must still count the whole text.
    const struct {
        std::u16string sText;
        int32_t nSourceLength;
        int32_t nCapacity;
        int32_t nResult;
        I18NErrorCodes eStatus;
        std::string sBytes;
    } cases[] = {
        {u"abc", -1, 4, 3, I18N_SUCCESS, "abc"},
        {u"abc", -1, 3, 3, I18N_CONVERSION_TRUNCATED_ERROR, ""},
        {u"abc", -1, 0, 3, I18N_CONVERSION_TRUNCATED_ERROR, ""},
        {u"abcdef", 3, 4, 3, I18N_SUCCESS, "abc"},
        {u"abc", 3, 3, 3, I18N_CONVERSION_TRUNCATED_ERROR, ""},
        {std::u16string(u"a\0b", 3), 3, 8, 3, I18N_SUCCESS, std::string("a\0b", 3)},
        {u"ab\u00E9", -1, 5, 4, I18N_SUCCESS, "ab\xC3\xA9"},
        {u"ab\u00E9", -1, 4, 4, I18N_CONVERSION_TRUNCATED_ERROR, ""},
        {u"ab\u00E9", -1, 2, 4, I18N_CONVERSION_TRUNCATED_ERROR, ""},
        {u"ab\u00E9cd", 4, 8, 5, I18N_SUCCESS, "ab\xC3\xA9" "c"},
        {u"\u00E9ab", -1, 8, 4, I18N_SUCCESS, "\xC3\xA9" "ab"},
    };
    I18NConverter converter("UTF-8");
    for (const auto& c : cases) {
        char bytes[16];
        // With the buffer full of "x", a zero byte found later must have been written by this
        // call.
        std::fill(std::begin(bytes), std::end(bytes), 'x');
        I18NErrorCodes status = I18N_FORMAT_ERROR;
        // A negative length in the table selects the overload without a length argument. The null
        // target for capacity 0 is needed only in that branch, since the rows with an explicit
        // length have room for at least three bytes.
        const int32_t nResult = c.nSourceLength < 0
                                    ? converter.fromUnicode(c.nCapacity == 0 ? nullptr : bytes, c.nCapacity,
                                                            c.sText.c_str(), &status)
                                    : converter.fromUnicode(bytes, c.nCapacity, c.sText.c_str(), c.nSourceLength,
                                                            &status);
        const std::string sCase = std::to_string(c.nCapacity) + " bytes for " + std::to_string(c.sText.size()) + " units";
        EXPECT_EQ(nResult, c.nResult) << sCase;
        EXPECT_EQ(status, c.eStatus) << sCase;
        if (c.eStatus == I18N_SUCCESS) {
            // The string is built from the returned length because one row contains a zero
            // character in the middle, where reading up to a terminator would stop after "a".
            EXPECT_EQ(std::string(bytes, static_cast<size_t>(nResult)), c.sBytes) << sCase;
            EXPECT_EQ(bytes[nResult], '\0') << sCase;
        } else if (c.nCapacity > 0) {
            // A truncated target must read as an empty string, not as the part that happened to
            // fit. With capacity 0 there is no byte to check.
            EXPECT_EQ(bytes[0], '\0') << sCase;
        }
    }
}

TEST(I18NConverterTest, StatefulEncodingStartsAfreshEveryCall) {
    // This encoding switches character sets with escape sequences, so its converter carries a mode
    // along. If the mode left by the first call survived, the second could omit the opening escape
    // and give different bytes.
    I18NConverter converter("ISO-2022-JP");
    char first[32];
    char second[32];
    I18NErrorCodes status = I18N_FORMAT_ERROR;
    const int32_t length = converter.fromUnicode(first, sizeof first, u"\u65E5\u672C", &status);
    ASSERT_EQ(status, I18N_SUCCESS);
    EXPECT_EQ(converter.fromUnicode(second, sizeof second, u"\u65E5\u672C", &status), length);
    EXPECT_STREQ(second, first);
}

TEST(I18NConverterTest, UnknownEncodingAndBadArgumentsAreReported) {
    // Construction succeeds with an unknown name and keeps it for getEncoding; the error surfaces
    // at conversion, in both directions.
    I18NConverter unknown("no-such-encoding");
    EXPECT_STREQ(unknown.getEncoding(), "no-such-encoding");
    char bytes[8] = "old";
    char16_t units[8];
    I18NErrorCodes status = I18N_SUCCESS;
    EXPECT_EQ(unknown.fromUnicode(bytes, sizeof bytes, u"a", &status), 0);
    EXPECT_EQ(status, I18N_INVALID_ENCODING);
    EXPECT_STREQ(bytes, "");
    // The status already holds the expected error from the call before, so it is cleared to make
    // the next check meaningful.
    status = I18N_SUCCESS;
    unknown.toUnicode(units, 8, "a", 1, &status);
    EXPECT_EQ(status, I18N_INVALID_ENCODING);

    // A null name selects UTF-8.
    I18NConverter utf8(nullptr);
    EXPECT_STREQ(utf8.getEncoding(), "UTF-8");
    utf8.fromUnicode(bytes, sizeof bytes, nullptr, &status);
    EXPECT_EQ(status, I18N_INVALID_PARAMETER_ERROR);
    utf8.fromUnicode(bytes, -1, u"a", &status);
    EXPECT_EQ(status, I18N_INVALID_PARAMETER_ERROR);
}

}  // namespace
