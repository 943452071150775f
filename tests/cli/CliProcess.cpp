/*
 * Starts a command in a forked child and lets a test drive it to its end. The constructor forks at
 * once, either onto a pseudo-terminal whose master side stays in m_nTerminal, or with standard
 * output and error sent to two temporary files. On a terminal, waitForOutput() moves what was
 * shown into m_sShown, and wait() calls it between its checks for the child's end. m_nStatus stays
 * below zero until wait() has reaped the child, which tells the destructor whether there is still
 * a process to kill.
 */
#include "CliProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string readFile(const std::string& sPath) {
    std::ifstream file(sPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

[[noreturn]] void execCommand(const std::vector<std::string>& vArguments, const std::vector<std::string>& vEnvironment) {
    std::vector<char*> vArgv;
    for (const std::string& s : vArguments) vArgv.push_back(const_cast<char*>(s.c_str()));
    vArgv.push_back(nullptr);
    std::vector<char*> vEnvp;
    for (const std::string& s : vEnvironment) vEnvp.push_back(const_cast<char*>(s.c_str()));
    vEnvp.push_back(nullptr);
    execve(vArgv[0], vArgv.data(), vEnvp.data());
    // Reached only when execve fails. _exit keeps the forked copy of the test process from running
    // the parent's exit handlers or flushing its buffered output a second time.
    _exit(127);
}

}  // namespace

CliProcess::CliProcess(const std::vector<std::string>& vArguments, const std::vector<std::string>& vEnvironment,
                       bool bTerminal) {
    // The process id separates test processes running side by side and the counter separates
    // objects within one, so their output files do not collide.
    static int s_nCount = 0;
    const std::string sStem = testing::TempDir() + "quillet_cli_" + std::to_string(getpid()) + "_" +
                              std::to_string(++s_nCount);
    m_sOutFile = sStem + ".out";
    m_sErrFile = sStem + ".err";
    if (bTerminal) {
        m_nPid = forkpty(&m_nTerminal, nullptr, nullptr, nullptr);
        if (m_nPid == 0) execCommand(vArguments, vEnvironment);
        return;
    }
    m_nPid = fork();
    if (m_nPid == 0) {
        // Without a controlling terminal, as under a scheduler, whatever runs the tests.
        setsid();
        const int nIn = open("/dev/null", O_RDONLY);
        const int nOut = open(m_sOutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nErr = open(m_sErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(nIn, 0);
        dup2(nOut, 1);
        dup2(nErr, 2);
        execCommand(vArguments, vEnvironment);
    }
}

CliProcess::~CliProcess() {
    // A reaped process id may already belong to another process, so the kill is limited to a child
    // whose status was not collected.
    if (m_nPid > 0 && m_nStatus < 0) {
        kill(m_nPid, SIGKILL);
        waitpid(m_nPid, nullptr, 0);
    }
    if (m_nTerminal >= 0) close(m_nTerminal);
    unlink(m_sOutFile.c_str());
    unlink(m_sErrFile.c_str());
}

void CliProcess::signal(int nSignal) { kill(m_nPid, nSignal); }

void CliProcess::type(const std::string& sText) {
    ASSERT_EQ(write(m_nTerminal, sText.data(), sText.size()), static_cast<ssize_t>(sText.size()));
}

bool CliProcess::waitForOutput(const std::string& sText, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Starting at m_nMatched makes a repeated prompt count only when it is shown again. Text
        // already read is searched before the time is checked.
        const size_t nFound = m_sShown.find(sText, m_nMatched);
        if (nFound != std::string::npos) {
            m_nMatched = nFound + sText.size();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{m_nTerminal, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline test.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char szChunk[4096];
        const ssize_t nRead = read(m_nTerminal, szChunk, sizeof szChunk);
        // On Linux, reading the master side fails once the child's side is closed, so this also
        // ends the wait for a command that has gone.
        if (nRead <= 0) return false;
        m_sShown.append(szChunk, static_cast<size_t>(nRead));
    }
}

int CliProcess::wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (m_nStatus < 0 && std::chrono::steady_clock::now() < deadline) {
        int nWait = 0;
        if (waitpid(m_nPid, &nWait, WNOHANG) == m_nPid) {
            // SIGINT is 2, so a command killed by it gives 130, the same as one that exits with
            // 130 itself.
            m_nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : 128 + WTERMSIG(nWait);
            break;
        }
        // Keep a terminal drained, or a chatty command blocks on it.
        if (m_nTerminal >= 0) waitForOutput(std::string(1, '\0'), std::chrono::milliseconds(20));
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_nStatus;
}

std::string CliProcess::output() { return m_nTerminal >= 0 ? m_sShown : readFile(m_sOutFile); }

std::string CliProcess::errors() const { return readFile(m_sErrFile); }
