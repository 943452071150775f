// Makes Discover answers of a chosen number of rows for the benchmarks, shaped like a members
// rowset as servers write it: a SOAP envelope around a rowset root that opens with its inline
// XML Schema, then one row element per member with thirteen text columns.
#pragma once

#include <cstddef>
#include <string>

// The columns every row of makeDiscoverAnswer carries.
constexpr size_t DISCOVER_COLUMN_COUNT = 13;

std::string makeDiscoverAnswer(size_t nRows);
