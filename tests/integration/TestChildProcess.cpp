#include "integration/TestChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Closes both ends of a pipe unless they were handed on.
struct Pipe {
    int aEnds[2] = {-1, -1};
    ~Pipe() {
        for (int nEnd : aEnds) {
            if (nEnd >= 0) close(nEnd);
        }
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

TestChildProcess::TestChildProcess(const std::vector<std::string>& vArguments) {
    if (vArguments.empty()) throw std::invalid_argument("TestChildProcess needs a program");
    // Close-on-exec on both ends: the child keeps only the copy made on its standard output.
    Pipe output;
    if (pipe2(output.aEnds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    SpawnActions spawnActions;
    posix_spawn_file_actions_adddup2(&spawnActions.actions, output.aEnds[1], STDOUT_FILENO);

    std::vector<char*> vArgv;
    for (const std::string& s : vArguments) vArgv.push_back(const_cast<char*>(s.c_str()));
    vArgv.push_back(nullptr);
    if (posix_spawnp(&m_nPid, vArgv[0], &spawnActions.actions, nullptr, vArgv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + vArguments[0]);
    }
    m_nOutput = output.aEnds[0];
    output.aEnds[0] = -1;
}

TestChildProcess::~TestChildProcess() {
    stop();
    if (m_nOutput >= 0) close(m_nOutput);
}

bool TestChildProcess::readLine(std::string& sLine, Deadline deadline) {
    for (;;) {
        const size_t nEnd = m_sPending.find('\n');
        if (nEnd != std::string::npos) {
            sLine.assign(m_sPending, 0, nEnd);
            if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
            m_sPending.erase(0, nEnd + 1);
            return true;
        }
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) return false;
        pollfd descriptor{m_nOutput, POLLIN, 0};
        const int nReady = poll(&descriptor, 1, static_cast<int>(remaining.count()));
        if (nReady < 0 && errno == EINTR) continue;
        if (nReady <= 0) return false;
        char aChunk[512];
        const ssize_t nRead = read(m_nOutput, aChunk, sizeof aChunk);
        if (nRead < 0 && errno == EINTR) continue;
        if (nRead <= 0) return false;
        m_sPending.append(aChunk, static_cast<size_t>(nRead));
    }
}

bool TestChildProcess::hasEnded() {
    if (!m_bEnded) {
        int nStatus = 0;
        m_bEnded = waitpid(m_nPid, &nStatus, WNOHANG) == m_nPid;
        if (m_bEnded && WIFEXITED(nStatus)) m_nExitCode = WEXITSTATUS(nStatus);
    }
    return m_bEnded;
}

bool TestChildProcess::waitForEnd(Deadline deadline) {
    while (!hasEnded() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return hasEnded();
}

void TestChildProcess::stop(int nMilliseconds) {
    for (int nSignal : {SIGTERM, SIGKILL}) {
        if (hasEnded()) return;
        kill(m_nPid, nSignal);
        waitForEnd(std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds));
    }
}
