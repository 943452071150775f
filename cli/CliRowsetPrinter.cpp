/*
 * Receives an answer row by row, holds the rows until a block is full, writes the block and drops
 * it. CliRowsetPrinter adds newly named columns to CliHeldRows before it stores the row that uses
 * them, and m_nWritten, the rows written so far, decides whether a column can still join the
 * header. Row numbers count from the start of the answer throughout, so dropping written rows does
 * not renumber the rest.
 */
#include "CliRowsetPrinter.h"

#include "CliRowsetColumns.h"
#include "CliRowsetJson.h"

#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <utility>

CliValue CliHeldRows::value(size_t nRow, size_t nColumn) const {
    // The row must not be dropped yet: with 100 rows dropped, row 102 is m_dRows[2].
    const Row& row = m_dRows[nRow - m_nDropped];
    return nColumn < row.vValues.size() ? row.vValues[nColumn] : CliValue::null();
}

std::string CliHeldRows::json(size_t nRow, size_t nColumn) const {
    const Row& row = m_dRows[nRow - m_nDropped];
    return nColumn < row.vJson.size() ? row.vJson[nColumn] : std::string();
}

void CliHeldRows::addColumn(std::string sName) {
    m_vKinds.push_back(cliRowsetColumnKind(sName));
    m_vHeaders.push_back(std::move(sName));
}

void CliHeldRows::add(XMLARowView& row) {
    Row held;
    const size_t nColumns = std::min<size_t>(row.columnCount(), m_vHeaders.size());
    held.vValues.reserve(nColumns);
    for (size_t c = 0; c < nColumns; ++c) {
        const int nColumn = static_cast<int>(c);
        held.vValues.push_back(cliTypedRowsetValue(m_vKinds[c], CliValue::fromCell(row.getColumn(nColumn))));
        if (!m_bJson) continue;
        std::string sJson = columnValuesJson(row, nColumn);
        if (sJson.empty()) continue;
        // Sized at the first JSON value, so a row of plain texts stores no vector of empty
        // strings; later calls for the same row change nothing.
        held.vJson.resize(nColumns);
        held.vJson[c] = std::move(sJson);
    }
    m_dRows.push_back(std::move(held));
}

void CliHeldRows::dropRowsBefore(size_t nRow) {
    while (m_nDropped < nRow && !m_dRows.empty()) {
        m_dRows.pop_front();
        ++m_nDropped;
    }
}

CliRowsetPrinter::CliRowsetPrinter(const CliOptions& options, std::ostream& out, std::ostream& err,
                                   std::function<void()> started, std::function<size_t()> bytes,
                                   const CliStopwatch& stopwatch)
    : m_options(options), m_out(out), m_started(std::move(started)),
      m_bytes(std::move(bytes)), m_stopwatch(stopwatch), m_rows(options.eFormat == CliFormat::eJson),
      m_shown(m_rows), m_output(options, out, err) {}

template <typename Columns>
void CliRowsetPrinter::addColumns(const Columns& columns, unsigned nCount) {
    // Once a row is written the column count stands still, so a late column would come up again on
    // a further call; only the first is remembered.
    for (unsigned c = static_cast<unsigned>(m_rows.columnCount()); c < nCount; ++c) {
        std::string sName = columns.getColumnInfo(c)->m_sName;
        if (m_nWritten == 0) {
            m_rows.addColumn(std::move(sName));
        } else if (m_sLateColumn.empty()) {
            m_sLateColumn = std::move(sName);
            m_nLateAfter = m_nWritten;
        }
    }
}

bool CliRowsetPrinter::receiveColumns(const XMLAResultArray& columns) {
    return guarded([&] {
        if (m_started) m_started();
        m_bStarted = true;
        addColumns(columns, columns.columnCount());
    });
}

bool CliRowsetPrinter::receiveRow(XMLARowView& row) {
    return guarded([&] {
        cliCheckOutputStopped();
        if (m_options.eFormat == CliFormat::eNone) {
            // No row is held or written for this format, so m_nWritten stays 0 and new columns are
            // counted to the end.
            m_rows.count();
            addColumns(row, row.columnCount());
            return;
        }
        if (m_sLateColumn.empty()) addColumns(row, row.columnCount());
        m_rows.add(row);
        writeRows(false);
    });
}

void CliRowsetPrinter::receiveEnd() {
    guarded([&] {
        if (!m_bStarted && m_started) m_started();
        writeRows(true);
        if (m_options.eFormat == CliFormat::eNone) {
            m_out << summarizeRowset(m_rows.rowCount(), m_rows.columnCount(), m_bytes(), m_stopwatch.seconds())
                  << '\n';
        }
        m_output.finish(m_shown);
        // Thrown only after finish, so that the remaining rows and the format's ending are written
        // before the failure is raised.
        if (!m_sLateColumn.empty()) {
            throw std::runtime_error("the answer named column " + m_sLateColumn + " after " +
                                     std::to_string(m_nLateAfter) + " rows were printed: the output lacks it");
        }
    });
}

void CliRowsetPrinter::writeRows(bool bEnd) {
    const size_t nBlock = m_output.blockRows(m_shown);
    // Until then a later row may still name a column that the header must show.
    if (m_nWritten == 0 && !bEnd && m_rows.heldCount() < cliTableBlockRows(m_rows.columnCount())) {
        return;
    }
    // With blocks of 50 and 120 rows held, two blocks go out and 20 rows wait, or follow as a
    // short block at the end.
    while (m_rows.heldCount() >= nBlock || (bEnd && m_rows.heldCount() > 0)) {
        const size_t nTo = m_nWritten + std::min(nBlock, m_rows.heldCount());
        m_output.writeRows(m_shown, m_nWritten, nTo);
        m_nWritten = nTo;
        // Dropped only after the write, which reads these rows through m_shown.
        m_rows.dropRowsBefore(m_nWritten);
    }
}
