#include "quillet/connector/internal/XMLAReadOnlyStatement.h"

#include <algorithm>
#include <string>

namespace {

using Text = std::u16string_view;

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

// A letter in upper case. Besides the ASCII letters, three units that a server comparing
// keywords without regard to case may take for one: the dotless i and the long s, whose upper
// case is I and S, and the Kelvin sign, whose lower case is k. Every other unit is 0.
char16_t upperLetter(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
    if (c >= u'A' && c <= u'Z') return c;
    switch (c) {
        case u'\u0131': return u'I';
        case u'\u017F': return u'S';
        case u'\u212A': return u'K';
        default: return 0;
    }
}

// Words that start or carry a change of data or schema, in MDX, DMX or SQL; with none of them
// in a SELECT, WITH or DRILLTHROUGH statement the statement reads.
constexpr const char* g_vChangeWords[] = {
    "ALTER",  "BEGIN",  "CALCULATE", "CALL",   "CLEAR",   "COMMIT", "CREATE",  "DELETE",
    "DROP",   "EXEC",   "EXECUTE",   "EXPORT", "GRANT",   "IMPORT", "INSERT",  "INTO",
    "MERGE",  "REFRESH", "REVOKE",   "ROLLBACK", "TRUNCATE", "UPDATE",
};

bool isWord(const std::u16string& sWord, const char* psWord) {
    return std::equal(sWord.begin(), sWord.end(), psWord, psWord + std::char_traits<char>::length(psWord),
                      [](char16_t c, char d) { return c == static_cast<unsigned char>(d); });
}

// Skips white space and comments from nAt; the position of what follows them, or npos where a
// comment cannot be read for certain: one never closed, or a block comment holding "/*",
// which a server that nests comments reads as the start of a longer one.
size_t skipLead(Text statement, size_t nAt) {
    for (;;) {
        while (nAt < statement.size() && isSpace(statement[nAt])) ++nAt;
        const Text rest = statement.substr(nAt);
        if (rest.substr(0, 2) == u"--" || rest.substr(0, 2) == u"//") {
            const size_t nEnd = statement.find_first_of(u"\r\n", nAt);
            if (nEnd == Text::npos) return statement.size();
            nAt = nEnd;
        } else if (rest.substr(0, 2) == u"/*") {
            const size_t nEnd = statement.find(u"*/", nAt + 2);
            if (nEnd == Text::npos || statement.substr(nAt + 2, nEnd - nAt - 2).find(u"/*") != Text::npos) {
                return Text::npos;
            }
            nAt = nEnd + 2;
        } else {
            return nAt;
        }
    }
}

}  // namespace

bool isReadOnlyStatement(Text statement) {
    const size_t nStart = skipLead(statement, 0);
    if (nStart == Text::npos || nStart == statement.size() || upperLetter(statement[nStart]) == 0) return false;

    std::u16string sWord;
    std::u16string sFirst;
    bool bSelect = false;
    for (size_t n = nStart; n <= statement.size(); ++n) {
        const char16_t cLetter = n < statement.size() ? upperLetter(statement[n]) : 0;
        if (cLetter != 0) {
            sWord += cLetter;
            continue;
        }
        if (!sWord.empty()) {
            for (const char* psChange : g_vChangeWords) {
                if (isWord(sWord, psChange)) return false;
            }
            if (sFirst.empty()) {
                sFirst = sWord;
            } else {
                bSelect = bSelect || isWord(sWord, "SELECT");
            }
            sWord.clear();
        }
        // A second statement after a semicolon is one the rule has not looked at.
        if (n < statement.size() && statement[n] == u';' && skipLead(statement, n + 1) != statement.size()) {
            return false;
        }
    }
    return isWord(sFirst, "SELECT") || isWord(sFirst, "DRILLTHROUGH") || (isWord(sFirst, "WITH") && bSelect);
}
