#include "CliPrint.h"

#include "CliTerminal.h"
#include "CliVisibleText.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

[[noreturn]] void endAsBrokenPipe() {
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &pipeSignal, nullptr);
    raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);
}

// Rows written while an answer streams in reach the reader within this time.
constexpr std::chrono::milliseconds FLUSH_INTERVAL(50);

}  // namespace

CliResultOutput::CliResultOutput(const CliOptions& options, std::ostream& out, std::ostream& err)
    : m_options(options), m_out(out), m_err(err) {
    const CliTerminalSize terminal = cliTerminalSize();
    const CliTableStyle style{options.nMaxWidth, options.eExpanded, terminal.nColumns};
    m_pWriter = makeGridWriter(options.eFormat, out, style, [this, terminal](const CliTable& table) {
        const std::string sPager = cliPagerCommand(m_options.bNoPager);
        // Room is left for the prompt that follows.
        if (!sPager.empty() && terminal.nRows > 0 &&
            (table.lineCount() >= terminal.nRows || (terminal.nColumns > 0 && table.width() > terminal.nColumns))) {
            m_pPager = std::make_unique<CliPager>(sPager);
        }
    });
}

CliResultOutput::~CliResultOutput() = default;

void CliResultOutput::writeNotes(const CliGrid& grid) {
    if (m_bNotesWritten) return;
    m_bNotesWritten = true;
    // CSV and TSV stay rectangular for the programs that read them.
    if (m_options.eFormat == CliFormat::eCsv || m_options.eFormat == CliFormat::eTsv) {
        for (const std::string& sNote : grid.notes()) m_err << cliVisibleText(sNote) << '\n';
    }
}

void CliResultOutput::writeRows(const CliGrid& grid, size_t nFrom, size_t nTo) {
    writeNotes(grid);
    m_pWriter->writeRows(grid, nFrom, nTo);
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    const bool bFlush = now - m_lastFlush >= FLUSH_INTERVAL;
    if (bFlush) m_lastFlush = now;
    check(bFlush);
}

void CliResultOutput::finish(const CliGrid& grid) {
    writeNotes(grid);
    m_pWriter->finish(grid);
    // The pager takes the rest before the output is checked.
    m_pPager.reset();
    check(true);
}

// A pager quit early is no failure: the rest of the output is dropped.
void CliResultOutput::check(bool bFlush) {
    if (m_pPager) return;
    if (bFlush) m_out.flush();
    const bool bStandardOutput = &m_out == &std::cout;
    if (m_out && (!bFlush || !bStandardOutput || (std::fflush(stdout) == 0 && std::ferror(stdout) == 0))) return;
    const int nError = errno;
    m_out.clear();
    if (bStandardOutput) std::clearerr(stdout);
    if (nError == EPIPE) endAsBrokenPipe();
    throw CliOutputFailure(std::string("cannot write the output: ") + std::strerror(nError));
}
