/*
 * Picks the one source of the statement, reads it whole and refuses text that is only white space,
 * whichever source it came from.
 */
#include "CliStatement.h"

#include "CliInputFile.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string readAll(std::istream& in) {
    std::ostringstream text;
    // An empty stream sets the fail bit of text, not an exception, and the result is an empty
    // string.
    text << in.rdbuf();
    return text.str();
}

std::string withoutByteOrderMark(std::string sText) {
    static const std::string s_sMark = "\xEF\xBB\xBF";
    // For text shorter than the mark, compare looks at what there is and finds it unequal.
    if (sText.compare(0, s_sMark.size(), s_sMark) == 0) sText.erase(0, s_sMark.size());
    return sText;
}

}  // namespace

std::string cliStatement(const std::optional<std::string>& argument, const std::string& sFile, std::istream& in) {
    if (argument && !sFile.empty()) throw std::invalid_argument("give the statement or --file, not both");
    std::string sStatement;
    if (argument) {
        sStatement = *argument;
    } else if (!sFile.empty()) {
        std::ifstream file;
        cliOpenInputFile(file, sFile);
        sStatement = withoutByteOrderMark(readAll(file));
    } else {
        sStatement = withoutByteOrderMark(readAll(in));
    }
    if (sStatement.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
        throw std::invalid_argument("the statement is empty: give MDX as the argument, with --file or on standard input");
    }
    // Returned untrimmed: the white space test only decides whether there is a statement.
    return sStatement;
}
