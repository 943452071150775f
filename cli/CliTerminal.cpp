#include "CliTerminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

size_t environmentNumber(const char* psName) {
    const char* psValue = std::getenv(psName);
    if (psValue == nullptr) return 0;
    char* pEnd = nullptr;
    const long nValue = std::strtol(psValue, &pEnd, 10);
    return *pEnd == '\0' && nValue > 0 ? static_cast<size_t>(nValue) : 0;
}

// Whether a program of that name is on PATH: without less, output is shown unpaged rather than
// lost to a pager that cannot start.
bool onPath(const std::string& sProgram) {
    const char* psPath = std::getenv("PATH");
    std::string sPath = psPath != nullptr ? psPath : "";
    for (size_t nStart = 0; nStart <= sPath.size();) {
        size_t nEnd = sPath.find(':', nStart);
        if (nEnd == std::string::npos) nEnd = sPath.size();
        const std::string sDirectory = nEnd > nStart ? sPath.substr(nStart, nEnd - nStart) : ".";
        if (access((sDirectory + "/" + sProgram).c_str(), X_OK) == 0) return true;
        nStart = nEnd + 1;
    }
    return false;
}

}  // namespace

CliTerminalSize cliTerminalSize() {
    CliTerminalSize size;
    if (isatty(STDOUT_FILENO) == 0) return size;
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0) {
        size.nColumns = window.ws_col;
        size.nRows = window.ws_row;
    }
    if (size.nColumns == 0) size.nColumns = environmentNumber("COLUMNS");
    if (size.nRows == 0) size.nRows = environmentNumber("LINES");
    return size;
}

std::string cliPagerCommand(bool bNoPager) {
    if (bNoPager || isatty(STDOUT_FILENO) == 0) return std::string();
    const char* psPager = std::getenv("PAGER");
    if (psPager != nullptr) return psPager;
    return onPath("less") ? "less -FRX" : std::string();
}

CliPager::CliPager(const std::string& sCommand) {
    std::cout.flush();
    int aPipe[2];
    if (pipe(aPipe) != 0) return;
    m_nPid = fork();
    if (m_nPid == 0) {
        // The pager takes Ctrl-C as it sees fit, whatever the command had set for a request.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGINT, SIG_DFL);
        dup2(aPipe[0], STDIN_FILENO);
        close(aPipe[0]);
        close(aPipe[1]);
        execl("/bin/sh", "sh", "-c", sCommand.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(aPipe[0]);
    if (m_nPid < 0) {
        close(aPipe[1]);
        return;
    }
    // A pager that is quit early closes the pipe: the writes that follow fail instead of
    // ending the command.
    m_pPreviousPipeHandler = signal(SIGPIPE, SIG_IGN);
    m_nSavedOutput = dup(STDOUT_FILENO);
    dup2(aPipe[1], STDOUT_FILENO);
    close(aPipe[1]);
}

CliPager::~CliPager() {
    if (m_nPid < 0) return;
    std::cout.flush();
    std::cout.clear();
    std::fflush(stdout);
    std::clearerr(stdout);
    dup2(m_nSavedOutput, STDOUT_FILENO);
    close(m_nSavedOutput);
    while (waitpid(m_nPid, nullptr, 0) < 0 && errno == EINTR) {
    }
    signal(SIGPIPE, m_pPreviousPipeHandler);
}
