/*
 * Formats the counts and timing that callers pass in as one line of name=value pairs, counting the
 * axes and tuples of a dataset itself.
 */
#include "CliSummary.h"

#include "CliResultGrids.h"

#include "quillet/results/XMLADataset.h"

#include <cstdio>

namespace {

// Rounds to milliseconds: 0.0124 seconds gives elapsed=0.012s.
std::string transferText(size_t nBytes, double dSeconds) {
    char szText[64];
    std::snprintf(szText, sizeof szText, "bytes=%zu elapsed=%.3fs", nBytes, dSeconds);
    return szText;
}

}  // namespace

std::string summarizeDataset(const XMLADataset& axes, size_t nCells, size_t nBytes, double dSeconds) {
    size_t nAxes = 0;
    size_t nTuples = 0;
    for (unsigned nAxis = 0; nAxis < axes.m_nAxisCount; ++nAxis) {
        // Axes that cliIsDataAxis rejects add to neither count; the slicer's members are reported
        // separately.
        if (!cliIsDataAxis(axes, nAxis)) continue;
        ++nAxes;
        // Tuples are added over the axes, not multiplied: axes of 6 and 8 give tuples=14.
        nTuples += axes.m_pEdgeInfo[nAxis].m_nTupleCount;
    }
    return "axes=" + std::to_string(nAxes) + " tuples=" + std::to_string(nTuples) +
           " slicer=" + std::to_string(cliSlicerMemberCount(axes)) + " cells=" + std::to_string(nCells) + " " +
           transferText(nBytes, dSeconds);
}

std::string summarizeRowset(size_t nRows, size_t nColumns, size_t nBytes, double dSeconds) {
    return "rows=" + std::to_string(nRows) + " columns=" + std::to_string(nColumns) + " " +
           transferText(nBytes, dSeconds);
}
