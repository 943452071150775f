#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/util/XMLAUtils.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char kBase62Digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr uint32_t kBase = 62;
// Longest text decoded; six digits already cover every positive 32-bit value.
constexpr size_t kMaxDigits = 7;

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 36;
    return -1;
}

}  // namespace

void XMLAUtils::encodeBase62(int32_t value, char* pOutBuf) {
    Brim_ASSERT(nullptr != pOutBuf);
    pOutBuf[0] = '\0';
    if (value < 0) return;
    if (value == 0) {
        pOutBuf[0] = '0';
        pOutBuf[1] = '\0';
        return;
    }
    // Digits come out least significant first; collect them, then write them reversed.
    char reversed[kMaxDigits];
    size_t count = 0;
    for (uint32_t rest = static_cast<uint32_t>(value); rest != 0; rest /= kBase) {
        reversed[count++] = kBase62Digits[rest % kBase];
    }
    for (size_t i = 0; i < count; ++i) pOutBuf[i] = reversed[count - 1 - i];
    pOutBuf[count] = '\0';
}

int32_t XMLAUtils::decodeBase62(const char* pInBuf) {
    Brim_ASSERT(nullptr != pInBuf);
    const size_t length = std::strlen(pInBuf);
    if (length > kMaxDigits) return -1;
    // Unsigned arithmetic wraps modulo 2^32 as the index form requires.
    uint32_t sum = 0;
    uint32_t weight = 1;
    for (size_t i = length; i > 0; --i) {
        const int digit = digitValue(pInBuf[i - 1]);
        if (digit < 0) return -2;
        sum += static_cast<uint32_t>(digit) * weight;
        weight *= kBase;
    }
    // Read as two's complement without relying on an out-of-range conversion.
    return sum <= INT32_MAX ? static_cast<int32_t>(sum) : -static_cast<int32_t>(~sum) - 1;
}
