// The quillet command run as a child process by the tests: with arguments and an environment
// of its own, its standard output and error kept in files, optionally on a pseudo-terminal
// (for the shell), and every wait bounded so that a command that hangs fails its test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class CliProcess {
public:
    // bTerminal runs the command on a pseudo-terminal: standard input, output and error all go
    // through it, and output() reads what it showed. Otherwise the command has no terminal at
    // all: standard input is empty.
    CliProcess(const std::vector<std::string>& vArguments, const std::vector<std::string>& vEnvironment,
               bool bTerminal = false);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void signal(int nSignal);
    // Types on the terminal.
    void type(const std::string& sText);
    // Waits until the terminal has shown sText after what the last successful wait matched
    // (true), or the time is up.
    bool waitForOutput(const std::string& sText, std::chrono::milliseconds limit);
    // The exit status, 128 + the signal for a command ended by one, -1 when it did not end in time.
    int wait(std::chrono::milliseconds limit);

    std::string output();
    std::string errors() const;

private:
    pid_t m_nPid = -1;
    int m_nTerminal = -1;
    int m_nStatus = -1;
    std::string m_sShown;
    size_t m_nMatched = 0;
    std::string m_sOutFile;
    std::string m_sErrFile;
};
