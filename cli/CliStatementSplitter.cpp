/*
 * Scans each line character by character with a small state machine that knows whether a ';'
 * counts. Text gathers in m_sStatement, and the state and m_bCode carry over between calls, so
 * lines must come in order. finish hands over a completed statement and resets everything for the
 * next.
 */
#include "CliStatementSplitter.h"

namespace {

constexpr const char* WHITE_SPACE = " \t\r\n\f\v";

bool isBlank(const std::string& sText) { return sText.find_first_not_of(WHITE_SPACE) == std::string::npos; }

std::string trimmed(const std::string& sText) {
    const size_t nFirst = sText.find_first_not_of(WHITE_SPACE);
    if (nFirst == std::string::npos) return std::string();
    return sText.substr(nFirst, sText.find_last_not_of(WHITE_SPACE) - nFirst + 1);
}

}  // namespace

std::vector<std::string> CliStatementSplitter::addLine(const std::string& sLine) {
    std::vector<std::string> vDone;
    // Inside a literal, bracketed name or block comment a blank line is content and ends nothing.
    if (m_eState == State::eCode && isBlank(sLine)) {
        finish(vDone);
        return vDone;
    }
    // Puts back the line end that the caller removed; without it a -- comment would swallow the
    // next line.
    if (!m_sStatement.empty()) m_sStatement += '\n';
    for (size_t i = 0; i < sLine.size(); ++i) {
        const char c = sLine[i];
        const char cNext = i + 1 < sLine.size() ? sLine[i + 1] : '\0';
        switch (m_eState) {
            case State::eCode:
                if (c == ';') {
                    finish(vDone);
                    continue;
                }
                if ((c == '-' && cNext == '-') || (c == '/' && cNext == '/')) {
                    // The rest of the line is kept as text but not scanned, so a ';' or quote in
                    // it has no effect.
                    m_sStatement.append(sLine, i, std::string::npos);
                    return vDone;
                }
                if (c == '/' && cNext == '*') {
                    m_eState = State::eBlockComment;
                    m_sStatement += "/*";
                    ++i;
                    continue;
                }
                if (c == '\'') m_eState = State::eSingleQuoted;
                if (c == '"') m_eState = State::eDoubleQuoted;
                if (c == '[') m_eState = State::eBracketed;
                if (std::string(WHITE_SPACE).find(c) == std::string::npos) m_bCode = true;
                break;
            case State::eSingleQuoted:
                // A doubled quote needs no case of its own: 'it''s' closes and reopens at once.
                if (c == '\'') m_eState = State::eCode;
                break;
            case State::eDoubleQuoted:
                if (c == '"') m_eState = State::eCode;
                break;
            case State::eBracketed:
                // Takes both brackets of ]] together, the second through the append below, so that
                // [a]]b] ends at its last bracket.
                if (c == ']' && cNext == ']') {
                    m_sStatement += c;
                    ++i;
                } else if (c == ']') {
                    m_eState = State::eCode;
                }
                break;
            case State::eBlockComment:
                if (c == '*' && cNext == '/') {
                    m_eState = State::eCode;
                    m_sStatement += "*/";
                    ++i;
                    continue;
                }
                break;
        }
        m_sStatement += c;
    }
    return vDone;
}

void CliStatementSplitter::finish(std::vector<std::string>& vDone) {
    // Text without code is dropped, so ";;" or a lone comment yields no statement.
    if (m_bCode) vDone.push_back(trimmed(m_sStatement));
    clear();
}

void CliStatementSplitter::clear() {
    m_eState = State::eCode;
    m_sStatement.clear();
    m_bCode = false;
}
