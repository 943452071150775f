#include "CliPrint.h"

#include "CliResultGrids.h"
#include "CliSummary.h"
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

void flushOutput() {
    std::cout.flush();
    if (std::cout && std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return;
    const int nError = errno;
    std::cout.clear();
    std::clearerr(stdout);
    if (nError == EPIPE) endAsBrokenPipe();
    throw CliOutputFailure(std::string("cannot write the output: ") + std::strerror(nError));
}

void writeTable(const CliGrid& grid, const CliOptions& options) {
    const CliTerminalSize terminal = cliTerminalSize();
    const CliTable table(grid, CliTableStyle{options.nMaxWidth, options.eExpanded, terminal.nColumns});
    const std::string sPager = cliPagerCommand(options.bNoPager);
    // Room is left for the prompt that follows.
    const bool bPage = !sPager.empty() && terminal.nRows > 0 &&
                       (table.lineCount() >= terminal.nRows || (terminal.nColumns > 0 && table.width() > terminal.nColumns));
    if (bPage) {
        const CliPager pager(sPager);
        table.write(std::cout);
    } else {
        table.write(std::cout);
    }
}

void printGrid(const CliGrid& grid, const CliOptions& options) {
    if (options.eFormat == CliFormat::eTable) {
        writeTable(grid, options);
    } else {
        // CSV and TSV stay rectangular for the programs that read them.
        if (options.eFormat != CliFormat::eJson) {
            for (const std::string& sNote : grid.notes()) std::cerr << cliVisibleText(sNote) << '\n';
        }
        writeGrid(grid, options.eFormat, std::cout);
    }
}

}  // namespace

void printRowset(XMLARowset& rowset, const CliOptions& options, size_t nBytes, double dSeconds) {
    if (options.eFormat == CliFormat::eNone) {
        std::cout << summarizeRowset(rowset, nBytes, dSeconds) << '\n';
    } else {
        printGrid(CliRowsetGrid(rowset), options);
    }
    flushOutput();
}

void printDataset(XMLADataset& dataset, const CliOptions& options, size_t nBytes, double dSeconds) {
    if (options.eFormat == CliFormat::eNone) {
        std::cout << summarizeDataset(dataset, nBytes, dSeconds) << '\n';
    } else {
        // People read the server's formatted values; programs get the values themselves.
        const bool bForPeople = options.eFormat == CliFormat::eTable;
        const CliLabels eLabels = bForPeople || options.eLabels != CliLabels::eAuto ? options.eLabels : CliLabels::eCaption;
        printGrid(*makeDatasetGrid(dataset, bForPeople, eLabels), options);
    }
    flushOutput();
}
