#include "CliSummary.h"

#include "CliResultGrids.h"

#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLARowset.h"

#include <cstdio>

namespace {

std::string transferText(size_t nBytes, double dSeconds) {
    char szText[64];
    std::snprintf(szText, sizeof szText, "bytes=%zu elapsed=%.3fs", nBytes, dSeconds);
    return szText;
}

// Row slots that hold a row; empty cells of a dataset have none.
size_t filledRows(XMLARowset& rowset) {
    size_t nFilled = 0;
    for (unsigned nRow = 0; nRow < rowset.rowCount(); ++nRow) {
        XMLAResultRow* pRow = nullptr;
        if (rowset.getResultRow(nRow, &pRow) != 0 && pRow != nullptr) ++nFilled;
    }
    return nFilled;
}

}  // namespace

std::string summarizeDataset(XMLADataset& dataset, size_t nBytes, double dSeconds) {
    size_t nAxes = 0;
    size_t nTuples = 0;
    for (unsigned nAxis = 0; nAxis < dataset.m_nAxisCount; ++nAxis) {
        if (!cliIsDataAxis(dataset, nAxis)) continue;
        ++nAxes;
        nTuples += dataset.m_pEdgeInfo[nAxis].m_nTupleCount;
    }
    return "axes=" + std::to_string(nAxes) + " tuples=" + std::to_string(nTuples) +
           " slicer=" + std::to_string(cliSlicerMemberCount(dataset)) + " cells=" + std::to_string(filledRows(*dataset.m_pCellRowset)) + " " + transferText(nBytes, dSeconds);
}

std::string summarizeRowset(XMLARowset& rowset, size_t nBytes, double dSeconds) {
    return "rows=" + std::to_string(rowset.rowCount()) + " columns=" + std::to_string(rowset.columnCount()) + " " +
           transferText(nBytes, dSeconds);
}
