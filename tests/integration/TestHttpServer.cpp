#include "integration/TestHttpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr int SERVER_LIFETIME_SECONDS = 120;
constexpr int START_TIMEOUT_MILLISECONDS = 10000;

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

namespace {

std::vector<std::string> serverArguments(const std::string& sRecordDir, const TestHttpServer::Tls& tls,
                                         const std::string& sHost) {
    std::vector<std::string> vArguments = {QUILLET_PYTHON,
                                           std::string(QUILLET_TEST_SERVERS) + "/http_test_server.py",
                                           "--fixtures",
                                           QUILLET_TEST_FIXTURES,
                                           "--record-dir",
                                           sRecordDir,
                                           "--lifetime",
                                           std::to_string(SERVER_LIFETIME_SECONDS),
                                           "--host",
                                           sHost};
    if (!tls.sCertificateFile.empty()) {
        vArguments.insert(vArguments.end(), {"--tls-cert", tls.sCertificateFile, "--tls-key", tls.sKeyFile});
    }
    if (!tls.sClientCaFile.empty()) {
        vArguments.insert(vArguments.end(), {"--tls-client-ca", tls.sClientCaFile});
    }
    return vArguments;
}

}  // namespace

TestHttpServer::TestHttpServer(const Tls& tls, const std::string& sHost)
    : m_process(serverArguments(m_records.path(), tls, sHost)) {
    static const std::string sUnavailable = "unavailable: ";
    std::string sLine;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MILLISECONDS);
    if (m_process.readLine(sLine, deadline)) {
        if (sLine.rfind(sUnavailable, 0) == 0) {
            m_sUnavailable = sLine.substr(sUnavailable.size());
            return;
        }
        m_nPort = std::atoi(sLine.c_str());
    }
    if (m_nPort <= 0) throw std::runtime_error("the test HTTP server did not report its port");
}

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
    TestChildProcess process(vArguments);
    if (!process.waitForEnd(std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds))) return -1;
    return process.exitCode();
}

void makeTestCertificates(const std::string& sDirectory) {
    if (runCommand({"sh", std::string(QUILLET_TEST_SERVERS) + "/make_test_certs.sh", sDirectory}, 30) != 0) {
        throw std::runtime_error("make_test_certs.sh failed (is openssl installed?)");
    }
}
