/*
 * Prepares the library for the whole test program and supplies the helpers its connector tests
 * use. During static initialisation the base directory is pointed into a scratch directory and a
 * test environment is registered; that environment then starts the library before the first test
 * and ends it after the last. Connectors are built with a logger that collects trace lines through
 * a callback, under a mutex, and tests query copies of those lines. The remaining functions filter
 * recorded requests and read log files back.
 */
#include "integration/ConnectorTestSupport.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/platform/config/internal/BrimConfiguration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace {

// Made before any test environment starts the library, so that the first start-up resolves the
// logs directory ("../logs" from the base directory) inside this scratch directory.
struct LogsLocation {
    // With a scratch directory /tmp/x the base becomes /tmp/x/base, so "../logs" resolves to
    // /tmp/x/logs, the very path kept in sLogs. The two lines must change together.
    LogsLocation() {
        sLogs = scratch.path() + "/logs";
        BrimConfigurationFactory::getInstance().setBaseDirectory(I18NString(scratch.path() + "/base"));
    }
    TestTempDir scratch;
    std::string sLogs;
};

// A function-local static is built on first use, so whichever caller comes first gets a finished
// object, independent of initialisation order between source files.
LogsLocation& logsLocation() {
    static LogsLocation location;
    return location;
}

class ConnectorLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        logsLocation();
        QuilletInitialize();
    }
    void TearDown() override { QuilletTerminate(); }
};

// The logs location is fixed during static initialisation, before any environment runs.
const LogsLocation& g_logsLocation = logsLocation();
::testing::Environment* const g_pEnvironment = ::testing::AddGlobalTestEnvironment(new ConnectorLibraryEnvironment);

}  // namespace

const std::string& connectorLogsDirectory() { return logsLocation().sLogs; }

CapturingLogger::CapturingLogger() { setCallbackSink(&CapturingLogger::collect, this); }

// The sink takes a plain function, so the object travels as the user data given in the
// constructor.
void CapturingLogger::collect(const char* psLine, REQUEST_CONTEXT*, void* pUserData) {
    CapturingLogger* pThis = static_cast<CapturingLogger*>(pUserData);
    std::lock_guard<std::mutex> lock(pThis->m_linesMutex);
    pThis->m_vLines.emplace_back(psLine);
}

// Returns a copy made under the lock, so callers can search it while further lines arrive. Code
// already holding m_linesMutex must not call this: the mutex is not recursive.
std::vector<std::string> CapturingLogger::lines() const {
    std::lock_guard<std::mutex> lock(m_linesMutex);
    return m_vLines;
}

std::vector<std::string> CapturingLogger::linesStartingWith(const std::string& sPrefix) const {
    std::vector<std::string> vFound;
    for (const std::string& sLine : lines()) {
        if (sLine.rfind(sPrefix, 0) == 0) vFound.push_back(sLine);
    }
    return vFound;
}

bool CapturingLogger::holds(const std::string& sText) const {
    const std::vector<std::string> vLines = lines();
    return std::any_of(vLines.begin(), vLines.end(),
                       [&](const std::string& sLine) { return sLine.find(sText) != std::string::npos; });
}

// Both loggers are set before any connect, so the lines of connect are captured too. The connector
// gets only the logger's address; the logger has to outlive it.
std::unique_ptr<XMLAConnector> makeConnector(const TestHttpServer& server, const std::string& sPath,
                                             CapturingLogger& logger, int nRetries) {
    auto pConnector = std::make_unique<XMLAConnector>(nRetries);
    pConnector->setServerAddress(I18NString("http://127.0.0.1"));
    pConnector->setPortText(I18NString(std::to_string(server.port())));
    pConnector->setPath(sPath);
    pConnector->setTraceLogger(&logger);
    pConnector->setConnectionLogger(&logger);
    return pConnector;
}

std::unique_ptr<XMLAConnector> connectTo(const TestHttpServer& server, const std::string& sPath,
                                         CapturingLogger& logger, int nRetries) {
    std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, sPath, logger, nRetries);
    pConnector->connect(0, 0, 0);
    return pConnector;
}

// Recognises the lookup by its request body alone, so a DISCOVER_DATASOURCES that a test sends
// itself is left out as well.
std::vector<RecordedRequest> queryRequests(const TestHttpServer& server) {
    std::vector<RecordedRequest> vFound;
    for (RecordedRequest& request : server.requests()) {
        if (request.sBody.find("<RequestType>DISCOVER_DATASOURCES</RequestType>") == std::string::npos) {
            vFound.push_back(std::move(request));
        }
    }
    return vFound;
}

std::vector<std::string> filesIn(const std::string& sDirectory) {
    std::vector<std::string> vNames;
    DIR* pDirectory = opendir(sDirectory.c_str());
    if (pDirectory == nullptr) return vNames;
    while (const dirent* pEntry = readdir(pDirectory)) {
        const std::string sName = pEntry->d_name;
        if (sName != "." && sName != "..") vNames.push_back(sName);
    }
    closedir(pDirectory);
    // readdir promises no order; sorting makes listings comparable.
    std::sort(vNames.begin(), vNames.end());
    return vNames;
}

// A file that cannot be opened yields an empty string, not an error.
std::string readFile(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
