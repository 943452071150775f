// The terminal the command's standard output goes to, if any: its size, which the table format
// uses to switch to expanded display, and the pager that long output on a terminal goes
// through, as psql does ($PAGER, "less -FRX" when it is unset, none when it is empty).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

struct CliTerminalSize {
    size_t nColumns = 0;
    size_t nRows = 0;
};

// Zero columns and rows when standard output is no terminal; a terminal that does not tell its
// size is taken to be as COLUMNS and LINES say.
CliTerminalSize cliTerminalSize();

// The pager command to use: none when standard output is no terminal, paging is turned off
// (bNoPager) or PAGER is set but empty.
std::string cliPagerCommand(bool bNoPager);

// While it lives, standard output goes into the pager's input; the destructor waits for the
// pager to end. Quitting the pager early is no failure: the rest of the output is dropped.
class CliPager {
public:
    explicit CliPager(const std::string& sCommand);
    ~CliPager();
    CliPager(const CliPager&) = delete;
    CliPager& operator=(const CliPager&) = delete;

private:
    pid_t m_nPid = -1;
    int m_nSavedOutput = -1;
    void (*m_pPreviousPipeHandler)(int) = nullptr;
};
