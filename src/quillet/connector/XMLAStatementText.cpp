/*
 * Walks over a statement's UTF-16 text in small steps that keep no state: each takes a position
 * and returns the one where it stopped, for the next step to start from. Words are put in upper
 * case while they are read, so comparing them needs no rule for case.
 */
#include "quillet/connector/internal/XMLAStatementText.h"

#include <algorithm>

namespace {

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

}  // namespace

char16_t xmlaUpperLetter(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
    if (c >= u'A' && c <= u'Z') return c;
    switch (c) {
        case u'\u0131': return u'I';
        case u'\u017F': return u'S';
        case u'\u212A': return u'K';
        default: return 0;
    }
}

size_t xmlaSkipStatementLead(std::u16string_view statement, size_t nAt) {
    for (;;) {
        while (nAt < statement.size() && isSpace(statement[nAt])) ++nAt;
        const std::u16string_view rest = statement.substr(nAt);
        if (rest.substr(0, 2) == u"--" || rest.substr(0, 2) == u"//") {
            const size_t nEnd = statement.find_first_of(u"\r\n", nAt);
            if (nEnd == std::u16string_view::npos) return statement.size();
            // The line break is left to the white-space loop of the next round, which then looks
            // for a further comment.
            nAt = nEnd;
        } else if (rest.substr(0, 2) == u"/*") {
            const size_t nEnd = statement.find(u"*/", nAt + 2);
            if (nEnd == std::u16string_view::npos ||
                statement.substr(nAt + 2, nEnd - nAt - 2).find(u"/*") != std::u16string_view::npos) {
                return std::u16string_view::npos;
            }
            nAt = nEnd + 2;
        } else {
            return nAt;
        }
    }
}

size_t xmlaReadStatementWord(std::u16string_view statement, size_t nAt, std::u16string& sWord) {
    sWord.clear();
    for (; nAt < statement.size(); ++nAt) {
        const char16_t cLetter = xmlaUpperLetter(statement[nAt]);
        if (cLetter == 0) break;
        sWord += cLetter;
    }
    return nAt;
}

bool xmlaIsStatementWord(const std::u16string& sWord, const char* psWord) {
    // Both ends are given, so the lengths must agree too: FROMAGE is not FROM.
    return std::equal(sWord.begin(), sWord.end(), psWord, psWord + std::char_traits<char>::length(psWord),
                      [](char16_t c, char d) { return c == static_cast<unsigned char>(d); });
}
