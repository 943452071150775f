// Cuts the lines the shell reads into MDX statements. A statement ends at a ';' outside string
// literals ('...' and "..."), bracketed names ([...], where ]] stands for ]) and comments (-- and
// // to the end of the line, /* ... */), or at a blank line outside them; several statements may
// share a line, and one may span lines. Text that holds only comments is no statement.
#pragma once

#include <string>
#include <vector>

class CliStatementSplitter {
public:
    // Takes one line without its line end; answers the statements it completed, in order,
    // without their ';' and the white space around them.
    std::vector<std::string> addLine(const std::string& sLine);
    // Whether a statement has begun and not ended (the shell then shows its continuation prompt).
    bool pending() const { return m_bCode || m_eState != State::eCode; }
    // Forgets the statement begun.
    void clear();

private:
    enum class State { eCode, eSingleQuoted, eDoubleQuoted, eBracketed, eBlockComment };

    void finish(std::vector<std::string>& vDone);

    State m_eState = State::eCode;
    std::string m_sStatement;
    // Whether the statement holds more than white space and comments.
    bool m_bCode = false;
};
