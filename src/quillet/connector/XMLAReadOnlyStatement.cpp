#include "quillet/connector/internal/XMLAReadOnlyStatement.h"

#include "quillet/connector/internal/XMLAStatementText.h"

#include <string>

namespace {

// Words that start or carry a change of data or schema, in MDX, DMX or SQL; with none of them
// in a SELECT, WITH or DRILLTHROUGH statement the statement reads.
constexpr const char* g_vChangeWords[] = {
    "ALTER",  "BEGIN",  "CALCULATE", "CALL",   "CLEAR",   "COMMIT", "CREATE",  "DELETE",
    "DROP",   "EXEC",   "EXECUTE",   "EXPORT", "GRANT",   "IMPORT", "INSERT",  "INTO",
    "MERGE",  "REFRESH", "REVOKE",   "ROLLBACK", "TRUNCATE", "UPDATE",
};

}  // namespace

bool isReadOnlyStatement(std::u16string_view statement) {
    const size_t nStart = xmlaSkipStatementLead(statement, 0);
    if (nStart == std::u16string_view::npos || nStart == statement.size() || xmlaUpperLetter(statement[nStart]) == 0) {
        return false;
    }

    std::u16string sWord;
    std::u16string sFirst;
    bool bSelect = false;
    for (size_t n = nStart; n < statement.size();) {
        if (xmlaUpperLetter(statement[n]) != 0) {
            n = xmlaReadStatementWord(statement, n, sWord);
            for (const char* psChange : g_vChangeWords) {
                if (xmlaIsStatementWord(sWord, psChange)) return false;
            }
            if (sFirst.empty()) {
                sFirst = sWord;
            } else {
                bSelect = bSelect || xmlaIsStatementWord(sWord, "SELECT");
            }
            continue;
        }
        // A second statement after a semicolon is one the rule has not looked at.
        if (statement[n] == u';' && xmlaSkipStatementLead(statement, n + 1) != statement.size()) return false;
        ++n;
    }
    return xmlaIsStatementWord(sFirst, "SELECT") || xmlaIsStatementWord(sFirst, "DRILLTHROUGH") ||
           (xmlaIsStatementWord(sFirst, "WITH") && bSelect);
}
