// What the connector's integration tests share: the library started once for the test program
// with its logs directory in a scratch directory, a trace logger that keeps its lines, and a
// connector connected to the scripted test server's XMLA scenario.
#pragma once

#include "integration/TestHttpServer.h"

#include "quillet/connector/XMLAConnector.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The logs directory the library resolved at start-up: a scratch directory of this test program.
const std::string& connectorLogsDirectory();

class CapturingLogger : public VexaTraceLogger {
public:
    CapturingLogger();
    std::vector<std::string> lines() const;
    // The lines that begin with sPrefix.
    std::vector<std::string> linesStartingWith(const std::string& sPrefix) const;
    // Whether any line holds sText.
    bool holds(const std::string& sText) const;

private:
    static void collect(const char* psLine, REQUEST_CONTEXT* pRequestContext, void* pUserData);

    mutable std::mutex m_linesMutex;
    std::vector<std::string> m_vLines;
};

// A connector on http://127.0.0.1:<port><path>, not yet connected, both loggers set.
std::unique_ptr<XMLAConnector> makeConnector(const TestHttpServer& server, const std::string& sPath,
                                             CapturingLogger& logger, int nRetries = 0);
// The same, connected without credentials.
std::unique_ptr<XMLAConnector> connectTo(const TestHttpServer& server, const std::string& sPath,
                                         CapturingLogger& logger, int nRetries = 0);

// The requests the server received other than the data-sources lookup of connect.
std::vector<RecordedRequest> queryRequests(const TestHttpServer& server);

// The names of the files directly in a directory, sorted; empty when it cannot be read.
std::vector<std::string> filesIn(const std::string& sDirectory);
std::string readFile(const std::string& sPath);
