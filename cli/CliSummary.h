// The one-line summary that --format none prints instead of a result, for timing and scripts:
// what the answer held, how many bytes it took and how long the command waited for it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

class XMLADataset;

class CliStopwatch {
public:
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// "axes=2 tuples=14 slicer=1 cells=42 bytes=10304 elapsed=0.012s": axes and tuples of the cell
// space from the axes of a dataset, the members of the slicer apart (0: none), and the cells
// the answer held a value for.
std::string summarizeDataset(const XMLADataset& axes, size_t nCells, size_t nBytes, double dSeconds);
// "rows=12 columns=8 bytes=5120 elapsed=0.004s".
std::string summarizeRowset(size_t nRows, size_t nColumns, size_t nBytes, double dSeconds);
