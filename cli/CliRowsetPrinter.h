// A rowset answer (a Discover, or an Execute in the tabular form) printed while it is parsed:
// the receiver that discoverStreaming and executeTabularStreaming (or the parse of a saved
// answer) hand the rows to. Rows are written as they come, in the writer's blocks, so that
// memory holds only the rows not yet written: one for CSV, TSV and JSON, a block for the
// table's column widths. A Discover answer names its columns only as its rows use them, and a
// tabular row may hold a column its schema left out: a column that no row before used is added
// at the end. So that the header names them all, nothing is written before a table's block of
// rows came (or the answer's end). A column named after rows were written can no longer be
// shown: the rest is printed without it, and the command fails at the end.
#pragma once

#include "CliCommands.h"
#include "CliGuardedPrinting.h"
#include "CliInterrupt.h"
#include "CliPrint.h"
#include "CliSummary.h"

#include "quillet/results/XMLARowsetReceiver.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// The rows of a rowset not yet written, each value as the output shows it, and the columns'
// names; a row that leaves out a later column shows NULL there.
class CliHeldRows : public CliGrid {
public:
    explicit CliHeldRows(bool bJson) : m_bJson(bJson) {}
    size_t columnCount() const override { return m_vHeaders.size(); }
    std::string header(size_t nColumn) const override { return m_vHeaders[nColumn]; }
    // The rows written and held.
    size_t rowCount() const override { return m_nDropped + m_dRows.size(); }
    CliValue value(size_t nRow, size_t nColumn) const override;
    std::string json(size_t nRow, size_t nColumn) const override;

    void addColumn(std::string sName);
    // Keeps the row's values in the columns named so far.
    void add(XMLARowView& row);
    // Counts a row without keeping it (when nothing is printed of it).
    void count() { ++m_nDropped; }
    size_t heldCount() const { return m_dRows.size(); }
    void dropRowsBefore(size_t nRow);

private:
    struct Row {
        std::vector<CliValue> vValues;
        // The JSON of values that are more than one text; empty when there is none in the row.
        std::vector<std::string> vJson;
    };

    bool m_bJson;
    std::vector<std::string> m_vHeaders;
    // Booleans and numbers in the columns the schema rowsets define as such.
    std::vector<CliValue::Kind> m_vKinds;
    std::deque<Row> m_dRows;
    size_t m_nDropped = 0;
};

class CliRowsetPrinter : public XMLARowsetReceiver, public CliGuardedPrinting {
public:
    // started is called when the columns came, before any output; bytes tells how many bytes
    // the answer took so far (for --format none).
    CliRowsetPrinter(const CliOptions& options, std::ostream& out, std::ostream& err, std::function<void()> started,
                     std::function<size_t()> bytes, const CliStopwatch& stopwatch);

    bool receiveColumns(const XMLAResultArray& columns) override;
    bool receiveRow(XMLARowView& row) override;
    void receiveEnd() override;

private:
    // Adds the columns named since the last call, while nothing was written.
    template <typename Columns>
    void addColumns(const Columns& columns, unsigned nCount);
    // Writes the held rows in the writer's blocks (the rest too at the end).
    void writeRows(bool bEnd);

    const CliOptions& m_options;
    std::ostream& m_out;
    std::function<void()> m_started;
    std::function<size_t()> m_bytes;
    const CliStopwatch& m_stopwatch;
    CliHeldRows m_rows;
    CliInterruptibleGrid m_shown;
    CliResultOutput m_output;
    bool m_bStarted = false;
    size_t m_nWritten = 0;
    // The first column named after rows were written, and how many were.
    std::string m_sLateColumn;
    size_t m_nLateAfter = 0;
};
