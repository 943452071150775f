// An Execute answer printed while it is parsed: the receiver that executeStreaming (or the
// parse of a saved answer) hands the axes and cells to. The answer's rows are written as soon
// as they are complete, which they are once a cell past their last ordinal came (the servers
// we know send cells in ascending order), so that memory holds only the rows not yet written:
// one for CSV, TSV and JSON, a block of them for the table's column widths. A cell that comes
// out of order makes the printer hold the rest of the answer and print it at its end; a cell of
// a row already written can no longer be shown, and the command fails once the rest is printed.
#pragma once

#include "CliCommands.h"
#include "CliGuardedPrinting.h"
#include "CliPrint.h"
#include "CliSummary.h"

#include "quillet/results/XMLADatasetReceiver.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

class CliDatasetGrid;

// The cells of the rows not yet written, as CliCells reads them. While they come in ascending
// order they are kept in order as they come; once one comes out of order the rest is only
// added, and settle puts them in order at the end.
class CliHeldCells : public CliCells {
public:
    explicit CliHeldCells(bool bFormatted) : m_bFormatted(bFormatted) {}
    CliValue value(size_t nOrdinal) const override;
    std::vector<size_t> ordinals(size_t nLimit) const override;
    // A cell sent again shows what its last sending carries (the view cannot tell a property
    // left out from one sent empty).
    void add(size_t nOrdinal, const XMLACellView& cell);
    bool inOrder() const { return m_bInOrder; }
    // The answer was seen out of order elsewhere: the rest is held to the end.
    void holdTheRest() { m_bInOrder = false; }
    void settle();
    // Forgets the cells of the grid's rows before nRow.
    void dropRowsBefore(const CliDatasetGrid& grid, size_t nRow);
    // The cells the answer held a value for, those forgotten included (once settled).
    size_t count() const { return m_nDropped + m_vCells.size(); }

private:
    bool m_bFormatted;
    // Each as it is shown, by ordinal.
    std::vector<std::pair<size_t, CliValue>> m_vCells;
    bool m_bInOrder = true;
    size_t m_nDropped = 0;
    // Where the value and the formatted value stand among the cell's properties, found again
    // when the answer declares other properties.
    unsigned m_nColumnCount = 0;
    bool m_bColumnsFound = false;
    int m_nValueColumn = 0;
    int m_nFormattedColumn = -1;
};

class CliDatasetPrinter : public XMLADatasetReceiver, public CliGuardedPrinting {
public:
    // started is called when the axes came, before any output; bytes tells how many bytes the
    // answer took so far (for --format none).
    CliDatasetPrinter(const CliOptions& options, std::ostream& out, std::ostream& err, std::function<void()> started,
                      std::function<size_t()> bytes, const CliStopwatch& stopwatch);
    ~CliDatasetPrinter() override;

    bool receiveAxes(XMLADataset& axes) override;
    bool receiveCell(unsigned nOrdinal, const XMLACellView& cell) override;
    void receiveEnd() override;

private:
    // Writes the complete rows below nRows, in the writer's blocks (the rest too at the end).
    void writeRows(size_t nRows, bool bEnd);

    const CliOptions& m_options;
    std::ostream& m_out;
    std::function<void()> m_started;
    std::function<size_t()> m_bytes;
    const CliStopwatch& m_stopwatch;
    CliHeldCells m_cells;
    CliResultOutput m_output;
    XMLADataset* m_pAxes = nullptr;
    std::unique_ptr<CliDatasetGrid> m_pGrid;
    std::unique_ptr<CliGrid> m_pShown;
    size_t m_nWritten = 0;
    // The first cell that came after its row was written.
    bool m_bLate = false;
    size_t m_nLateOrdinal = 0;
};
