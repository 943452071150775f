// Where a result goes in the format the options ask for, written by the printers of the
// answers (CliDatasetPrinter, CliRowsetPrinter) while the answers arrive. On a terminal the table format fits itself to the
// terminal (expanded display when asked, the pager for long output). The output is checked as
// it is written and flushed at the end: a result that could not be written is a failure, not a
// success.
#pragma once

#include "CliCommands.h"

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <stdexcept>

class CliPager;

// Raised when standard output refuses the result ("cannot write the output: <reason>"). A
// reader that went away (a pipe into head) ends the command quietly by SIGPIPE instead, as
// any program in a pipeline ends.
class CliOutputFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where one result goes: its format's writer on the output, the notes that CSV and TSV leave
// out on the error stream, the pager when the table asks for it. Rows reach the reader soon
// after they are written: the output is flushed at most every few milliseconds while rows come.
class CliResultOutput : public CliGridWriter {
public:
    CliResultOutput(const CliOptions& options, std::ostream& out, std::ostream& err);
    ~CliResultOutput() override;
    CliResultOutput(const CliResultOutput&) = delete;
    CliResultOutput& operator=(const CliResultOutput&) = delete;

    size_t blockRows(const CliGrid& grid) const override { return m_pWriter->blockRows(grid); }
    // Writes rows [nFrom, nTo) of the grid, the notes before the first.
    void writeRows(const CliGrid& grid, size_t nFrom, size_t nTo) override;
    // The end of the grid, then the output flushed and checked.
    void finish(const CliGrid& grid) override;

private:
    void writeNotes(const CliGrid& grid);
    // Raises CliOutputFailure (or ends by SIGPIPE) once a write failed.
    void check(bool bFlush);

    const CliOptions& m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    std::unique_ptr<CliPager> m_pPager;
    std::unique_ptr<CliGridWriter> m_pWriter;
    bool m_bNotesWritten = false;
    std::chrono::steady_clock::time_point m_lastFlush;
};
