// The output formats of the quillet command: an aligned text table (or psql's expanded display,
// one field per line), CSV (RFC 4180), TSV and JSON, each written to a stream by a
// CliGridWriter that takes a CliGrid's rows in order as they become ready: all at once for a
// stored result, a few at a time for one printed while it arrives, so that nothing but the rows
// not yet written is held. CSV and TSV hold the header and the rows only; the grid's notes are
// the caller's to show elsewhere.
#pragma once

#include "CliGrid.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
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

// The table format of a grid: measured over some of its rows when made (so that its size is
// known before anything is written), written by a second walk. Rows past the measured ones are
// written with the same widths: a wider value there widens its own line only.
class CliTable {
public:
    // Measured over every row.
    CliTable(const CliGrid& grid, const CliTableStyle& style);
    // Measured over the rows [nFrom, nTo).
    CliTable(const CliGrid& grid, const CliTableStyle& style, size_t nFrom, size_t nTo);
    bool expanded() const { return m_bExpanded; }
    // The widest line's columns and the number of lines of the measured rows, notes included
    // (for the pager).
    size_t width() const;
    size_t lineCount() const;
    // The measured rows whole: writeTop, writeRows over them, writeEnd.
    void write(std::ostream& out) const;
    // The notes, and the header line with its rule.
    void writeTop(std::ostream& out) const;
    void writeRows(std::ostream& out, size_t nFrom, size_t nTo) const;
    // The row count, after nRows rows.
    void writeEnd(std::ostream& out, size_t nRows) const;

private:
    void writeLine(std::ostream& out, const std::vector<CliValue>& vValues, size_t nHeaderColumns) const;
    void writeRecord(std::ostream& out, size_t nRow) const;

    const CliGrid& m_grid;
    size_t m_nMaxWidth;
    size_t m_nMeasuredRows;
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

// Writes a grid in one format, taking its rows in order: writeRows with consecutive ranges from
// row 0, then finish. The table measures its columns over the rows of the first call, so a
// caller hands it blockRows() rows at once when it has that many (psql's FETCH_COUNT); the
// other formats take rows one by one or any number at once.
class CliGridWriter {
public:
    virtual ~CliGridWriter() = default;
    virtual size_t blockRows(const CliGrid& grid) const;
    virtual void writeRows(const CliGrid& grid, size_t nFrom, size_t nTo) = 0;
    virtual void finish(const CliGrid& grid) = 0;
};

// The rows the table writer measures and writes at once for a grid of that many columns.
size_t cliTableBlockRows(size_t nColumns);

// Called with the table measured over the first block, before anything of it is written (the
// caller may then send the output through the pager).
using CliTableStart = std::function<void(const CliTable&)>;

// eNone writes nothing: the caller prints its summary line instead. The style is the table's.
std::unique_ptr<CliGridWriter> makeGridWriter(CliFormat eFormat, std::ostream& out, const CliTableStyle& style = {},
                                              CliTableStart start = nullptr);
// A stored grid whole through a writer, block by block.
void writeGrid(const CliGrid& grid, CliGridWriter& writer);
// A stored grid through its format's writer.
void writeGrid(const CliGrid& grid, CliFormat eFormat, std::ostream& out, const CliTableStyle& style = {});

// Exposed for the tests: one field in each format's quoting.
std::string csvField(const std::string& sText);
std::string tsvField(const std::string& sText);
std::string jsonString(const std::string& sText);
