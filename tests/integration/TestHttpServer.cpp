#include "integration/TestHttpServer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int SERVER_LIFETIME_SECONDS = 120;
constexpr int START_TIMEOUT_MILLISECONDS = 10000;

pid_t spawn(const std::vector<std::string>& vArguments, posix_spawn_file_actions_t* pActions) {
    std::vector<char*> vArgv;
    for (const std::string& s : vArguments) vArgv.push_back(const_cast<char*>(s.c_str()));
    vArgv.push_back(nullptr);
    pid_t nPid = -1;
    if (posix_spawnp(&nPid, vArgv[0], pActions, nullptr, vArgv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + vArguments[0]);
    }
    return nPid;
}

// Waits up to nMilliseconds for the child; true when it has ended.
bool reap(pid_t nPid, int nMilliseconds, int* pStatus) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    for (;;) {
        if (waitpid(nPid, pStatus, WNOHANG) == nPid) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void stop(pid_t nPid) {
    int nStatus = 0;
    kill(nPid, SIGTERM);
    if (!reap(nPid, 5000, &nStatus)) {
        kill(nPid, SIGKILL);
        reap(nPid, 5000, &nStatus);
    }
}

bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

RecordedRequest parseRecord(const std::string& sRecord) {
    RecordedRequest request;
    const size_t nHeadEnd = sRecord.find("\n\n");
    std::istringstream head(sRecord.substr(0, nHeadEnd));
    request.sBody = nHeadEnd == std::string::npos ? std::string() : sRecord.substr(nHeadEnd + 2);
    std::string sLine;
    while (std::getline(head, sLine)) {
        const size_t nColon = sLine.find(": ");
        const std::string sName = sLine.substr(0, nColon);
        const std::string sValue = nColon == std::string::npos ? std::string() : sLine.substr(nColon + 2);
        if (request.sRequestLine.empty() && sName == "connection") {
            request.nConnection = std::atoi(sValue.c_str());
        } else if (request.sRequestLine.empty() && sName == "request") {
            request.sRequestLine = sValue;
        } else {
            request.vHeaders.emplace_back(sName, sValue);
        }
    }
    return request;
}

}  // namespace

TestTempDir::TestTempDir() {
    std::string sTemplate = (std::filesystem::temp_directory_path() / "quillet-test-XXXXXX").string();
    if (mkdtemp(sTemplate.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
    m_sPath = sTemplate;
}

TestTempDir::~TestTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_sPath, ignored);
}

const std::string* RecordedRequest::header(const std::string& sName) const {
    for (const auto& entry : vHeaders) {
        if (equalNoCase(entry.first, sName)) return &entry.second;
    }
    return nullptr;
}

TestHttpServer::TestHttpServer(const Tls& tls) {
    int aPipe[2];
    if (pipe(aPipe) != 0) throw std::runtime_error("cannot make a pipe");
    std::vector<std::string> vArguments = {QUILLET_PYTHON,
                                           std::string(QUILLET_TEST_SERVERS) + "/http_test_server.py",
                                           "--fixtures",
                                           QUILLET_TEST_FIXTURES,
                                           "--record-dir",
                                           m_records.path(),
                                           "--lifetime",
                                           std::to_string(SERVER_LIFETIME_SECONDS)};
    if (!tls.sCertificateFile.empty()) {
        vArguments.insert(vArguments.end(), {"--tls-cert", tls.sCertificateFile, "--tls-key", tls.sKeyFile});
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, aPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, aPipe[0]);
    try {
        m_nPid = spawn(vArguments, &actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        close(aPipe[0]);
        close(aPipe[1]);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(aPipe[1]);

    std::string sLine;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MILLISECONDS);
    while (sLine.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd descriptor{aPipe[0], POLLIN, 0};
        if (poll(&descriptor, 1, 100) <= 0) continue;
        char aChunk[64];
        const ssize_t n = read(aPipe[0], aChunk, sizeof aChunk);
        if (n <= 0) break;
        sLine.append(aChunk, static_cast<size_t>(n));
    }
    close(aPipe[0]);
    m_nPort = std::atoi(sLine.c_str());
    if (m_nPort <= 0) {
        stop(m_nPid);
        throw std::runtime_error("the test HTTP server did not report its port");
    }
}

TestHttpServer::~TestHttpServer() { stop(m_nPid); }

std::vector<RecordedRequest> TestHttpServer::requests() const {
    std::vector<std::string> vFiles;
    for (const auto& entry : std::filesystem::directory_iterator(m_records.path())) {
        if (entry.path().extension() == ".request") vFiles.push_back(entry.path().string());
    }
    std::sort(vFiles.begin(), vFiles.end());
    std::vector<RecordedRequest> vRequests;
    for (const std::string& sFile : vFiles) {
        std::ifstream in(sFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        vRequests.push_back(parseRecord(text.str()));
    }
    return vRequests;
}

RecordedRequest TestHttpServer::lastRequest() const {
    std::vector<RecordedRequest> vRequests = requests();
    if (vRequests.empty()) throw std::runtime_error("the test HTTP server recorded no request");
    return vRequests.back();
}

int runCommand(const std::vector<std::string>& vArguments, int nSeconds) {
    const pid_t nPid = spawn(vArguments, nullptr);
    int nStatus = 0;
    if (!reap(nPid, nSeconds * 1000, &nStatus)) {
        kill(nPid, SIGKILL);
        reap(nPid, 5000, &nStatus);
        return -1;
    }
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

void makeTestCertificates(const std::string& sDirectory) {
    if (runCommand({"sh", std::string(QUILLET_TEST_SERVERS) + "/make_test_certs.sh", sDirectory}, 30) != 0) {
        throw std::runtime_error("make_test_certs.sh failed (is openssl installed?)");
    }
}
