#include "CliDatasetPrinter.h"

#include "CliInterrupt.h"
#include "CliResultGrids.h"

#include "quillet/results/XMLADataset.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

CliValue CliHeldCells::value(size_t nOrdinal) const {
    const auto it = m_mCells.find(nOrdinal);
    return it == m_mCells.end() ? CliValue::null() : it->second;
}

std::vector<size_t> CliHeldCells::ordinals(size_t nLimit) const {
    std::vector<size_t> vOrdinals;
    for (auto it = m_mCells.begin(); it != m_mCells.end() && it->first < nLimit; ++it) vOrdinals.push_back(it->first);
    return vOrdinals;
}

bool CliHeldCells::add(size_t nOrdinal, const XMLACellView& cell) {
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
    const auto inserted = m_mCells.insert_or_assign(nOrdinal, std::move(shown));
    return inserted.second;
}

void CliHeldCells::dropRowsBefore(const CliDatasetGrid& grid, size_t nRow) {
    auto it = m_mCells.begin();
    while (it != m_mCells.end() && grid.rowOf(it->first) < nRow) ++it;
    m_mCells.erase(m_mCells.begin(), it);
}

CliDatasetPrinter::CliDatasetPrinter(const CliOptions& options, std::ostream& out, std::ostream& err,
                                     std::function<void()> started, std::function<size_t()> bytes,
                                     const CliStopwatch& stopwatch)
    : m_options(options), m_out(out), m_started(std::move(started)), m_bytes(std::move(bytes)),
      m_stopwatch(stopwatch),
      // People read the server's formatted values; programs get the values themselves.
      m_cells(options.eFormat == CliFormat::eTable), m_output(options, out, err) {}

CliDatasetPrinter::~CliDatasetPrinter() = default;

template <typename Step>
bool CliDatasetPrinter::guarded(const Step& step) {
    if (m_pFailure) return false;
    try {
        step();
        return true;
    } catch (...) {
        m_pFailure = std::current_exception();
        return false;
    }
}

bool CliDatasetPrinter::receiveAxes(XMLADataset& axes) {
    return guarded([&] {
        if (m_started) m_started();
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
        if (m_bAnyCell && nOrdinal < m_nHighest) m_bHolding = true;
        m_nHighest = m_bAnyCell ? std::max<size_t>(m_nHighest, nOrdinal) : nOrdinal;
        m_bAnyCell = true;
        const size_t nRow = m_pGrid->rowOf(nOrdinal);
        if (nRow < m_nWritten) {
            if (!m_bLate) m_nLateOrdinal = nOrdinal;
            m_bLate = true;
            return;
        }
        if (m_cells.add(nOrdinal, cell)) ++m_nCells;
        if (!m_bHolding) writeRows(nRow, false);
    });
}

void CliDatasetPrinter::receiveEnd() {
    guarded([&] {
        if (!m_pGrid) throw std::runtime_error("the answer holds no dataset");
        writeRows(m_pGrid->rowCount(), true);
        if (m_options.eFormat == CliFormat::eNone) {
            m_out << summarizeDataset(*m_pAxes, m_nCells, m_bytes(), m_stopwatch.seconds()) << '\n';
        }
        m_output.finish(*m_pShown);
        if (m_bLate) {
            throw std::runtime_error("the answer sent cell " + std::to_string(m_nLateOrdinal) +
                                     " after its row was printed: that row lacks it");
        }
    });
}

void CliDatasetPrinter::writeRows(size_t nRows, bool bEnd) {
    const size_t nBlock = m_output.blockRows(*m_pShown);
    while (nRows - m_nWritten >= nBlock || (bEnd && nRows > m_nWritten)) {
        const size_t nTo = std::min(nRows, m_nWritten + nBlock);
        m_output.writeRows(*m_pShown, m_nWritten, nTo);
        m_nWritten = nTo;
        m_cells.dropRowsBefore(*m_pGrid, m_nWritten);
    }
}

void CliDatasetPrinter::raiseFailure() const {
    if (m_pFailure) std::rethrow_exception(m_pFailure);
}
