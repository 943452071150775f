/*
 * Prints a dataset while it is still arriving. The axes come first and fix the grid, then cells
 * are held until the rows they belong to are complete, written in blocks and dropped, so that a
 * large answer need not stay in memory. This early writing depends on cells arriving in ordinal
 * order; once they do not, they are held until the end, sorted and written then.
 */
#include "CliDatasetPrinter.h"

#include "CliInterrupt.h"
#include "CliResultGrids.h"

#include "quillet/results/XMLADataset.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

bool ordinalBelow(const std::pair<size_t, CliValue>& cell, size_t nOrdinal) { return cell.first < nOrdinal; }

}  // namespace

// A binary search, so the cells must be in ordinal order: writeRows is called only while they are,
// or after settle. A cell that was not sent reads as null.
CliValue CliHeldCells::value(size_t nOrdinal) const {
    const auto it = std::lower_bound(m_vCells.begin(), m_vCells.end(), nOrdinal, ordinalBelow);
    return it == m_vCells.end() || it->first != nOrdinal ? CliValue::null() : it->second;
}

// Stops at the first ordinal not below the limit, which also relies on the order: cells 2, 5 and 9
// with limit 9 give 2 and 5.
std::vector<size_t> CliHeldCells::ordinals(size_t nLimit) const {
    std::vector<size_t> vOrdinals;
    for (auto it = m_vCells.begin(); it != m_vCells.end() && it->first < nLimit; ++it) vOrdinals.push_back(it->first);
    return vOrdinals;
}

void CliHeldCells::add(size_t nOrdinal, const XMLACellView& cell) {
    // Column positions are looked up once and again only when the column count changes; cells with
    // equal counts are taken to share one layout. Without a VALUE column the first column stands
    // in.
    if (!m_bColumnsFound || cell.columnCount() != m_nColumnCount) {
        m_nColumnCount = cell.columnCount();
        m_bColumnsFound = true;
        m_nValueColumn = std::max(0, cell.getColumnIndex("VALUE"));
        m_nFormattedColumn = m_bFormatted ? cell.getColumnIndex("FORMATTED_VALUE") : -1;
    }
    const auto property = [&](int nColumn) {
        return nColumn < 0 ? CliValue::null() : CliValue::fromCell(cell.getColumn(static_cast<unsigned>(nColumn)));
    };
    CliValue shown = cliShownValue(property(m_nValueColumn), property(m_nFormattedColumn), m_bFormatted);
    // A repeat of the last cell replaces it, which keeps the ordinals strictly rising without a
    // sort. Other repeats are appended and left to settle.
    if (m_bInOrder && !m_vCells.empty() && m_vCells.back().first == nOrdinal) {
        m_vCells.back().second = std::move(shown);
        return;
    }
    if (!m_vCells.empty() && m_vCells.back().first > nOrdinal) m_bInOrder = false;
    m_vCells.emplace_back(nOrdinal, std::move(shown));
}

void CliHeldCells::settle() {
    if (m_bInOrder) return;
    // The sort must be stable, so that equal ordinals keep their order of arrival: 5a, 3b, 5c
    // becomes 3b, 5a, 5c, and the loop below keeps 3b and 5c.
    std::stable_sort(m_vCells.begin(), m_vCells.end(),
                     [](const auto& first, const auto& second) { return first.first < second.first; });
    // Of a cell sent more than once, the last sending stays.
    auto kept = m_vCells.begin();
    for (auto it = m_vCells.begin(); it != m_vCells.end(); ++it) {
        if (std::next(it) != m_vCells.end() && std::next(it)->first == it->first) continue;
        // The test avoids moving an element onto itself.
        if (kept != it) *kept = std::move(*it);
        ++kept;
    }
    m_vCells.erase(kept, m_vCells.end());
    m_bInOrder = true;
}

