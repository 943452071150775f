// The MDX statement that `quillet execute` sends: from its argument, a file or standard input,
// as the user wrote it, and never an empty request.
#pragma once

#include <istream>
#include <optional>
#include <string>

// The argument when given (even empty), else the file's text when sFile is set, else all of in. A UTF-8
// byte-order mark at the start of a file or of the input is no part of the statement. Both an
// argument and a file, or a statement of nothing but white space, raise std::invalid_argument;
// a file that cannot be read raises std::runtime_error.
std::string cliStatement(const std::optional<std::string>& argument, const std::string& sFile, std::istream& in);
