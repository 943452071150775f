// A server process that an integration test starts and owns: it runs with its standard output
// on a pipe that the test reads line by line (the port it bound, the facts it announces), and
// it is stopped when the object goes, SIGTERM first and SIGKILL when it does not end within a
// bound. Every wait is bounded, so a child that hangs fails the test instead of stalling it.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class TestChildProcess {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Starts vArguments[0], looked up on PATH; standard input and error are the test's own.
    explicit TestChildProcess(const std::vector<std::string>& vArguments);
    ~TestChildProcess();
    TestChildProcess(const TestChildProcess&) = delete;
    TestChildProcess& operator=(const TestChildProcess&) = delete;

    // The next line of the child's standard output, without its line end. False when the output
    // ended or the deadline passed before a whole line came.
    bool readLine(std::string& sLine, Deadline deadline);
    // True once the child has ended.
    bool hasEnded();
    // Waits until the child ends or the deadline passes; true when it has ended.
    bool waitForEnd(Deadline deadline);
    // The child's exit code once it has ended normally; -1 while it runs or after a signal.
    int exitCode() const { return m_nExitCode; }
    // Ends the child: SIGTERM, then SIGKILL when it is still running after nMilliseconds.
    // Nothing when it has ended already.
    void stop(int nMilliseconds = 5000);

private:
    pid_t m_nPid = -1;
    bool m_bEnded = false;
    int m_nExitCode = -1;
    int m_nOutput = -1;
    std::string m_sPending;
};
