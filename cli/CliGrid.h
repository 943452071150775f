// The table that every output format of the quillet command walks: named columns, rows of
// values, and note lines to print above it (the slicer of a pivot). Results are not copied into
// it: a grid reads its rowset or dataset on demand, so printing stays row by row; the table
// format walks it twice, once to size its columns.
#pragma once

#include "CliValue.h"

#include <cstddef>
#include <string>
#include <vector>

class CliGrid {
public:
    virtual ~CliGrid() = default;
    virtual size_t columnCount() const = 0;
    virtual std::string header(size_t nColumn) const = 0;
    virtual size_t rowCount() const = 0;
    virtual CliValue value(size_t nRow, size_t nColumn) const = 0;
    // How many leading columns are row headers rather than data.
    virtual size_t headerColumnCount() const { return 0; }
    virtual std::vector<std::string> notes() const { return {}; }
    // JSON for a value that is more than one text (CliRowsetJson.h), which the JSON format
    // writes instead of the value; empty for the others.
    virtual std::string json(size_t /*nRow*/, size_t /*nColumn*/) const { return std::string(); }
};
