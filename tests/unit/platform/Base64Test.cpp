// Base64 with the standard alphabet and padding: the RFC 4648 test vectors, the Basic
// authorisation example and bytes that use the last two alphabet characters.
#include "quillet/platform/base/internal/BrimBase64.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BrimBase64Test, StandardVectors) {
    const struct {
        const char* psInput;
        const char* psEncoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrimBase64Encode(c.psInput, std::strlen(c.psInput)), c.psEncoded) << c.psInput;
    }
}

TEST(BrimBase64Test, BinaryBytes) {
    const unsigned char bytes[] = {0xFB, 0xFF, 0xBF, 0x00, 0xFF};
    EXPECT_EQ(BrimBase64Encode(bytes, 3), "+/+/");
    EXPECT_EQ(BrimBase64Encode(bytes, sizeof bytes), "+/+/AP8=");
}

}  // namespace
