// Base-62 indices of the concise response's string dictionary: the digit alphabet, the 32-bit
// wrap-around of decoding, and the negative results that mark texts that do not decode.
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/util/XMLAUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Two table tests pin fixed texts and numbers in each direction, and the last test sends values
// through encodeBase62 and back through decodeBase62. Digits run 0-9, a-z, A-Z, so 61 is "Z" and
// 62 is "10". The encoder writes into the caller's buffer and answers a negative value with an
// empty text; both functions raise an assertion on a null pointer.
TEST(XMLABase62Test, EncodeTable) {
    const struct {
        int32_t nValue;
        const char* psText;
    } table[] = {
        {0, "0"},    {9, "9"},       {10, "a"},           {35, "z"},      {36, "A"},
        {61, "Z"},   {62, "10"},     {3843, "ZZ"},        {3844, "100"},  {2147483647, "2lkCB1"},
        {-5, ""},    {std::numeric_limits<int32_t>::min(), ""},
    };
    for (const auto& entry : table) {
        // Six digits and the terminator are enough, since 2147483647 lies below 62^6. The x
        // filling shows a terminator that was not written.
        char buffer[7] = "xxxxxx";
        XMLAUtils::encodeBase62(entry.nValue, buffer);
        EXPECT_STREQ(buffer, entry.psText) << entry.nValue;
    }
    EXPECT_THROW(XMLAUtils::encodeBase62(1, nullptr), BrimAssertError);
}

TEST(XMLABase62Test, DecodeTable) {
    const struct {
        const char* psText;
        int32_t nValue;
    } table[] = {
        {"", 0},
        {"0", 0},
        {"Z", 61},
        {"10", 62},
        {"000010", 62},
        {"2lkCB1", 2147483647},
        {"2lkCB2", std::numeric_limits<int32_t>::min()},  // wraps modulo 2^32
        {"1000000", 965660736},                           // seven digits: 62^6 modulo 2^32
        {"12345678", -1},                                 // eight are refused
        {"1-", -2},
        {"a b", -2},
        {"\xC3\xA9", -2},
    };
    for (const auto& entry : table) {
        EXPECT_EQ(XMLAUtils::decodeBase62(entry.psText), entry.nValue) << entry.psText;
    }
    EXPECT_THROW(XMLAUtils::decodeBase62(nullptr), BrimAssertError);
}

TEST(XMLABase62Test, EveryEncodedValueDecodesBack) {
    char buffer[7];
    // The steps 0, 3, 24, 171 and so on reach every text length; the 64-bit counter lets the last
    // step pass the int32_t limit without overflow.
    for (int64_t value = 0; value <= std::numeric_limits<int32_t>::max(); value = value * 7 + 3) {
        XMLAUtils::encodeBase62(static_cast<int32_t>(value), buffer);
        EXPECT_EQ(XMLAUtils::decodeBase62(buffer), value) << buffer;
    }
}

}  // namespace
