// The shell's own commands (\d, \session, \format, \o, \timing, \?, \q and help): a table that names
// each with its arguments and purpose, from which help is printed, and the state they act on.
// Each answers an exit status: 0 when it did what it was asked, else the status of its failure.
#pragma once

#include "CliCommands.h"

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// What the commands change, and where the shell writes.
class CliShellState {
public:
    // Runs a Discover of a type with NAME=VALUE restrictions and answers its status.
    using Discover = std::function<int(const std::string&, const std::vector<std::string>&)>;
    // Begins (true) or ends (false) an explicit session and answers its status.
    using Session = std::function<int(bool)>;

    CliShellState(CliOptions& options, Discover discover, Session session);
    ~CliShellState();
    CliShellState(const CliShellState&) = delete;
    CliShellState& operator=(const CliShellState&) = delete;

    CliOptions& options() { return m_options; }
    const Discover& discover() const { return m_discover; }
    const Session& session() const { return m_session; }
    // The shell's own messages go to standard output even while \o sends results elsewhere.
    std::ostream& messages() { return m_messages; }

    // Results (std::cout) go to the file from now on; false, with a message, when it cannot be
    // opened (results then stay where they went).
    bool sendOutputTo(const std::string& sPath);
    void sendOutputToStandardOutput();

    bool m_bTiming = false;
    bool m_bQuit = false;

private:
    CliOptions& m_options;
    Discover m_discover;
    Session m_session;
    std::streambuf* m_pStandardOutput;
    std::ostream m_messages;
    std::ofstream m_outputFile;
};

struct CliShellCommand {
    const char* psName;
    const char* psArguments;
    const char* psPurpose;
    int (*pRun)(CliShellState& state, const std::vector<std::string>& vArguments);
};

const std::vector<CliShellCommand>& cliShellCommands();

// Whether the shell takes the line as one of its commands rather than as MDX: a backslash
// command, or help alone.
bool cliIsShellCommand(const std::string& sLine);
// Runs the command of the line; an unknown command is a usage error.
int cliRunShellCommand(CliShellState& state, const std::string& sLine);
