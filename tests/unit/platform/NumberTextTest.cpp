// Number text: which texts each parse accepts, and that every print parses back to the very
// same value (bit for bit, so -0 and denormals count).
#include "quillet/platform/base/internal/BrimNumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

// One row of a parse table: the text, whether the parse takes it, and the value it must give.
// nValue is read only where bAccepted is true, so the 0 in the refused rows is never compared.
template <typename T>
struct ParseCase {
    const char* psText;
    bool bAccepted;
    T nValue;
};

TEST(NumberTextTest, Int32Forms) {
    // Range ends are tested on both sides: 2147483647 is taken, 2147483648 is refused and neither
    // wraps nor clamps. The text of twenty nines does not fit 64 bits either, so reading into a
    // wider integer and then checking the range would not be enough to refuse it.
    const ParseCase<int32_t> cases[] = {
        {"0", true, 0},
        {"+5", true, 5},
        {"-17", true, -17},
        {"007", true, 7},
        {"2147483647", true, std::numeric_limits<int32_t>::max()},
        {"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"++1", false, 0},
        {"1.0", false, 0},
        {"1e3", false, 0},
        {"0x10", false, 0},
        {"12a", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 42, so this start value shows both faults: an accepted text whose result
        // was not written, and a refused text that changed the output. Starting from 0 would hide
        // the first for "0".
        int32_t value = 42;
        EXPECT_EQ(asciiToInt32(c.psText, &value) != 0, c.bAccepted) << '"' << c.psText << '"';
        EXPECT_EQ(value, c.bAccepted ? c.nValue : 42) << '"' << c.psText << '"';  // untouched on failure
    }
    int32_t value = 0;
    EXPECT_EQ(asciiToInt32(nullptr, &value), 0);
}

TEST(NumberTextTest, Int64Forms) {
    // 2147483648 is one past the 32-bit maximum and must be taken here, while the 64-bit limits
    // are refused from one step beyond.
    const ParseCase<int64_t> cases[] = {
        {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
        {"+2147483648", true, 2147483648LL},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"", false, 0},
        {"\t1", false, 0},
    };
    for (const auto& c : cases) {
        int64_t value = 42;
        EXPECT_EQ(asciiToInt64(c.psText, &value) != 0, c.bAccepted) << '"' << c.psText << '"';
        EXPECT_EQ(value, c.bAccepted ? c.nValue : 42) << '"' << c.psText << '"';
    }
    int64_t value = 0;
    EXPECT_EQ(asciiToInt64(nullptr, &value), 0);
}

TEST(NumberTextTest, Float64Forms) {
    const double inf = std::numeric_limits<double>::infinity();
    // The range is judged on the whole value, not on the exponent as written: "1000e306" is 1e309
    // and is refused although 1e306 fits, and "0.0001e-330" is 1e-334, which rounds to zero.
    const ParseCase<double> cases[] = {
        {"1", true, 1.0},
        {"+5", true, 5.0},
        {"1.", true, 1.0},
        {".5", true, 0.5},
        {"-.5", true, -0.5},
        {"1.5E-3", true, 0.0015},
        {"1.5e+3", true, 1500.0},
        {"1e300", true, 1e300},
        {"0.1", true, 0.1},
        {"-0", true, -0.0},
        {"4.9406564584124654e-324", true, std::numeric_limits<double>::denorm_min()},
        {"INF", true, inf},
        {"+INF", true, inf},
        {"-INF", true, -inf},
        {"Infinity", true, inf},
        {"+Infinity", true, inf},
        {"-Infinity", true, -inf},
        {"1e400", false, 0},
        {"-1e400", false, 0},
        // Below the smallest denormal a value rounds to zero; above the largest double it is refused.
        {"1e-400", true, 0.0},
        {"-1e-400", true, -0.0},
        {"123e-500", true, 0.0},
        {"0.0001e-330", true, 0.0},
        {"0.0001e400", false, 0},
        {"1000e306", false, 0},
        {"inf", false, 0},
        {"infinity", false, 0},
        {"INFINITY", false, 0},
        {"Infinity ", false, 0},
        {"nan", false, 0},
        {"-NaN", false, 0},
        {"", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {".", false, 0},
        {"1e", false, 0},
        {"e5", false, 0},
        {"+-1", false, 0},
        {"0x1p3", false, 0},
        {"1,5", false, 0},
    };
    for (const auto& c : cases) {
        double value = 42;
        EXPECT_EQ(asciiToFloat64(c.psText, &value) != 0, c.bAccepted) << '"' << c.psText << '"';
        // Both branches give a double, so the 42 of a refused row has the same bytes as the start
        // value. The bytes are compared because == holds 0.0 and -0.0 equal and would let "-0"
        // lose its sign.
        const double expected = c.bAccepted ? c.nValue : 42;
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << '"' << c.psText << "\" gave " << value;
    }
    // NaN has no row in the table: it is unequal to itself and has many bit patterns, so only
    // isnan can judge it.
    double nan = 0;
    EXPECT_NE(asciiToFloat64("NaN", &nan), 0);
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(asciiToFloat64(nullptr, &nan), 0);
}

// Plain decimals, read without from_chars, give from_chars' value bit for bit: every length of
// digits up to where the shortcut ends and beyond, with the point anywhere and either sign.
TEST(NumberTextTest, PlainDecimalsReadAsFromChars) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    uint64_t nState = 0x9e3779b97f4a7c15u;
    const auto next = [&nState] {
        nState = nState * 6364136223846793005u + 1442695040888963407u;
        // The low bits are dropped because they are the least random: multiplier and increment are
        // both odd, so the lowest bit of the state simply flips on each call, and next() % 2 would
        // alternate.
        return nState >> 11;
    };
    for (int nDigits = 1; nDigits <= 18; ++nDigits) {
        for (int nRound = 0; nRound < 2000; ++nRound) {
            std::string sText = next() % 2 == 0 ? "" : "-";
            const size_t nSign = sText.size();
            for (int i = 0; i < nDigits; ++i) sText += static_cast<char>('0' + next() % 10);
            // There are nDigits + 1 places for the point, counted from behind the sign. For "-12"
            // they give "-.12", "-1.2" and "-12.", so a point with no digit before or after it is
            // covered too.
            sText.insert(nSign + next() % (static_cast<size_t>(nDigits) + 1), ".");
            if (sText.size() == nSign + 1) continue;
            double value = 0;
            double expected = 0;
            ASSERT_NE(asciiToFloat64(sText.c_str(), &value), 0) << sText;
            // from_chars takes a leading minus but no plus, which is why the texts above carry
            // only "-" or no sign.
            std::from_chars(sText.data(), sText.data() + sText.size(), expected);
            ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << sText << " gave " << value;
        }
    }
}

TEST(NumberTextTest, Float32Forms) {
    // The limits are those of float, not double: "3.5e38" lies just above the largest float and is
    // refused though a double holds it, and "1e-50" lies below the smallest float denormal and
    // becomes zero.
    const ParseCase<float> cases[] = {
        {"0.1", true, 0.1f},
        {"3.4028235e38", true, std::numeric_limits<float>::max()},
        {"1.4e-45", true, std::numeric_limits<float>::denorm_min()},
        {"-INF", true, -std::numeric_limits<float>::infinity()},
        {"3.5e38", false, 0},
        {"1e39", false, 0},
        {"1e-50", true, 0.0f},
        {" 1", false, 0},
    };
    for (const auto& c : cases) {
        float value = 42;
        EXPECT_EQ(asciiToFloat32(c.psText, &value) != 0, c.bAccepted) << '"' << c.psText << '"';
        EXPECT_EQ(value, c.bAccepted ? c.nValue : 42.0f) << '"' << c.psText << '"';
    }
}

TEST(NumberTextTest, IntegerPrintsRoundTrip) {
    char buffer[BRIM_NUMBER_TEXT_CAPACITY];
    // The minimum is written as -2147483647 - 1 because the minus is applied after the literal is
    // read, and 2147483648 alone does not fit a 32-bit int.
    for (int32_t n : {0, 1, -1, 2147483647, static_cast<int32_t>(-2147483647 - 1)}) {
        const int length = int32ToAscii(buffer, n);
        // The returned length leaves out the closing NUL, which the print must write itself.
        EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
        EXPECT_EQ(buffer, std::to_string(n));
        int32_t back = 42;
        ASSERT_NE(asciiToInt32(buffer, &back), 0) << buffer;
        EXPECT_EQ(back, n);
    }
    using L = std::numeric_limits<int64_t>;
    for (int64_t n : {int64_t{0}, int64_t{-1}, L::max(), L::min()}) {
        const int length = int64ToAscii(buffer, n);
        EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
        EXPECT_EQ(buffer, std::to_string(n));
        int64_t back = 42;
        ASSERT_NE(asciiToInt64(buffer, &back), 0) << buffer;
        EXPECT_EQ(back, n);
    }
}

// Prints value, parses the text back and compares the bytes, so a lost sign of zero fails. A
// failed ASSERT leaves only this helper, and the caller's loop goes on with its next value. NaN
// does not belong here, since its bits need not survive.
template <typename T>
void expectRoundTrip(T value, int (*print)(char*, T), int (*parse)(const char*, T*)) {
    char buffer[BRIM_NUMBER_TEXT_CAPACITY];
    // Filled with 'x' so that the end strlen finds was written by print and is not a zero left in
    // the buffer.
    std::memset(buffer, 'x', sizeof buffer);
    const int length = print(buffer, value);
    // Strictly less, because the closing NUL needs a place as well.
    ASSERT_LT(length, BRIM_NUMBER_TEXT_CAPACITY);
    EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
    T back = 42;
    ASSERT_NE(parse(buffer, &back), 0) << buffer;
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << buffer;
}

TEST(NumberTextTest, FloatingPrintsRoundTrip) {
    using D = std::numeric_limits<double>;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the literal is already rounded to
    // 9007199254740992, and that stored value is what must come back.
    for (double x : {0.0, -0.0, 1.0, -1.0, 0.1, 1e300, -1e300, 1.0 / 3.0, 123456789.123456789, 9007199254740993.0,
                     D::max(), D::lowest(), D::min(), D::denorm_min(), -D::denorm_min(), D::infinity(),
                     -D::infinity()}) {
        expectRoundTrip<double>(x, float64ToAscii, asciiToFloat64);
    }
    using F = std::numeric_limits<float>;
    // 16777217 is the same case for float: 2^24 + 1 is stored as 16777216.
    for (float x : {0.0f, -0.0f, 0.1f, -2.5f, 16777217.0f, F::max(), F::lowest(), F::min(), F::denorm_min(),
                    F::infinity(), -F::infinity()}) {
        expectRoundTrip<float>(x, float32ToAscii, asciiToFloat32);
    }
}

TEST(NumberTextTest, FloatingPrintsAreShortest) {
    char buffer[BRIM_NUMBER_TEXT_CAPACITY];
    float64ToAscii(buffer, 0.1);
    EXPECT_STREQ(buffer, "0.1");
    float32ToAscii(buffer, 0.1f);
    EXPECT_STREQ(buffer, "0.1");  // not the double expansion 0.10000000149011612
    float64ToAscii(buffer, -0.0);
    EXPECT_STREQ(buffer, "-0");
    // The spelling matters: the parse takes "-INF" but refuses "inf" in lower case, so a print in
    // another case would not read back.
    float64ToAscii(buffer, -std::numeric_limits<double>::infinity());
    EXPECT_STREQ(buffer, "-INF");
    EXPECT_EQ(float64ToAscii(buffer, std::numeric_limits<double>::quiet_NaN()), 3);
    EXPECT_STREQ(buffer, "NaN");
    double nan = 0;
    // Reads the "NaN" still in the buffer from the print above, which closes the round trip that
    // the byte comparison cannot cover.
    EXPECT_NE(asciiToFloat64(buffer, &nan), 0);
    EXPECT_TRUE(std::isnan(nan));
}

}  // namespace
