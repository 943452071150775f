/*
 * Turns XML names that carry escaped characters back into the text they stand for. A scan from
 * left to right looks for "_x", four or eight hexadecimal digits and a closing "_", and writes the
 * character they give in UTF-16. Whatever does not form such an escape is copied as it stands, so
 * decoding cannot fail.
 */
#include "quillet/parsing/internal/XMLAEncodedNames.h"

#include <cstddef>
#include <cstdint>

namespace {

int hexDigit(XMLCh c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The character of nDigits hexadecimal digits at pDigits followed by '_', or 0 when they are not.
uint32_t escapedCharacter(const XMLCh* pDigits, size_t nDigits) {
    uint32_t nValue = 0;
    for (size_t i = 0; i < nDigits; ++i) {
        const int nDigit = hexDigit(pDigits[i]);
        if (nDigit < 0) return 0;
        nValue = nValue * 16 + static_cast<uint32_t>(nDigit);
    }
    return pDigits[nDigits] == u'_' ? nValue : 0;
}

// Refuses zero, which is also escapedCharacter's answer for a failed read, the surrogate range and
// values past 0x10FFFF; such an escape stays in the name as written.
bool isWholeCharacter(uint32_t nValue) {
    return nValue != 0 && (nValue < 0xD800 || nValue > 0xDFFF) && nValue <= 0x10FFFF;
}

void appendCharacter(std::u16string& sName, uint32_t nValue) {
    if (nValue < 0x10000) {
        sName.push_back(static_cast<char16_t>(nValue));
        return;
    }
    // For 0x1F600 the rest is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten bits 0x200
    // give 0xDE00.
    nValue -= 0x10000;
    sName.push_back(static_cast<char16_t>(0xD800 + (nValue >> 10)));
    sName.push_back(static_cast<char16_t>(0xDC00 + (nValue & 0x3FF)));
}

}  // namespace

std::u16string xmlaDecodeName(const XMLCh* pName) {
    std::u16string sName;
    for (size_t i = 0; pName[i] != 0;) {
        if (pName[i] == u'_' && pName[i + 1] == u'x') {
            bool bDecoded = false;
            // The shorter form first: its closing underscore cannot be a digit of the longer.
            for (size_t nDigits : {size_t{4}, size_t{8}}) {
                // Counting up to the terminator first keeps escapedCharacter inside the name.
                size_t nAvailable = 0;
                while (nAvailable < nDigits + 1 && pName[i + 2 + nAvailable] != 0) ++nAvailable;
                if (nAvailable < nDigits + 1) break;
                const uint32_t nValue = escapedCharacter(pName + i + 2, nDigits);
                if (!isWholeCharacter(nValue)) continue;
                appendCharacter(sName, nValue);
                i += 2 + nDigits + 1;
                bDecoded = true;
                break;
            }
            if (bDecoded) continue;
        }
        // An underscore that opens no escape is copied alone and the scan resumes right after it,
        // so "_x_x0020_" gives "_x" and a space.
        sName.push_back(pName[i]);
        ++i;
    }
    return sName;
}
