// The form in which the command asks for an Execute's answer: the one --tabular or
// --multidimensional forces, else the one the statement calls for (a table for a drill-through,
// a DAX query or a query of the server's own tables, a dataset for any other statement).
#pragma once

#include <string>

enum class CliExecuteForm { eByStatement, eTabular, eMultidimensional };

// Whether the statement goes out as a tabular Execute (executeTabular) rather than execute.
bool cliExecutesTabular(CliExecuteForm eForm, const std::string& sStatement);
