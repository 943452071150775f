/*
 * Turns a byte range into padded Base64 text without line breaks, taking three bytes at a time as
 * one 24-bit group and writing it as four six-bit alphabet characters; empty input gives an empty
 * string.
 */
#include "quillet/platform/base/internal/BrimBase64.h"

#include <cstdint>

std::string BrimBase64Encode(const void* data, size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string encoded;
    encoded.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        encoded += kAlphabet[(group >> 18) & 0x3F];
        encoded += kAlphabet[(group >> 12) & 0x3F];
        encoded += kAlphabet[(group >> 6) & 0x3F];
        encoded += kAlphabet[group & 0x3F];
    }
    // One or two bytes left: the missing six-bit groups become '=' so the length stays a multiple of 4.
    if (i < length) {
        const bool two = i + 1 < length;
        // Absent bytes count as zero bits: the single byte 0x4D gives the group 0x4D0000, whose
        // top indices 19 and 16 yield "TQ==".
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
        encoded += kAlphabet[(group >> 18) & 0x3F];
        encoded += kAlphabet[(group >> 12) & 0x3F];
        encoded += two ? kAlphabet[(group >> 6) & 0x3F] : '=';
        encoded += '=';
    }
    return encoded;
}
