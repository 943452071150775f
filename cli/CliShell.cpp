// quillet shell: reads MDX statements and the shell's own commands, from a terminal (with line
// editing and history) or from a script piped in, and runs each on one connection. Ctrl-C
// cancels the running statement or stops its output; on a terminal the shell then waits for
// the next statement, while a script ends with status 130. A script ends with the status of
// its last failure, or with --bail at its first.
#include "CliCommands.h"
#include "CliConnection.h"
#include "CliErrors.h"
#include "CliInterrupt.h"
#include "CliLineReader.h"
#include "CliRequests.h"
#include "CliShellCommands.h"
#include "CliStatementSplitter.h"

#include <signal.h>

#include <iomanip>
#include <iostream>

namespace {

class Shell {
public:
    explicit Shell(const CliOptions& options)
        : m_options(options), m_connection(m_options), m_pReader(cliMakeLineReader()),
          m_state(
              m_options,
              [this](const std::string& sType, const std::vector<std::string>& vRestrictions) {
                  return discover(sType, vRestrictions);
              },
              [this](bool bBegin) { return session(bBegin); }) {}

    int run() {
        {
            const CliInterruptGuard guard(m_connection.connector());
            m_connection.open();
        }
        std::string sText;
        while (!m_state.m_bQuit && !m_bStopped) {
            // On a terminal Ctrl-C reaches the prompt as a key; a signal sent otherwise is
            // ignored there. A script is ended by it.
            if (m_pReader->interactive()) signal(SIGINT, SIG_IGN);
            const CliLineReader::Read eRead =
                m_pReader->readLine(m_splitter.pending() ? "    ...> " : "quillet> ", sText);
            if (eRead == CliLineReader::Read::eEnd) break;
            if (eRead == CliLineReader::Read::eInterrupted) {
                m_splitter.clear();
                m_sTyped.clear();
                continue;
            }
            // A statement brought back from the history comes as several lines at once.
            for (size_t nStart = 0; nStart != std::string::npos && !m_state.m_bQuit && !m_bStopped;) {
                const size_t nEnd = sText.find('\n', nStart);
                take(sText.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart));
                nStart = nEnd == std::string::npos ? nEnd : nEnd + 1;
            }
        }
        return m_pReader->interactive() ? CLI_EXIT_OK : m_nLastFailure;
    }

private:
    void take(const std::string& sLine) {
        if (!m_splitter.pending() && cliIsShellCommand(sLine)) {
            m_pReader->remember(sLine);
            note(cliRunShellCommand(m_state, sLine));
            return;
        }
        m_sTyped += (m_sTyped.empty() ? "" : "\n") + sLine;
        for (const std::string& sStatement : m_splitter.addLine(sLine)) {
            if (!m_bStopped) note(execute(sStatement));
        }
        if (m_splitter.pending()) return;
        // The blank line that ended a statement is no part of it.
        const size_t nEnd = m_sTyped.find_last_not_of(" \t\r\n");
        if (nEnd != std::string::npos) m_pReader->remember(m_sTyped.substr(0, nEnd + 1));
        m_sTyped.clear();
    }

    // A script stops at a cancel and, with --bail, at any failure; a terminal goes on.
    void note(int nStatus) {
        if (nStatus == CLI_EXIT_OK) return;
        m_nLastFailure = nStatus;
        if (!m_pReader->interactive() && (m_options.bBail || nStatus == CLI_EXIT_CANCELLED)) m_bStopped = true;
    }

    template <typename Request>
    int runGuarded(const Request& request) {
        int nStatus = CLI_EXIT_OK;
        const CliStopwatch stopwatch;
        try {
            CliInterruptGuard guard(m_connection.connector());
            request(guard, stopwatch);
        } catch (const std::exception& failure) {
            std::cout.flush();
            nStatus = cliReportFailure(failure, std::cerr);
        }
        std::cout.flush();
        m_connection.connector().setCancelled(0);
        if (m_state.m_bTiming) {
            m_state.messages() << "Time: " << std::fixed << std::setprecision(3) << stopwatch.seconds() * 1000
                               << " ms\n";
        }
        return nStatus;
    }

    int execute(const std::string& sStatement) {
        return runGuarded([&](CliInterruptGuard& guard, const CliStopwatch& stopwatch) {
            cliExecuteAndPrint(m_connection.connector(), sStatement, m_options, guard, stopwatch);
        });
    }

    int discover(const std::string& sType, const std::vector<std::string>& vRestrictions) {
        return runGuarded([&](CliInterruptGuard& guard, const CliStopwatch& stopwatch) {
            cliDiscoverAndPrint(m_connection.connector(), sType, vRestrictions, m_options, guard, stopwatch);
        });
    }

    int session(bool bBegin) {
        return runGuarded([&](CliInterruptGuard&, const CliStopwatch&) {
            XMLAConnector& connector = m_connection.connector();
            if (bBegin) {
                if (connector.getSessionId().empty()) connector.beginSession();
                m_state.messages() << "Session " << connector.getSessionId() << " is open.\n";
            } else {
                connector.endSession();
                m_state.messages() << "No session is open.\n";
            }
        });
    }

    CliOptions m_options;
    CliConnection m_connection;
    std::unique_ptr<CliLineReader> m_pReader;
    CliShellState m_state;
    CliStatementSplitter m_splitter;
    // The lines of the statements under way, as typed: one history entry.
    std::string m_sTyped;
    int m_nLastFailure = CLI_EXIT_OK;
    bool m_bStopped = false;
};

}  // namespace

int runShell(const CliOptions& options) {
    try {
        Shell shell(options);
        return shell.run();
    } catch (const std::exception& failure) {
        return cliReportFailure(failure, std::cerr);
    }
}
