// The output formats of the quillet command: an aligned text table (or psql's expanded display,
// one field per line), CSV (RFC 4180), TSV and JSON, each written to a stream as it walks a
// CliGrid, so that nothing but the result itself is held in memory whatever its size. CSV and
// TSV hold the header and the rows only; the grid's notes are the caller's to show elsewhere.
#pragma once

#include "CliGrid.h"

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

enum class CliFormat { eTable, eCsv, eTsv, eJson, eNone };

// Expanded display: never, always, or when a row is wider than the terminal.
enum class CliExpanded { eOff, eOn, eAuto };

struct CliTableStyle {
    // Columns a cell may take before it is cut; 0 = no limit.
    size_t nMaxWidth = 60;
    CliExpanded eExpanded = CliExpanded::eOff;
    // The terminal's width for CliExpanded::eAuto; 0 when there is no terminal.
    size_t nTerminalWidth = 0;
};

// The table format of a grid: measured over the grid when made (so that its size is known
// before anything is written), written by a second walk.
class CliTable {
public:
    CliTable(const CliGrid& grid, const CliTableStyle& style);
    bool expanded() const { return m_bExpanded; }
    // The widest line's columns and the number of lines, notes included (for the pager).
    size_t width() const;
    size_t lineCount() const;
    void write(std::ostream& out) const;

private:
    void writeRows(std::ostream& out) const;
    void writeRecords(std::ostream& out) const;

    const CliGrid& m_grid;
    size_t m_nMaxWidth;
    std::vector<size_t> m_vWidths;
    size_t m_nHeaderWidth = 0;
    size_t m_nValueWidth = 0;
    size_t m_nRowWidth = 0;
    bool m_bExpanded = false;
};

// The formats by the names the options and the shell's \format take.
const std::map<std::string, CliFormat>& cliFormatNames();
// on, off and auto, as --expanded and the shell's \x take them.
const std::map<std::string, CliExpanded>& cliExpandedNames();

// eNone writes nothing: the caller prints its summary line instead. The style is the table's.
void writeGrid(const CliGrid& grid, CliFormat eFormat, std::ostream& out, const CliTableStyle& style = {});

// Exposed for the tests: one field in each format's quoting.
std::string csvField(const std::string& sText);
std::string tsvField(const std::string& sText);
std::string jsonString(const std::string& sText);
