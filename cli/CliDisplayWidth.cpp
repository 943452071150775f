/*
 * Measures and cuts UTF-8 text by terminal columns. Both functions walk it through
 * forEachCharacter, which decodes one character at a time and passes its byte range and
 * characterWidth to a visitor. cliFitWidth measures first and cuts only text that is too wide.
 */
#include "CliDisplayWidth.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

// U+00AD SOFT HYPHEN is a format character that terminals show as a hyphen.
size_t characterWidth(UChar32 c) {
    // U8_NEXT gives a negative value for an ill-formed sequence, counted here as one column.
    if (c < 0) return 1;
    const auto eCategory = static_cast<UCharCategory>(u_charType(c));
    if ((eCategory == U_NON_SPACING_MARK || eCategory == U_ENCLOSING_MARK || eCategory == U_FORMAT_CHAR) &&
        c != 0xAD) {
        return 0;
    }
    const auto eWidth = static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
    return eWidth == U_EA_WIDE || eWidth == U_EA_FULLWIDTH ? 2 : 1;
}

// Calls visit(start, end, width) per character until it answers false.
template <typename Visit>
void forEachCharacter(const std::string& sText, const Visit& visit) {
    const auto* pBytes = reinterpret_cast<const uint8_t*>(sText.data());
    const auto nLength = static_cast<int32_t>(sText.size());
    for (int32_t i = 0; i < nLength;) {
        const int32_t nStart = i;
        UChar32 c = 0;
        U8_NEXT(pBytes, i, nLength, c);
        if (!visit(static_cast<size_t>(nStart), static_cast<size_t>(i), characterWidth(c))) return;
    }
}

}  // namespace

size_t cliDisplayWidth(const std::string& sText) {
    size_t nWidth = 0;
    forEachCharacter(sText, [&](size_t, size_t, size_t nCharacter) {
        nWidth += nCharacter;
        return true;
    });
    return nWidth;
}

std::string cliFitWidth(const std::string& sText, size_t nMaxWidth) {
    if (nMaxWidth == 0 || cliDisplayWidth(sText) <= nMaxWidth) return sText;
    // What fits in one column less, then the mark.
    size_t nWidth = 0;
    size_t nEnd = 0;
    forEachCharacter(sText, [&](size_t, size_t nNext, size_t nCharacter) {
        // At a limit of 4, three wide characters have 3 columns to fill: the first takes 2, the
        // second would make 4, so the result is 3 columns wide with the mark.
        if (nWidth + nCharacter > nMaxWidth - 1) return false;
        nWidth += nCharacter;
        nEnd = nNext;
        return true;
    });
    return sText.substr(0, nEnd) + '~';
}
