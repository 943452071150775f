// Ctrl-C while the command runs a request. The guard of a request turns SIGINT into a cancel of
// the request while its answer is awaited (showing a progress line on a terminal when that takes
// long), and into a stop of the output once the answer is in (or, for an answer printed while
// it arrives, once it begins): the grids that the output walks are wrapped in
// CliInterruptibleGrid, which raises CliInterrupted at the next value read.
#pragma once

#include "CliGrid.h"

#include <atomic>
#include <iosfwd>
#include <mutex>
#include <stdexcept>
#include <thread>

class XMLAConnector;

// The user pressed Ctrl-C where nothing was left to cancel: at the password prompt, or while
// the output was written.
class CliInterrupted : public std::runtime_error {
public:
    CliInterrupted() : std::runtime_error("interrupted") {}
};

// reportFailure, with CliInterrupted reported as a cancel (exit status 130).
int cliReportFailure(const std::exception& failure, std::ostream& err);

// While it lives, SIGINT does not end the process: the signal is taken by a thread of its own,
// so nothing unsafe runs in a signal handler. One guard lives at a time.
class CliInterruptGuard {
public:
    explicit CliInterruptGuard(XMLAConnector& connector);
    ~CliInterruptGuard();
    CliInterruptGuard(const CliInterruptGuard&) = delete;
    CliInterruptGuard& operator=(const CliInterruptGuard&) = delete;

    // The answer is in, or its printing begins: the progress line is erased before the output
    // begins, and from now on Ctrl-C stops the output instead of cancelling the request.
    void answerReceived();

private:
    void watch();
    void showProgress(double dSeconds, bool bCancelling);

    XMLAConnector& m_connector;
    const unsigned long long m_nBytesBefore;
    void (*m_pPreviousHandler)(int) = nullptr;
    std::atomic<bool> m_bDone{false};
    // Guards the progress line, so that answerReceived leaves none behind.
    std::mutex m_progressMutex;
    bool m_bAnswered = false;
    bool m_bProgressShown = false;
    std::thread m_watcher;
};

// Raises CliInterrupted once Ctrl-C was pressed after the answer began to come in.
void cliCheckOutputStopped();

// A grid read through this one stops with CliInterrupted once Ctrl-C was pressed after the
// answer came in; every format reads its values through the grid, so each stops alike.
class CliInterruptibleGrid : public CliGrid {
public:
    explicit CliInterruptibleGrid(const CliGrid& grid) : m_grid(grid) {}
    size_t columnCount() const override { return m_grid.columnCount(); }
    std::string header(size_t nColumn) const override { return m_grid.header(nColumn); }
    size_t rowCount() const override { return m_grid.rowCount(); }
    CliValue value(size_t nRow, size_t nColumn) const override;
    size_t headerColumnCount() const override { return m_grid.headerColumnCount(); }
    std::vector<std::string> notes() const override { return m_grid.notes(); }
    std::string json(size_t nRow, size_t nColumn) const override { return m_grid.json(nRow, nColumn); }

private:
    const CliGrid& m_grid;
};