// Stops at the first cell of a row to keep, so it needs cells in order and rows that never fall as
// ordinals rise.
void CliHeldCells::dropRowsBefore(const CliDatasetGrid& grid, size_t nRow) {
    auto it = m_vCells.begin();
    while (it != m_vCells.end() && grid.rowOf(it->first) < nRow) ++it;
    m_nDropped += static_cast<size_t>(it - m_vCells.begin());
    m_vCells.erase(m_vCells.begin(), it);
}

CliDatasetPrinter::CliDatasetPrinter(const CliOptions& options, std::ostream& out, std::ostream& err,
                                     std::function<void()> started, std::function<size_t()> bytes,
                                     const CliStopwatch& stopwatch)
    : m_options(options), m_out(out), m_started(std::move(started)), m_bytes(std::move(bytes)),
      m_stopwatch(stopwatch),
      // People read the server's formatted values; programs get the values themselves.
      m_cells(options.eFormat == CliFormat::eTable), m_output(options, out, err) {}

CliDatasetPrinter::~CliDatasetPrinter() = default;

bool CliDatasetPrinter::receiveAxes(XMLADataset& axes) {
    return guarded([&] {
        if (m_started) m_started();
        // Not owned: receiveEnd reads the axes again for the summary, so they must live until
        // then.
        m_pAxes = &axes;
        const bool bForPeople = m_options.eFormat == CliFormat::eTable;
        const CliLabels eLabels =
            bForPeople || m_options.eLabels != CliLabels::eAuto ? m_options.eLabels : CliLabels::eCaption;
        m_pGrid = makeDatasetGrid(axes, m_cells, eLabels);
        m_pShown = std::make_unique<CliInterruptibleGrid>(*m_pGrid);
    });
}

bool CliDatasetPrinter::receiveCell(unsigned nOrdinal, const XMLACellView& cell) {
    return guarded([&] {
        cliCheckOutputStopped();
        const size_t nRow = m_pGrid->rowOf(nOrdinal);
        // The row is already out, so the cell is not added. Only the first such ordinal is kept
        // for the message in receiveEnd, hence the test before the flag is set.
        if (nRow < m_nWritten) {
            if (!m_bLate) m_nLateOrdinal = nOrdinal;
            m_bLate = true;
            m_cells.holdTheRest();
            return;
        }
        m_cells.add(nOrdinal, cell);
        // In ordered arrival a cell of row 5 shows that rows 0 to 4 are complete; row 5 itself may
        // still get cells.
        if (m_cells.inOrder()) writeRows(nRow, false);
    });
}

void CliDatasetPrinter::receiveEnd() {
    guarded([&] {
        if (!m_pGrid) throw std::runtime_error("the answer holds no dataset");
        m_cells.settle();
        writeRows(m_pGrid->rowCount(), true);
        if (m_options.eFormat == CliFormat::eNone) {
            m_out << summarizeDataset(*m_pAxes, m_cells.count(), m_bytes(), m_stopwatch.seconds()) << '\n';
        }
        m_output.finish(*m_pShown);
        // Raised last, so that all remaining rows are printed before the failure is reported.
        if (m_bLate) {
            throw std::runtime_error("the answer sent cell " + std::to_string(m_nLateOrdinal) +
                                     " after its row was printed: that row lacks it");
        }
    });
}

void CliDatasetPrinter::writeRows(size_t nRows, bool bEnd) {
    const size_t nBlock = m_output.blockRows(*m_pShown);
    // nRows must not be below m_nWritten, or the unsigned difference wraps, and a block must hold
    // at least one row for the loop to end. With blocks of 100 and 250 rows, 0 to 200 are written
    // and the last 50 wait until bEnd is set.
    while (nRows - m_nWritten >= nBlock || (bEnd && nRows > m_nWritten)) {
        const size_t nTo = std::min(nRows, m_nWritten + nBlock);
        m_output.writeRows(*m_pShown, m_nWritten, nTo);
        m_nWritten = nTo;
        m_cells.dropRowsBefore(*m_pGrid, m_nWritten);
    }
}
