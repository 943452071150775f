// Makes answers to an Execute sent in the tabular form for the benchmarks, shaped like an MDX
// SELECT read as a table as servers write it: a SOAP envelope around a rowset root that opens
// with its inline XML Schema typing every column, then one row element per tuple with three
// member captions and five measures (two doubles, a decimal, an int and a long), the columns
// under their XML-encoded names.
#pragma once

#include <cstddef>
#include <string>

// The values every row of makeTabularAnswer carries.
constexpr size_t TABULAR_COLUMN_COUNT = 8;

// About nValues values: as many rows as it takes.
std::string makeTabularAnswer(size_t nValues);
