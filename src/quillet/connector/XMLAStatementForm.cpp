/*
 * Decides from a statement's words, without parsing it, whether its answer is a table. The first
 * word settles every statement but a SELECT, whose remaining words are searched for a FROM that a
 * system table's name follows.
 */
#include "quillet/connector/XMLAStatementForm.h"

#include "quillet/connector/internal/XMLAStatementText.h"

#include <string>

namespace {

// "$SYSTEM" and the dot that follows it at nAt, in any case.
bool namesSystemTables(std::u16string_view statement, size_t nAt) {
    if (nAt >= statement.size() || statement[nAt] != u'$') return false;
    std::u16string sWord;
    const size_t nEnd = xmlaReadStatementWord(statement, nAt + 1, sWord);
    return xmlaIsStatementWord(sWord, "SYSTEM") && nEnd < statement.size() && statement[nEnd] == u'.';
}

}  // namespace

bool xmlaIsTabularStatement(std::u16string_view statement) {
    const size_t nStart = xmlaSkipStatementLead(statement, 0);
    if (nStart == std::u16string_view::npos) return false;
    std::u16string sWord;
    size_t n = xmlaReadStatementWord(statement, nStart, sWord);
    if (xmlaIsStatementWord(sWord, "DRILLTHROUGH") || xmlaIsStatementWord(sWord, "EVALUATE") ||
        xmlaIsStatementWord(sWord, "DEFINE")) {
        return true;
    }
    if (!xmlaIsStatementWord(sWord, "SELECT")) return false;
    while (n < statement.size()) {
        // Other characters are stepped over one at a time, so the reader below starts on a letter
        // and moves on by at least one, which ends the loop.
        if (xmlaUpperLetter(statement[n]) == 0) {
            ++n;
            continue;
        }
        n = xmlaReadStatementWord(statement, n, sWord);
        if (!xmlaIsStatementWord(sWord, "FROM")) continue;
        const size_t nTable = xmlaSkipStatementLead(statement, n);
        // A FROM that fails this test does not end the search, as a later one, in a subquery for
        // instance, may pass.
        if (nTable != std::u16string_view::npos && namesSystemTables(statement, nTable)) return true;
    }
    return false;
}
