// The output formats of the quillet command: an aligned text table, CSV (RFC 4180), TSV and
// JSON, each written to a stream as it walks a CliGrid, so that nothing but the result itself
// is held in memory whatever its size.
#pragma once

#include "CliGrid.h"

#include <iosfwd>
#include <map>
#include <string>

enum class CliFormat { eTable, eCsv, eTsv, eJson, eNone };

// The formats by the names the options and the shell's \format take.
const std::map<std::string, CliFormat>& cliFormatNames();

// eNone writes nothing: the caller prints its summary line instead.
void writeGrid(const CliGrid& grid, CliFormat eFormat, std::ostream& out);

// Exposed for the tests: one field in each format's quoting.
std::string csvField(const std::string& sText);
std::string tsvField(const std::string& sText);
std::string jsonString(const std::string& sText);
