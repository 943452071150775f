/*
 * Copies a text while replacing what a terminal could act on. The loop reads the byte at i, asks
 * sequenceLength about bytes from 0x80 up, and each branch moves i past exactly the bytes it
 * consumed.
 */
#include "CliVisibleText.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at nAt, or 0 when the byte there starts none
// (overlong forms, surrogates and values past U+10FFFF included).
size_t sequenceLength(const std::string& sText, size_t nAt) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(sText[i]); };
    const unsigned char c = byte(nAt);
    size_t nLength = 0;
    unsigned char nLow = 0x80;
    unsigned char nHigh = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        nLength = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        // Only the second byte has narrower limits: E0 80 would be overlong, ED A0 a surrogate.
        if (c == 0xE0) nLow = 0xA0;
        if (c == 0xED) nHigh = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        if (c == 0xF0) nLow = 0x90;
        if (c == 0xF4) nHigh = 0x8F;
    } else {
        return 0;
    }
    // Checked before the following bytes are read, so a sequence cut off at the end counts as
    // malformed.
    if (nAt + nLength > sText.size()) return 0;
    if (byte(nAt + 1) < nLow || byte(nAt + 1) > nHigh) return 0;
    for (size_t i = 2; i < nLength; ++i) {
        if ((byte(nAt + i) & 0xC0) != 0x80) return 0;
    }
    return nLength;
}

void appendEscape(std::string& sShown, const char* psFormat, unsigned nValue) {
    char szEscape[8];
    std::snprintf(szEscape, sizeof szEscape, psFormat, nValue);
    sShown += szEscape;
}

}  // namespace

std::string cliVisibleText(const std::string& sText) {
    std::string sShown;
    sShown.reserve(sText.size());
    for (size_t i = 0; i < sText.size();) {
        const unsigned char c = static_cast<unsigned char>(sText[i]);
        if (c >= 0x20 && c < 0x7F) {
            sShown += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t nLength = c < 0x80 ? 0 : sequenceLength(sText, i);
        if (nLength == 0) {
            appendEscape(sShown, "\\x%02x", c);
            // Skips one byte only, so the next is judged afresh: E2 41 becomes \xe2 and A.
            ++i;
        } else if (c == 0xC2 && static_cast<unsigned char>(sText[i + 1]) < 0xA0) {
            // After C2 the second byte equals the code point: C2 85 is U+0085.
            appendEscape(sShown, "\\u%04x", static_cast<unsigned char>(sText[i + 1]));
            i += 2;
        } else {
            sShown.append(sText, i, nLength);
            i += nLength;
        }
    }
    return sShown;
}
