// quillet shell: a prompt with line editing and history (libedit). A statement ends with ';'
// at the end of a line or with a blank line and runs as an Execute; backslash commands run a
// Discover (\d TYPE [NAME=VALUE ...]), switch the output format (\format csv) or expanded
// display (\x [on|off|auto]) or quit (\q).
// Ctrl-C cancels the running statement and returns to the prompt; at the prompt it is ignored.
#include "CliCommands.h"
#include "CliConnection.h"
#include "CliErrors.h"
#include "CliRequests.h"

#include <editline/readline.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

std::vector<std::string> words(const std::string& sLine) {
    std::istringstream in(sLine);
    std::vector<std::string> vWords;
    for (std::string sWord; in >> sWord;) vWords.push_back(sWord);
    return vWords;
}

bool isBlank(const std::string& sLine) { return sLine.find_first_not_of(" \t\r") == std::string::npos; }

class Shell {
public:
    explicit Shell(const CliOptions& options) : m_options(options), m_connection(m_options) {}

    int run() {
        {
            const CliInterruptGuard guard(m_connection.connector());
            m_connection.open();
        }
        std::string sStatement;
        for (;;) {
            // SIGINT is ignored while the prompt waits; the guard of a running statement takes it.
            signal(SIGINT, SIG_IGN);
            char* psLine = readline(sStatement.empty() ? "quillet> " : "    ...> ");
            if (psLine == nullptr) break;
            std::string sLine(psLine);
            std::free(psLine);
            if (sStatement.empty() && sLine.rfind('\\', 0) == 0) {
                add_history(sLine.c_str());
                if (!runBackslashCommand(sLine)) break;
                continue;
            }
            const bool bEnds = isBlank(sLine) || sLine.find_last_not_of(" \t\r") == sLine.rfind(';');
            if (!isBlank(sLine)) sStatement += (sStatement.empty() ? "" : "\n") + sLine;
            if (!bEnds || sStatement.empty()) continue;
            add_history(sStatement.c_str());
            const size_t nSemicolon = sStatement.find_last_not_of(" \t\r");
            if (sStatement[nSemicolon] == ';') sStatement.erase(nSemicolon);
            execute(sStatement);
            sStatement.clear();
        }
        return CLI_EXIT_OK;
    }

private:
    // False when the shell is to end.
    bool runBackslashCommand(const std::string& sLine) {
        const std::vector<std::string> vWords = words(sLine);
        if (vWords[0] == "\\q") return false;
        if (vWords[0] == "\\format" && vWords.size() == 2 && cliFormatNames().count(vWords[1]) != 0) {
            m_options.eFormat = cliFormatNames().at(vWords[1]);
        } else if (vWords[0] == "\\d" && vWords.size() >= 2) {
            discover(vWords[1], std::vector<std::string>(vWords.begin() + 2, vWords.end()));
        } else if (vWords[0] == "\\x" && (vWords.size() == 1 || (vWords.size() == 2 && cliExpandedNames().count(vWords[1]) != 0))) {
            // Alone it switches between on and off, as in psql.
            const std::string sMode = vWords.size() == 2 ? vWords[1] : m_options.eExpanded == CliExpanded::eOn ? "off" : "on";
            m_options.eExpanded = cliExpandedNames().at(sMode);
            std::cout << "Expanded display is " << sMode << ".\n";
        } else {
            std::cerr << "commands: \\d TYPE [NAME=VALUE ...], \\format table|csv|tsv|json|none, \\x [on|off|auto], \\q\n";
        }
        return true;
    }

    template <typename Request>
    void runGuarded(const Request& request) {
        try {
            const CliStopwatch stopwatch;
            const CliInterruptGuard guard(m_connection.connector());
            request(stopwatch);
        } catch (const std::exception& failure) {
            reportFailure(failure, std::cerr);
        }
        m_connection.connector().setCancelled(0);
    }

    void execute(const std::string& sStatement) {
        runGuarded([&](const CliStopwatch& stopwatch) {
            cliExecuteAndPrint(m_connection.connector(), sStatement, m_options, stopwatch);
        });
    }

    void discover(const std::string& sType, const std::vector<std::string>& vRestrictions) {
        runGuarded([&](const CliStopwatch& stopwatch) {
            cliDiscoverAndPrint(m_connection.connector(), sType, vRestrictions, m_options, stopwatch);
        });
    }

    CliOptions m_options;
    CliConnection m_connection;
};

}  // namespace

int runShell(const CliOptions& options) {
    try {
        Shell shell(options);
        return shell.run();
    } catch (const std::exception& failure) {
        return reportFailure(failure, std::cerr);
    }
}
